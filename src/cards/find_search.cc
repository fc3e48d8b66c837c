#include "cards/find_search.h"

#include <string>
#include <vector>

#include "core/card_order.h"
#include "core/main_screen.h"
#include "platform/error.h"
#include "screen/primitives.h"
#include "utilities/dialler.h"
#include "utilities/field_editor.h"

namespace wren {

namespace {


// The width of the message place on row 23.
constexpr int messageWidth = 28;

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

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

// Every card's note, upper-cased at its full width, trailing blanks and all.
std::vector<std::string> noteTable(Program& program) {
  program.cardCount = program.cardFile.countCards();
  if (program.cardCount > searchTableSlots)
    throw PlatformError(err::subscriptOutOfRange, "search: " + std::to_string(program.cardCount) +
                                                 " cards do not fit the search table");
  std::vector<std::string> notes;
  notes.reserve(static_cast<std::size_t>(program.cardCount));
  for (int i = 1; i <= program.cardCount; ++i)
    notes.push_back(upperAscii(program.cardFile.readCard(i).get(CardField::note)));
  return notes;
}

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
  const std::vector<std::string> notes = noteTable(program);

  bool matched = false;
  bool stopped = false;
  for (std::size_t i = 1; i <= notes.size() && !stopped; ++i) {
    if (notes[i - 1].find(key) == std::string::npos) continue;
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
