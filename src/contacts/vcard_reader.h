// vCard 2.1, 3.0 and 4.0 read one contact at a time: folded lines, several cards a file,
// quoted-printable and character sets of 2.1, groups such as item1.TEL with their labels.
#pragma once

#include <string>
#include <string_view>

#include "contacts/contact.h"
#include "contacts/line_report.h"
#include "contacts/source_text.h"
#include "contacts/vcard_line.h"

namespace wren::contacts {

// The property that carries a card's one-line note beside the whole note, so that a card
// with a note file comes back as it went out.
inline constexpr std::string_view noteLineProperty = "X-WRENFOLD-NOTE-LINE";
// The property that carries what a source kept under a name that is no property's (a CSV
// column's), the name in its X-NAME parameter.
inline constexpr std::string_view otherProperty = "X-WRENFOLD-OTHER";

class VCardReader {
 public:
  // notKept, when given, takes the lines of values not kept (photos, keys, sounds, other
  // binary values); without it they count as not understood.
  VCardReader(SourceText& source, LineReport& report, LineReport* notKept = nullptr)
      : source_(source), report_(report), notKept_(notKept != nullptr ? *notKept : report) {}

  // The next contact; false at the end of the source. Lines that are not understood are
  // reported and passed over.
  bool next(Contact& contact);

 private:
  // One property line after unfolding; false at the end.
  bool nextLogical();

  SourceText& source_;
  LineReport& report_;
  LineReport& notKept_;
  // The line as the source gives it, or put together in logical_ when it was folded.
  std::string_view logicalView_;
  std::string logical_;
  int logicalLine_ = 0;
  bool logicalCut_ = false;
  // The physical line read ahead to see whether the next one continues it, where the source
  // holds it.
  std::string_view ahead_;
  int aheadLine_ = 0;
  bool aheadCut_ = false;
  bool haveAhead_ = false;
  bool started_ = false;
  // Kept from line to line, so that their room is reused.
  VCardProperty property_;
  std::string bytes_;
  std::string text_;
  // A BEGIN found inside a card that never ended, to start the next call with.
  bool resumeBegin_ = false;
  int resumeLine_ = 0;
};

}  // namespace wren::contacts
