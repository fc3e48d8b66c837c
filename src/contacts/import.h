// Contacts from vCard and CSV files into a card file: each contact one card, appended and then
// put in the card file's order, the whole file replaced only when every source was read.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "contacts/csv_reader.h"
#include "contacts/line_report.h"
#include "platform/clock.h"

namespace wren::contacts {

struct ImportRequest {
  std::vector<std::string> sources;
  std::string target;
  ColumnMap columns;
  // Where a progress line goes, or nullptr for none.
  std::FILE* progress = nullptr;
  // Whether to wait for a program that has the card file open for writing, rather than
  // refuse.
  bool wait = false;
};

struct SourceReport {
  std::string name;
  LineReport notUnderstood;
  // The contacts (by their first line) whose note or labelled lines did not all fit in the
  // note file, or which got no note file because every name was taken.
  LineReport cut;
  // The contacts that found the card file full.
  LineReport notAdded;
  // The contacts with a value that is not kept (a photo, a key, a sound).
  LineReport notKept;
};

struct ImportSummary {
  long read = 0;
  long added = 0;
  long duplicates = 0;
  long fieldsCut = 0;
  long transliterated = 0;
  std::vector<SourceReport> sources;
  // A failure after the new card file was in place, which the user should hear of.
  std::string warning;

  long notUnderstood() const { return total(&SourceReport::notUnderstood); }
  long cut() const { return total(&SourceReport::cut); }
  long notAdded() const { return total(&SourceReport::notAdded); }
  long notKept() const { return total(&SourceReport::notKept); }
  // Whether every contact read was added whole.
  bool whole() const {
    return duplicates == 0 && notUnderstood() == 0 && cut() == 0 && notAdded() == 0 &&
           notKept() == 0;
  }

 private:
  // One kind of line counted over every source.
  long total(LineReport SourceReport::*kind) const {
    long n = 0;
    for (const SourceReport& s : sources) n += (s.*kind).total;
    return n;
  }
};

// A failure of the import as a whole; the card file and its directory stay as they were.
struct ImportFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The card file is open for writing in another program; nothing was changed.
struct CardFileInUse : ImportFailure {
  using ImportFailure::ImportFailure;
};

// Raises ImportFailure or PlatformError when the import cannot be made; nothing is changed
// then. The clock names the note files.
ImportSummary importContacts(const ImportRequest& request, const Clock& clock);

// "read 3, added 2, skipped as duplicates 1, ..." with the lines not understood and those of
// the contacts cut.
std::string summaryLine(const ImportSummary& summary);

}  // namespace wren::contacts
