#include "cards/find_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/card_order.h"
#include "core/main_screen.h"
#include "platform/error.h"
#include "platform/ascii.h"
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

// Every card's note, upper-cased at its full width, trailing blanks and all: one entry of 40
// bytes per card, side by side, so building the table costs no allocation per card.
class NoteTable {
 public:
  explicit NoteTable(Program& program) {
    program.cardCount = program.cardFile.countCards();
    if (program.cardCount > searchTableSlots)
      throw PlatformError(err::subscriptOutOfRange,
                          "search: " + std::to_string(program.cardCount) +
                              " cards do not fit the search table");
    constexpr CardFieldLayout note = layoutOf(CardField::note);
    width_ = static_cast<std::size_t>(note.width);
    bytes_.resize(static_cast<std::size_t>(program.cardCount) * width_);
    // The cards come a stretch at a time into one buffer, and only their notes are kept;
    // the notes are then upper-cased in one pass over the table.
    constexpr int stretch = 1024;
    std::string records(static_cast<std::size_t>(stretch) * cardRecordLength, ' ');
    char* entry = bytes_.data();
    for (int first = 1; first <= program.cardCount; first += stretch) {
      const int count = std::min(stretch, program.cardCount - first + 1);
      program.cardFile.readCards(first, count, records.data());
      for (int k = 0; k < count; ++k, entry += note.width)
        std::memcpy(entry, records.data() + static_cast<std::size_t>(k) * cardRecordLength + note.offset,
                    static_cast<std::size_t>(note.width));
    }
    for (char& c : bytes_)
      c = static_cast<unsigned char>(c - 'a') < 26 ? static_cast<char>(c - 32) : c;
  }
  std::size_t size() const { return width_ ? bytes_.size() / width_ : 0; }
  // The first entry from entry `from` on (both from 1) that holds the key, or 0 for none. The
  // whole table is searched in one pass; a hit that runs across two entries is no match.
  std::size_t nextMatch(std::size_t from, std::string_view key) const {
    if (from > size()) return 0;
    if (key.empty()) return from;
    const char* begin = bytes_.data();
    const char* end = begin + bytes_.size();
    const char* at = begin + (from - 1) * width_;
    while (at < end) {
      const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), key.data(), key.size());
      if (!hit) return 0;
      const auto pos = static_cast<std::size_t>(static_cast<const char*>(hit) - begin);
      if (pos % width_ + key.size() <= width_) return pos / width_ + 1;
      at = static_cast<const char*>(hit) + 1;
    }
    return 0;
  }

 private:
  std::string bytes_;
  std::size_t width_ = 0;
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
  const std::string key = lowerAscii(askName(program));
  locateCard(program, key);
  return Next::dispatch;
}

Next searchNotes(Program& program, Key&) {
  Host& host = program.host;
  const std::string key = upperAscii(askName(program));
  const NoteTable notes(program);

  bool matched = false;
  bool stopped = false;
  for (std::size_t i = notes.nextMatch(1, key); i != 0 && !stopped;
       i = notes.nextMatch(i + 1, key)) {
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
