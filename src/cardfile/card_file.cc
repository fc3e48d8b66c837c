#include "cardfile/card_file.h"

namespace wren {

int cardCountForLength(std::int64_t length) {
  std::int64_t whole = length / cardRecordLength;
  std::int64_t rest = length % cardRecordLength;
  const std::int64_t half = cardRecordLength / 2;
  if (rest > half || (rest == half && whole % 2 == 1)) ++whole;
  return static_cast<int>(whole);
}

void CardFile::open(const std::string& name) {
  try {
    // The lock on a file reopened (after a rewrite, or a command's reload) is kept; another
    // file's is let go. A file another program held is tried again at every opening, so a
    // reader becomes the writer once the other program has ended.
    const bool lockedAlready =
        lock_.held() && lock_.name() == resolveName(name) && lock_.onFileNamed();
    if (!lockedAlready) inUse_ = !lock_.tryLock(name);
    file_.open(name, cardRecordLength, inUse_);
  } catch (const PlatformError& e) {
    openFailure_ = e;
    throw;
  }
  openFailure_.reset();
  noteWritten();
}

bool CardFile::becomeWriter() {
  if (!inUse_) return true;
  const std::string name = file_.name();
  if (!lock_.tryLock(name)) return false;
  inUse_ = false;
  // What was read stays what the program shows: a file changed meanwhile is still told.
  const FileStamp seen = seen_;
  try {
    file_.open(name, cardRecordLength);
  } catch (const PlatformError& e) {
    openFailure_ = e;
    throw;
  }
  seen_ = seen;
  return true;
}

bool CardFile::changedOnDisk() const {
  return isOpen() && stampOfFile(file_.name()) != seen_;
}

std::string CardFile::tornTail() {
  file_.flush();
  const std::int64_t length = file_.length();
  const std::int64_t rest = length % cardRecordLength;
  if (rest == 0) return {};
  std::string record(cardRecordLength, ' ');
  file_.readRecords(length / cardRecordLength + 1, 1, record.data());
  record.resize(static_cast<std::size_t>(rest));
  return record;
}

void CardFile::cutTornTail() {
  file_.truncate(file_.length() / cardRecordLength * cardRecordLength);
  noteWritten();
}

void CardFile::requireOpen() const {
  if (isOpen()) return;
  if (openFailure_) throw *openFailure_;
  throw PlatformError(err::badFileNameOrNumber, "no card file open");
}

void CardFile::appendCard(const CardRecord& card) {
  file_.flush();
  const std::int64_t before = file_.length();
  std::int64_t whole = before;
  try {
    const std::int64_t last = recordsHeld();
    if (before % cardRecordLength != 0) {
      // Read back, the partial record is its own bytes followed by spaces; written again,
      // it becomes a whole record of them.
      CardRecord partial = readCard(static_cast<int>(last));
      file_.write(last, partial.data());
      file_.flush();
      whole = last * cardRecordLength;
    }
    file_.write(last + 1, card.data());
    file_.flush();
    noteWritten();
  } catch (const PlatformError&) {
    try {
      file_.truncate(whole);
    } catch (const PlatformError&) {
      // The first failure is the one to report; the next start counts what is there.
    }
    throw;
  }
}

bool CardFile::replaceAll(const char* records, std::int64_t count, const std::string& temporary,
                          const std::string& keepOldAs) {
  const std::string name = file_.name();
  file_.flush();
  FileReplacement replacement(name, temporary);
  replacement.append(records, static_cast<std::size_t>(count) * cardRecordLength);
  if (!keepOldAs.empty()) replacement.keepOldAs(keepOldAs);
  // The open file is the old one until the rename; it is closed first so that no write can
  // go to it afterwards.
  file_.close();
  try {
    lock_.commit(replacement);
  } catch (const PlatformError&) {
    open(name);
    throw;
  }
  open(name);
  return replacement.keptOld();
}

}  // namespace wren
