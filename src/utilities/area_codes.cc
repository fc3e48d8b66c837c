/*
 * Shows the area-code table in a 14-row window and lets the user scroll through it or search it,
 * then puts the covered screen back. One key loop in browseAreaCodes takes waiting keys from the
 * queue in Browse before it reads the keyboard, so paging and the end of a search are carried out
 * as runs of single up or down steps. The searches set the list position and the queue, and leave
 * the remaining movement to that loop.
 */
#include "utilities/area_codes.h"

#include <algorithm>
#include <deque>
#include <string>

#include "core/program.h"
#include "platform/ascii.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "screen/line_input.h"
#include "screen/primitives.h"
#include "utilities/area_table.h"

namespace wren {

namespace {

constexpr int listAttribute = 27;  // light cyan on blue
constexpr int rows = 14;
// An entry starts in column 2, so 78 characters end in column 79, just inside the frame's right
// edge at column 80.
constexpr std::size_t shownWidth = 78;
// The search texts are typed into the blanked stretch of row 16 after " Name: ".
constexpr int longestSearch = 33;

// In a full window row r shows entry topEntry + r - 2, and bottomEntry is topEntry + 13. After End
// or a search topEntry can be zero or negative, which the up key treats as the top of the list.
struct Browse {
  Program& program;
  AreaTable& table;
  int topEntry = 1;
  int bottomEntry = 0;
  std::deque<Key> queue;

  Host& host() { return program.host; }
  int n() { return table.size(); }

  void printEntry(int entry, int row) {
    const std::string_view text = table.text(entry);
    printAt(host(), row, 2, text.substr(0, shownWidth));
  }
  void scrollUp() { scrollWindow(host(), 2, 2, 15, 79, 1, listAttribute); }
  // Clearing the queue also stops a page or search run that meets the edge of the table, so its
  // leftover steps do not sound the tones again.
  void endOfList() {
    host().tone(200, 3);
    host().tone(200, 1);
    queue.clear();
  }
  // Keys typed while the list moves are not kept for later.
  void discardTypeAhead() {
    while (!host().pollKey().isNone()) {
    }
  }
  // The entries from..to scroll in from the bottom of the window.
  void scrollIn(int from, int to) {
    for (int j = std::max(from, 1); j <= to && table.has(j); ++j) {
      scrollUp();
      printEntry(j, 15);
    }
  }
  void notFound() {
    printAt(host(), 10, 32, " Name Not Found ", 12 + 16, 1);
    pause(host(), 4);
    setColour(host(), 11, 1);
    // Home refills the window, which the searches clear before they look, and scrolls the notice
    // away.
    queue.assign(1, keys::home);
  }
  std::string askName() {
    printAt(host(), 16, 20, " Name: ", 14, 1);
    host().video.showCursor(true);
    // The table's searches expect their text in upper case.
    std::string typed = upperAscii(readLine(host(), longestSearch));
    host().video.showCursor(false);
    // Forty blanks cover the 7 characters of the prompt and the 33 that can be typed.
    printAt(host(), 16, 20, std::string(40, ' '), 11, 1);
    queue.clear();
    return typed;
  }
};

// The match is first drawn on the bottom row, then 13 queued down steps carry it to the top with
// its followers below. For j = 20 the position goes from 7..20 to 20..33; a table that ends sooner
// stops the run early.
void stateSearch(Browse& b) {
  const std::string search = b.askName();
  scrollWindow(b.host(), 2, 2, 15, 79, 0, listAttribute);
  const int j = b.table.firstState(search);
  if (j == 0) {
    b.notFound();
    return;
  }
  b.printEntry(j, 15);
  printAt(b.host(), 15, 2, b.table.text(j).substr(0, 17), 14, 1);
  setColour(b.host(), 11, 1);
  b.bottomEntry = j;
  b.topEntry = j - 13;
  b.queue.assign(13, keys::down);
}

// Matches scroll in one under another although they are seldom neighbours in the table, so with
// several of them the window no longer agrees with topEntry and bottomEntry until the queued Home
// rebuilds it.
void citySearch(Browse& b) {
  const std::string search = b.askName();
  int count = 0;
  bool morePages = false;
  scrollWindow(b.host(), 2, 2, 15, 79, 0, listAttribute);
  for (const AreaTable::CityMatch& match : b.table.cityMatches(search)) {
    const int j = match.entry;
    const std::string_view text = b.table.text(j);
    ++count;
    if (count > rows) {
      // The count restarts for each page, so a 15th match leaves it at 1; morePages keeps that
      // from being taken for a single match.
      count = 1;
      morePages = true;
      printAt(b.host(), 16, 25, "More - Hit Any Key To Continue", 12 + 16, 1);
      b.host().waitKey();
      printAt(b.host(), 16, 25, std::string(35, ' '), 11, 1);
    }
    b.scrollUp();
    b.printEntry(j, 15);
    setColour(b.host(), 14, 1);
    // Each match has at least 26 characters, since cityMatches skips shorter entries, so front()
    // and substr(15, 8) stay within the text.
    if (text.front() == ' ')
      printAt(b.host(), 15, 17, text.substr(15, 8));
    else
      printAt(b.host(), 15, 2, text.substr(0, 23));
    // The match is shown where it stands, within the window's width.
    const std::size_t p = match.position;
    // Positions count from 1 and the entry starts in column 2, so position 26 is drawn in column
    // 27. At position 78 just one character is left before the frame.
    if (p <= shownWidth)
      printAt(b.host(), 15, static_cast<int>(p) + 1, std::string_view(search).substr(0, shownWidth - p + 1));
    setColour(b.host(), 11, 1);
    b.bottomEntry = j;
    b.topEntry = j - 13;
  }
  if (count == 0) {
    b.notFound();
  } else if (count == 1 && !morePages) {
    b.queue.assign(13, keys::down);
  } else {
    b.host().waitKey();
    b.queue.assign(1, keys::home);
  }
}

}  // namespace

void browseAreaCodes(Program& program) {
  Host& host = program.host;
  scrollWindow(host, 2, 2, 16, 79, 0, listAttribute);
  printAt(host, 1, 32, " AreaCode Search  ", 15, 5);
  printAt(host, 16, 34, "Please Wait", 10 + 16, 1);
  printAt(host, 17, 3,
          " <\x18\x19> <PgUp> <PgDn> <Home> <End> <ESC>    City = <Alt-C>    State = <Alt-S> ",
          0, 3);
  // Flushed first so that the wait message is out before the table is read.
  host.flush();
  AreaTable table = AreaTable::fromFile(areaTableName);
  printAt(host, 16, 2, std::string(78, ' '), 11, 1);
  Browse b{program, table, 1, 0, {}};
  host.video.showCursor(false);
  for (int j = 1; j <= rows && table.has(j); ++j) {
    b.printEntry(j, j + 1);
    b.bottomEntry = j;
  }

  for (;;) {
    // The front key is only looked at here. A branch that handles a queued key must pop it or
    // clear the queue, or the same key would come round again.
    const bool queued = !b.queue.empty();
    const Key key = queued ? b.queue.front() : host.waitKey();
    if (key == keys::alt('s')) {
      stateSearch(b);
    } else if (key == keys::alt('c')) {
      citySearch(b);
    } else if (key == keys::up) {
      if (b.topEntry <= 1) {
        b.endOfList();
        continue;
      }
      --b.topEntry;
      --b.bottomEntry;
      scrollWindow(host, 2, 2, 15, 79, -1, listAttribute);
      b.printEntry(b.topEntry, 2);
      if (queued) b.queue.pop_front();
    } else if (key == keys::down) {
      if (!table.has(b.bottomEntry + 1)) {
        b.endOfList();
        continue;
      }
      ++b.bottomEntry;
      ++b.topEntry;
      b.scrollUp();
      b.printEntry(b.bottomEntry, 15);
      if (queued) b.queue.pop_front();
    } else if (key == keys::pgUp) {
      // With topEntry at 5, four steps reach entry 1 and the fifth ends the run through endOfList.
      b.queue.assign(rows, keys::up);
      b.discardTypeAhead();
    } else if (key == keys::home) {
      b.scrollIn(1, rows);
      b.topEntry = 1;
      // Asking for the number of entries indexes the whole table, unlike has(), which goes only as
      // far as needed.
      b.bottomEntry = std::min(rows, b.n());
      b.discardTypeAhead();
      b.queue.clear();
    } else if (key == keys::end) {
      b.scrollIn(b.n() - 13, b.n());
      b.bottomEntry = b.n();
      b.topEntry = b.n() - 13;
      b.discardTypeAhead();
      b.queue.clear();
    } else if (key == keys::pgDn) {
      b.queue.assign(rows, keys::down);
      b.discardTypeAhead();
    } else if (key == keys::esc) {
      return;
    } else {
      host.video.printControl("\a");
      b.queue.clear();
    }
  }
}

void showAreaCodes(Program& program) {
  Host& host = program.host;
  CellImage saved = makeCellImage(3500);
  getRegion(host, 1, 1, 17, 80, saved);
  setColour(host, 11, 1);
  drawFrame(host, 1, 1, 17, 80);
  // A missing table is left behind as an empty file, as the program always did; only a
  // regular file is ever opened, so a FIFO or a directory of that name counts as missing.
  if (!fileExists(areaTableName)) appendToFile(areaTableName, "");
  // An empty table, such as one just created above, gets the notice too.
  if (regularFileLength(areaTableName) > 0) {
    browseAreaCodes(program);
  } else {
    printAt(host, 10, 22, "Wrenfold cannot find WRENAREA.TXT.  Copy", 11, 1);
    printAt(host, 11, 22, "WRENAREA.TXT into this directory and try");
    printAt(host, 12, 22, "again.");
    pause(host, 5);
  }
  putRegion(host, 1, 1, 17, 80, saved);
}

}  // namespace wren
