// vCard 2.1, 3.0 and 4.0 read one contact at a time: folded lines, several cards a file,
// quoted-printable and character sets of 2.1, groups such as item1.TEL with their labels.
#pragma once

#include <string>
#include <string_view>

#include "contacts/contact.h"
#include "contacts/line_report.h"
#include "contacts/source_text.h"

namespace wren::contacts {

// The property that carries a card's one-line note beside the whole note, so that a card
// with a note file comes back as it went out.
inline constexpr std::string_view noteLineProperty = "X-WRENFOLD-NOTE-LINE";

enum VCardType : unsigned {
  typeVoice = 1,
  typeCell = 2,
  typeFax = 4,
  typePreferred = 8,
  typePager = 16,
  typeHome = 32,
  quotedPrintable = 64,
  binaryValue = 128,
};

// A content line taken apart: [group.]name[;param...]:value, all pointing into the line.
// The parameters are looked at only for the properties the reader keeps.
struct VCardProperty {
  std::string_view group;
  std::string_view name;
  // What lies between the name and the value, without the first semicolon.
  std::string_view params;
  std::string_view value;
  // The TYPE words (and bare words of 2.1) the reader knows, and the encoding, as bits of
  // VCardType, and the first CHARSET, found once as the parameters are taken apart.
  unsigned types = 0;
  std::string_view charset;
};

class VCardReader {
 public:
  VCardReader(SourceText& source, LineReport& report) : source_(source), report_(report) {}

  // The next contact; false at the end of the source. Lines that are not understood are
  // reported and passed over.
  bool next(Contact& contact);
  // Whether the source came to its end between cards, with no line that a line after it
  // would have continued: a source that went on from there would give the cards of what
  // follows as that alone gives them.
  bool endedBetweenCards() const { return ended_ && !endedInCard_ && !tailContinues_; }

 private:
  // One property line after unfolding; false at the end.
  bool nextLogical();

  SourceText& source_;
  LineReport& report_;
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
  bool ended_ = false;
  bool endedInCard_ = false;
  bool tailContinues_ = false;
  // A BEGIN found inside a card that never ended, to start the next call with.
  bool resumeBegin_ = false;
  int resumeLine_ = 0;
};

}  // namespace wren::contacts
