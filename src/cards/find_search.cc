#include "cards/find_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/card_order.h"
#include "core/main_screen.h"
#include "core/program.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/host.h"
#include "platform/text_search.h"
#include "screen/primitives.h"
#include "utilities/dialler.h"
#include "utilities/field_editor.h"

namespace wren {

namespace {


// The width of the message place on row 23.
constexpr int messageWidth = 28;

void blankMessage(Host& host) { printAt(host, 23, 52, std::string(messageWidth, ' ')); }

// The prompt both commands share. However the field is left, the text as typed is used, so
// trailing blanks go and leading ones stay.
std::string askName(Program& program) {
  Host& host = program.host;
  setColour(host, 14, 1);
  printAt(host, 23, 52, "Name?");
  host.video.locate(23, 58);
  std::string typed(22, ' ');
  int moreFields = 0;
  editField(program, typed, moreFields);
  host.video.showCursor(false);
  return trimRight(typed);
}

// Finds the cards whose notes hold a key, as if every note were upper-cased into one table
// and the table searched from a given card on. The notes are taken a stretch of cards at a
// time into one small buffer, upper-cased at their full width, trailing blanks and all, and
// each stretch searched while it is still in the cache; a match lies inside one note, so no
// match is lost at the edge of a stretch.
class NoteSearch {
 public:
  NoteSearch(Program& program, std::string_view key) : program_(program), key_(key) {
    program.cardCount = program.cardFile.countCards();
    if (program.cardCount > searchTableSlots)
      throw PlatformError(err::subscriptOutOfRange,
                          "search: " + std::to_string(program.cardCount) +
                              " cards do not fit the search table");
    count_ = static_cast<std::size_t>(program.cardCount);
    stretch_.resize(stretchCards * width + run);
  }
  // The first card from card `from` on (both from 1) whose note holds the key, or 0 for none.
  std::size_t nextMatch(std::size_t from) {
    for (std::size_t first = from; first <= count_; first += stretchCards) {
      const std::size_t cards = std::min(stretchCards, count_ - first + 1);
      load(first, cards);
      if (const std::size_t k = matchIn(cards)) return first + k - 1;
    }
    return 0;
  }

 private:
  static constexpr CardFieldLayout note = layoutOf(CardField::note);
  static constexpr std::size_t width = static_cast<std::size_t>(note.width);
  static constexpr std::size_t stretchCards = 1024;
  // Each card gives a fixed run of bytes from its note on, upper-cased and stored in vector
  // registers straight from the file's read cache; the next card's note overwrites what the
  // run overhangs its own, and the buffer has that much slack past its last note.
  static constexpr std::size_t run = 48;
  static_assert(run >= width && note.offset + run <= cardRecordLength);

  void load(std::size_t first, std::size_t cards) {
    char* entry = stretch_.data();
    for (std::size_t i = first; i < first + cards; ++i, entry += width) {
      const char* const in =
          program_.cardFile.viewCard(static_cast<int>(i)).data() + note.offset;
      char upper[run];
      for (std::size_t k = 0; k < run; ++k) upper[k] = upperAsciiByte(in[k]);
      std::memcpy(entry, upper, run);
    }
  }
  // The first of the stretch's notes (from 1) that holds the key, or 0 for none; a hit that
  // runs across two notes is no match.
  std::size_t matchIn(std::size_t cards) const {
    if (key_.empty()) return 1;
    const char* const begin = stretch_.data();
    const char* const end = begin + cards * width;
    for (const char* at = begin; at < end;) {
      const char* const hit = findText(at, end, key_);
      if (!hit) return 0;
      const auto pos = static_cast<std::size_t>(hit - begin);
      if (pos % width + key_.size() <= width) return pos / width + 1;
      at = hit + 1;
    }
    return 0;
  }

  Program& program_;
  std::string_view key_;
  std::size_t count_ = 0;
  std::string stretch_;
};

enum class Step { next, stop };

// Shows a matching card and waits for what the user wants done with it.
Step offerMatch(Program& program) {
  Host& host = program.host;
  blankMessage(host);
  showCard(program);
  printAt(host, 23, 52, "Enter = Next / Alt-D = Dial", 12, 1);
  for (;;) {
    const int code = readKeyCode(program);
    if (code == keys::esc.code()) return Step::stop;
    if (code == keys::enter.code()) return Step::next;
    if (code == keys::alt('d').code()) {
      blankMessage(host);
      dialCard(program, true);
      return Step::next;
    }
  }
}

}  // namespace

Next findName(Program& program, Key&) {
  program.cardFile.requireOpen();
  const std::string key = lowerAscii(askName(program));
  locateCard(program, key);
  return Next::dispatch;
}

Next searchNotes(Program& program, Key&) {
  program.cardFile.requireOpen();
  Host& host = program.host;
  const std::string key = upperAscii(askName(program));
  NoteSearch notes(program, key);

  bool matched = false;
  bool stopped = false;
  for (std::size_t i = notes.nextMatch(1); i != 0 && !stopped; i = notes.nextMatch(i + 1)) {
    matched = true;
    program.currentCard = static_cast<int>(i);
    program.card = program.cardFile.readCard(program.currentCard);
    stopped = offerMatch(program) == Step::stop;
  }
  if (!stopped) {
    printAt(host, 23, 52, "Name Not Found              ", 12, 1);
    pause(host, 3);
  }
  blankMessage(host);
  // The card on screen is the one the next command acts on.
  if (!matched) program.card = program.cardFile.readCard(program.currentCard);
  return Next::dispatch;
}

}  // namespace wren
