/*
 * Keeps the base copies of a sync as one file of length-prefixed entries, and takes the stamps
 * that go into them. Each entry that writeBase puts out is a line of eleven numbers, then five
 * byte strings run together and a closing newline; readBase walks the same layout with a single
 * offset. It returns the whole list or raises, so a caller is not handed part of it. A change to
 * the layout has to be made in both functions.
 */
#include "contacts/sync_base.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/error.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

constexpr std::string_view header = "wflcards sync base 2\n";

std::string baseFileOf(const std::string& cardFile) { return syncDirectoryOf(cardFile) + "/base"; }

[[noreturn]] void damaged(const std::string& path) {
  throw PlatformError(err::badFileName, "the sync's base copies in " + path +
                                            " are damaged; remove the directory to sync afresh");
}

}  // namespace

// Uses lstat, so a symbolic link has no stamp even when it leads to a regular file. Any failure
// gives the same result as a missing file, a size of -1.
SyncStamp stampOf(const std::string& path) {
  struct stat st;
  SyncStamp stamp;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  stamp.mtimeNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  return stamp;
}

std::string syncDirectoryOf(const std::string& cardFile) {
  const std::size_t slash = cardFile.rfind('/');
  // Without a slash the whole path is the name; "a/LIST.WFL" gives "LIST.WFL".
  const std::string name = cardFile.substr(slash == std::string::npos ? 0 : slash + 1);
  return directoryOf(cardFile) + "/." + name + ".sync";
}

std::vector<BaseEntry> readBase(const std::string& cardFile) {
  std::vector<BaseEntry> entries;
  const std::string path = baseFileOf(cardFile);
  // Only a missing file means no base yet; an empty one fails the header check.
  if (!fileExists(path)) return entries;
  const std::string text = readWholeFile(path);
  if (text.compare(0, header.size(), header) != 0) damaged(path);
  std::size_t at = header.size();
  while (at < text.size()) {
    const std::size_t eol = text.find('\n', at);
    if (eol == std::string::npos) damaged(path);
    BaseEntry e;
    unsigned long long uidLength, nameLength, recordLength, vcardLength, originLength, inode,
        noteInode;
    long long mtime, size, noteMtime, noteSize;
    const std::string line = text.substr(at, eol - at);
    // The lengths count bytes, so newlines inside a vCard or a record do not end an entry.
    if (std::sscanf(line.c_str(), "%llu %llu %lld %llu %lld %llu %lld %llu %lld %llu %llu",
                    &uidLength, &nameLength, &mtime, &inode, &size, &recordLength, &noteMtime,
                    &noteInode, &noteSize, &vcardLength, &originLength) != 11)
      damaged(path);
    at = eol + 1;
    // The 1 is the closing newline. Without this check substr would quietly return fewer bytes
    // from a file cut short.
    if (text.size() - at < uidLength + nameLength + recordLength + vcardLength + originLength + 1)
      damaged(path);
    e.uid = text.substr(at, uidLength);
    at += uidLength;
    e.fileName = text.substr(at, nameLength);
    at += nameLength;
    e.record = text.substr(at, recordLength);
    at += recordLength;
    e.vcard = text.substr(at, vcardLength);
    at += vcardLength;
    e.origin = text.substr(at, originLength);
    at += originLength;
    // Lengths 3, 2, 0, 5 and 0 take ten bytes, and the eleventh must be the newline.
    if (text[at++] != '\n') damaged(path);
    e.fileStamp = {mtime, inode, size};
    e.noteStamp = {noteMtime, noteInode, noteSize};
    entries.push_back(std::move(e));
  }
  return entries;
}

void writeBase(const std::string& cardFile, const std::vector<BaseEntry>& entries) {
  const std::string directory = syncDirectoryOf(cardFile);
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) throwErrno("create", directory);
  std::string text(header);
  // Eleven numbers of at most 20 characters, ten spaces, the newline and the terminator come to
  // 232.
  char line[256];
  for (const BaseEntry& e : entries) {
    std::snprintf(line, sizeof line, "%zu %zu %lld %llu %lld %zu %lld %llu %lld %zu %zu\n",
                  e.uid.size(), e.fileName.size(), static_cast<long long>(e.fileStamp.mtimeNs),
                  static_cast<unsigned long long>(e.fileStamp.inode),
                  static_cast<long long>(e.fileStamp.size), e.record.size(),
                  static_cast<long long>(e.noteStamp.mtimeNs),
                  static_cast<unsigned long long>(e.noteStamp.inode),
                  static_cast<long long>(e.noteStamp.size), e.vcard.size(), e.origin.size());
    text += line;
    text += e.uid;
    text += e.fileName;
    text += e.record;
    text += e.vcard;
    text += e.origin;
    text += '\n';
  }
  writeWholeFile(baseFileOf(cardFile), text);
}

}  // namespace wren::contacts
