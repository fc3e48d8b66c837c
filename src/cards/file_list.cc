#include "cards/file_list.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/card_recovery.h"
#include "core/main_screen.h"
#include "platform/error.h"
#include "platform/files/file_names.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/terminal/video.h"
#include "screen/help_panel.h"
#include "platform/ascii.h"
#include "screen/primitives.h"
#include "utilities/error_report.h"
#include "utilities/field_editor.h"

namespace wren {

namespace {

constexpr const char* fileListName = "WRENFILE";

bool holdsControlByte(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// A directory listing of a case-blind system shows a card file only when its name has the
// 8.3 form: the extension .WFL in any letter case and a base name of one to eight characters
// with no full stop. A control byte would break the list's lines, and no such name was ever
// listed there.
bool listable(const std::string& name) {
  if (name.size() < 5 || name.size() > 12) return false;
  const std::string base = name.substr(0, name.size() - 4);
  return upperAscii(name.substr(base.size())) == ".WFL" && base.find('.') == std::string::npos &&
         !holdsControlByte(base);
}

// The listing line of one card file: base name filled to 8 characters, a space, the
// extension, then the size and the time it was last written.
std::string directoryLine(const std::string& name) {
  const std::string base = upperAscii(name.substr(0, name.size() - 4));
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  const unsigned long long bytes = ec ? 0 : size;
  std::tm local{};
  const auto written = std::filesystem::last_write_time(name, ec);
  if (!ec) {
    const auto onSystemClock = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(written));
    const std::time_t t = std::chrono::system_clock::to_time_t(onSystemClock);
    localtime_r(&t, &local);
  }
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char rest[48];
  std::snprintf(rest, sizeof rest, " WFL %9llu %2d-%02d-%02d %2d:%02d%c", bytes, local.tm_mon + 1,
                local.tm_mday, local.tm_year % 100, hour, local.tm_min,
                local.tm_hour < 12 ? 'a' : 'p');
  return base + std::string(8 - base.size(), ' ') + rest;
}

// A line of the list names a card file when its characters 10 to 12 are the extension. A
// line whose name part holds a control byte, or no name at all, comes from no listing and
// would open a file of another name (a zero byte ends the name for the system).
bool namesCardFile(const std::string& line) {
  return line.size() >= 12 && line.compare(9, 3, "WFL") == 0 &&
         !holdsControlByte(std::string_view(line).substr(0, 12)) &&
         line.find_first_not_of(' ') < 8 && isPlainName(fileNameOfEntry(line.substr(0, 12)));
}

bool sameFileName(const std::string& a, const std::string& b) {
  return upperAscii(a) == upperAscii(b);
}

constexpr int windowTop = 3;
constexpr int windowBottom = 22;
constexpr int windowLeft = 65;
constexpr int windowRight = 78;
constexpr int windowRows = windowBottom - windowTop + 1;

// The list window of Select File and its highlight: which entry is highlighted and on which
// row. The window always shows consecutive entries, so the entry on any row follows from
// these two.
class ListWindow {
 public:
  ListWindow(Host& host, const std::vector<std::string>& entries)
      : host_(host), entries_(entries), count_(static_cast<int>(entries.size())) {}

  int highlighted() const { return entry_; }
  bool empty() const { return count_ == 0; }

  void drawFirstPage() {
    for (int n = 1; n <= std::min(count_, windowRows); ++n) draw(windowTop + n - 1, n, false);
    draw(row_, entry_, true);
  }

  // Past either end there is nothing to move to; the short wait tells the user so.
  void down() {
    if (entry_ >= count_) {
      pause(host_, 0.2);
      return;
    }
    ++entry_;
    if (++row_ > windowBottom) {
      scrollWindow(host_, windowTop, windowLeft, windowBottom, windowRight, 1, attributeOf(11, 1));
      row_ = windowBottom;
    }
    draw(row_, entry_, true);
    draw(row_ - 1, entry_ - 1, false);
  }

  void up() {
    if (entry_ <= 1) {
      pause(host_, 0.2);
      return;
    }
    --entry_;
    if (--row_ < windowTop) {
      scrollWindow(host_, windowTop, windowLeft, windowBottom, windowRight, -1, attributeOf(11, 1));
      row_ = windowTop;
    }
    draw(row_, entry_, true);
    draw(row_ + 1, entry_ + 1, false);
  }

  // To the bottom row of the window, or to the last entry when the window is not full.
  void pageDown() {
    if (empty()) return;
    draw(row_, entry_, false);
    if (count_ < windowRows) {
      entry_ = count_;
      row_ = count_ + windowTop - 1;
    } else {
      entry_ += windowBottom - row_;
      row_ = windowBottom;
    }
    draw(row_, entry_, true);
    draw(row_ - 1, entry_ - 1, false);
  }

  void pageUp() {
    if (empty()) return;
    draw(row_, entry_, false);
    entry_ -= row_ - windowTop;
    row_ = windowTop;
    draw(row_, entry_, true);
    draw(row_ + 1, entry_ + 1, false);
  }

 private:
  // Entry n at a row of the window; rows and entries that do not exist are left alone.
  void draw(int row, int n, bool highlight) {
    if (n < 1 || n > count_ || row < windowTop || row > windowBottom) return;
    const std::string& text = entries_[static_cast<std::size_t>(n - 1)];
    if (highlight)
      printAt(host_, row, windowLeft, text, 9, 7);
    else
      printAt(host_, row, windowLeft, text, 10, 1);
    // The rest of the row is blank, as a scroll of the window leaves it: the hidden help
    // panel's text stays in the cells under the window, and a letter of it would read as part
    // of the name.
    const int end = windowLeft + static_cast<int>(text.size());
    if (end <= windowRight)
      printAt(host_, row, end, std::string(windowRight - end + 1, ' '), 11, 1);
  }

  Host& host_;
  const std::vector<std::string>& entries_;
  int count_;
  int row_ = windowTop;
  int entry_ = 1;
};

// Blanks the window and gives the help panel back its place when the list took it.
void closeList(Program& program, bool listHidPanel) {
  scrollWindow(program.host, windowTop, windowLeft, windowBottom, windowRight, windowRows,
               attributeOf(11, 1));
  if (listHidPanel) toggleHelpPanel(program.host, program.helpPanelShown);
}

// The fields of the front card, blanked for a new file before its first card is typed.
void blankCardFields(Host& host) {
  setColour(host, 1, 1);
  printAt(host, 15, 12, std::string(cardLineWidth, ' '));
  printAt(host, 16, 12, std::string(32, ' '));
  printAt(host, 17, 12, std::string(26, ' '));
  printAt(host, 18, 12, std::string(20, ' '));
  printAt(host, 19, 12, std::string(10, ' '));
  printAt(host, 20, 24, std::string(18, ' '));
  printAt(host, 21, 24, std::string(18, ' '));
  printAt(host, 23, 9, std::string(40, ' '));
}

// A refused name must not leave the program without a card file: the one open before comes
// back, with the stack and the file name that were blanked for the new one.
void reopenPrevious(Program& program, const std::string& previous) {
  program.cardFileName = previous;
  try {
    program.cardFile.open(previous);
    showCard(program);
  } catch (const PlatformError&) {
    // The failure being reported is the refused name; this one would only hide it.
  }
}

// The first step of Create File, before the new name is known.
void closeCardFile(Program& program) {
  program.cardFile.close();
  printAt(program.host, 24, 63, std::string(fileNameWidth, ' '), 14, 1);
}

// The rest of Create File once the name is known: the file opened (created when new), a new
// file's card blanked and the file list made again, and its first card to be shown.
Next openCardFile(Program& program, const std::string& name, const std::string& previous) {
  Host& host = program.host;
  program.cardFileName = name;
  host.video.showCursor(false);
  eraseStack(program);
  try {
    openCardFileRecovering(program);
  } catch (const PlatformError&) {
    reopenPrevious(program, previous);
    throw;
  }
  if (program.cardFile.countCards() == 0) {
    blankCardFields(host);
    refreshFileList(program);
  }
  program.currentCard = 1;
  return Next::reloadCardFile;
}

}  // namespace

void refreshFileList(Program& program) {
  try {
    refreshFileList(program, directoryNames());
  } catch (const PlatformError&) {
    // Select File then shows the list as it was, or reports it missing.
  }
}

void refreshFileList(Program& program, const std::vector<std::string>& names) {
  try {
    // The card file may have been made or taken back after the names were read.
    const std::string opened = program.cardFile.isOpen() ? program.cardFile.name() : "";
    std::vector<std::string> lines;
    for (const std::string& name : listDirectory(names, listable, opened))
      lines.push_back(directoryLine(name));
    // Sorted on the name columns alone, and each name listed once: a case-blind system holds
    // one file where this one may hold CLUB.WFL and club.wfl.
    const auto nameColumns = [](const std::string& a, const std::string& b) {
      return a.compare(0, 12, b, 0, 12) < 0;
    };
    std::stable_sort(lines.begin(), lines.end(), nameColumns);
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const std::string& a, const std::string& b) {
                              return a.compare(0, 12, b, 0, 12) == 0;
                            }),
                lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // Named as the names read spell it; when they hold no spelling of it, by its directory
    // too, so that no other spelling is looked for in another read of them all.
    const std::string listName = findName(fileListName, names);
    writeWholeFile(listName.empty() ? std::string("./") + fileListName : listName, text);
  } catch (const PlatformError&) {
    // Select File then shows the list as it was, or reports it missing.
  }
}

std::vector<std::string> fileListEntries(std::string_view text) {
  std::vector<std::string> entries;
  TextReader reader{std::string(text)};
  while (!reader.atEnd() && entries.size() < static_cast<std::size_t>(fileListSlots)) {
    const std::string line = reader.readLine();
    if (namesCardFile(line)) entries.push_back(trimRight(line.substr(0, 12)));
  }
  return entries;
}

std::string fileNameOfEntry(const std::string& entry) {
  return trimRight(entry.substr(0, 8)) + ".WFL";
}

std::optional<std::string> cardFileNameFromTyped(std::string typed) {
  std::string name = trimRight(upperAscii(std::move(typed)));
  // Nothing typed stays nothing, which the system refuses as a file name.
  if (name.empty()) return name;
  constexpr std::string_view extension = ".WFL";
  if (name.ends_with(extension)) name.resize(name.size() - extension.size());
  // The extension alone would make a hidden file, and a second full stop a name that the
  // directory listing of the old system cannot show.
  if (name.empty() || name.find('.') != std::string::npos) return std::nullopt;
  // The old system kept the first eight characters of a longer base name.
  if (name.size() > 8) name.resize(8);
  return name + std::string(extension);
}

Next selectFile(Program& program, Key& key) {
  Host& host = program.host;
  const std::vector<std::string> entries = fileListEntries(readWholeFile(fileListName));
  const bool listHidPanel = program.helpPanelShown == 1;
  if (listHidPanel) toggleHelpPanel(host, program.helpPanelShown);

  ListWindow list(host, entries);
  list.drawFirstPage();
  for (;;) {
    key = Key::fromCode(readKeyCode(program));
    if (key == keys::down) {
      list.down();
    } else if (key == keys::up) {
      list.up();
    } else if (key == keys::pgDn) {
      list.pageDown();
    } else if (key == keys::pgUp) {
      list.pageUp();
    } else if (key == keys::enter && !list.empty()) {
      const std::string chosen =
          fileNameOfEntry(entries[static_cast<std::size_t>(list.highlighted() - 1)]);
      closeList(program, listHidPanel);
      if (sameFileName(chosen, program.cardFileName)) return Next::dispatch;
      return createFileNamed(program, chosen);
    } else if (key == keys::esc) {
      closeList(program, listHidPanel);
      return Next::dispatch;
    }
  }
}

Next createFile(Program& program, Key&) {
  Host& host = program.host;
  const std::string previous = program.cardFileName;
  closeCardFile(program);

  // However the entry ends (Enter, Esc, Up, Down), the text typed is the name.
  host.video.locate(24, 63);
  std::string typed(12, ' ');
  program.formField = 1;
  program.formFieldCount = 1;
  int moreFields = 0;
  editField(program, typed, moreFields);
  const std::optional<std::string> name = cardFileNameFromTyped(typed);
  if (!name) {
    host.video.showCursor(false);
    reopenPrevious(program, previous);
    return reportMessage(program, "BAD FILE NAME");
  }
  return openCardFile(program, *name, previous);
}

Next createFileNamed(Program& program, const std::string& name) {
  const std::string previous = program.cardFileName;
  closeCardFile(program);
  return openCardFile(program, name, previous);
}

}  // namespace wren
