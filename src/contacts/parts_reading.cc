/*
 * Cuts a vCard file at card beginnings and lays out the pieces as card records on several threads.
 * partBeginnings finds the cuts, partsOf turns them into adjoining byte ranges, and readParts
 * fills one PartRead for each. Every read has its own source, reader and writer, so no lock is
 * needed. Errors wait in a part's failure, which a caller must look at before using its records.
 */
#include "contacts/parts_reading.h"

#include <fcntl.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "contacts/source_text.h"
#include "contacts/vcard_reader.h"
#include "core/card_record.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

// The leading LF ties a match to the start of a line; a file whose lines end in a lone CR gets no
// cuts.
constexpr std::string_view beginLine = "\nBEGIN:VCARD";
// How far past a cut a card's beginning is looked for.
constexpr std::size_t lookFor = 64 * 1024;

void readPart(const std::string& path, PartRead& part, const std::function<void(long)>* progress) {
  // An exception leaving a thread's function would end the program, so it is kept in the part
  // instead.
  try {
    // About as many bytes of cards as of vCards, so that the records are seldom moved.
    part.records.reserve(static_cast<std::size_t>(part.end - part.begin));
    SourceText source = SourceText::fromFilePart(path, part.begin, part.end);
    VCardReader reader(source, part.report);
    Cp437Writer writer;
    Contact contact;
    std::string noteText;
    // Counts records laid out, while part.read counts empty contacts too: if the second of three
    // is empty, the third goes to record 1.
    std::size_t cards = 0;
    while (reader.next(contact)) {
      ++part.read;
      if (progress != nullptr) (*progress)(part.read);
      if (contact.empty()) {
        part.report.add(contact.line);
        continue;
      }
      part.records.insert(part.records.end(), cardRecordLength, ' ');
      layOutCard(contact, part.records.data() + cards * cardRecordLength, noteText, writer,
                 part.counts);
      if (!noteText.empty()) part.notes.emplace_back(cards, noteText);
      ++cards;
    }
    part.lines = source.lineNumber();
    part.endedBetweenCards = reader.endedBetweenCards();
  } catch (...) {
    part.failure = std::current_exception();
  }
}

}  // namespace

int usableProcessors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// With size 1000 and 4 parts the searches start from 249, 499 and 749, but not before the last
// beginning found, so no card is taken twice. A window without a fitting card adds no cut.
std::vector<std::int64_t> partBeginnings(const std::string& path, std::int64_t size, int parts) {
  std::vector<std::int64_t> beginnings;
  if (parts < 2) return beginnings;
  FileHandle file;
  file.open(path, O_RDONLY);
  std::string window(lookFor, '\0');
  for (int k = 1; k < parts; ++k) {
    // From one byte before the cut, so that a card beginning right at it is found.
    const std::int64_t from = std::max<std::int64_t>(
        beginnings.empty() ? 1 : beginnings.back(), size / parts * k - 1);
    window.resize(lookFor);
    window.resize(file.readAt(from, window.data(), window.size()));
    for (std::size_t at = window.find(beginLine); at != std::string::npos;
         at = window.find(beginLine, at + 1)) {
      const std::size_t after = at + beginLine.size();
      // The match must be a whole line, which cannot be told at the window's end.
      if (after >= window.size() || (window[after] != '\r' && window[after] != '\n')) continue;
      // The line before, without a CR that ends it.
      std::size_t last = at;
      if (last > 0 && window[last - 1] == '\r') --last;
      if (last == 0) continue;
      if (window[last - 1] == '=') continue;
      beginnings.push_back(from + static_cast<std::int64_t>(at) + 1);
      break;
    }
  }
  return beginnings;
}

// Beginnings 300 and 700 in 1000 bytes give 0 to 300, 300 to 700 and 700 to 1000; no beginnings
// give one part.
std::vector<PartRead> partsOf(const std::vector<std::int64_t>& beginnings, std::int64_t size) {
  std::vector<PartRead> parts(beginnings.size() + 1);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i].begin = i == 0 ? 0 : beginnings[i - 1];
    parts[i].end = i < beginnings.size() ? beginnings[i] : size;
  }
  return parts;
}

void readParts(const std::string& path, std::vector<PartRead>& parts,
               const std::function<void(long)>& progress) {
  std::vector<std::thread> threads;
  // A part no thread could be had for is read here after the first.
  std::vector<std::size_t> here;
  // Growing the vector later could fail and destroy running threads, which ends the program.
  threads.reserve(parts.size());
  for (std::size_t i = 1; i < parts.size(); ++i) {
    try {
      // The thread refers to its element of parts, so the vector must not be resized before the
      // joins.
      threads.emplace_back([&path, &part = parts[i]] { readPart(path, part, nullptr); });
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  // Needs at least one part. An exception from progress is kept by readPart too, so the joins are
  // still reached.
  readPart(path, parts[0], &progress);
  for (const std::size_t i : here) readPart(path, parts[i], nullptr);
  for (std::thread& t : threads) t.join();
}

}  // namespace wren::contacts
