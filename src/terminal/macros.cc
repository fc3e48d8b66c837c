#include "terminal/macros.h"

#include <fcntl.h>

#include "core/settings.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "screen/line_input.h"
#include "screen/primitives.h"
#include "terminal/error_line.h"
#include "terminal/terminal_box.h"

namespace wren {

namespace {

constexpr int readPastEnd = 62;
constexpr int keyTextLength = 15;

void showMacros(Terminal& t) {
  Host& host = t.host;
  setColour(host, 11, 1);
  for (int n = 1; n <= 12; ++n) {
    printAt(host, n + 3, 61, std::string(keyTextLength, ' '));
    // Only what the key delivers fits inside the frame; a longer macro stays whole in the file.
    printAt(host, n + 3, 61, t.macros[static_cast<std::size_t>(n - 1)].substr(0, keyTextLength));
  }
}

int selection(const std::string& line) {
  for (int n = 1; n <= 12; ++n)
    if (line == std::to_string(n)) return n;
  return 0;
}

}  // namespace

std::vector<std::string> parseMacroFile(const std::string& text) {
  std::vector<std::string> items;
  TextReader reader(text);
  while (!reader.atEnd() && items.size() < 12)
    for (std::string& item : itemsOfLine(reader.readLine()))
      if (items.size() < 12) items.push_back(std::move(item));
  return items;
}

std::string formatMacroFile(const MacroTexts& macros) {
  std::string out;
  for (const std::string& m : macros) out += "\"" + m + "\"\r\n";
  return out;
}

void assignMacros(Keyboard& keyboard, const MacroTexts& macros) {
  for (int n = 1; n <= 12; ++n)
    keyboard.setMacro(n, macros[static_cast<std::size_t>(n - 1)].substr(0, keyTextLength));
}

namespace {

// The macros' file is there from the first start of the terminal on, empty until a macro is
// saved; a name already taken by anything (a FIFO, a directory, a link) is left as it is.
void createMacroFile() {
  if (nameTaken(macroFileName)) return;
  FileHandle file;
  try {
    file.open(macroFileName, O_WRONLY | O_CREAT | O_EXCL);
  } catch (const PlatformError& e) {
    // Made by someone else since the look: it is there, which is all that was wanted.
    if (e.number() != err::fileAlreadyExists) throw;
  }
}

}  // namespace

void loadMacros(Terminal& t) {
  t.macros = {};
  runStep(t, [&] {
    createMacroFile();
    // An odd MACRO.PRM (a FIFO, a directory) leaves the macros empty.
    if (regularFileLength(macroFileName) <= 0) return;
    const std::vector<std::string> items = parseMacroFile(readWholeFile(macroFileName));
    for (std::size_t n = 0; n < items.size(); ++n) t.macros[n] = items[n];
    for (std::size_t n = items.size(); n < 12; ++n) showErrorLine(t, readPastEnd);
  });
  assignMacros(t.host.keyboard, t.macros);
}

void editMacros(Terminal& t) {
  Host& host = t.host;
  withTerminalBox(host, 3, 17, t.macrosBox, [&] {
    for (;;) {
      showMacros(t);
      printAt(host, 16, 62, "  ", 12, 3);
      host.video.locate(16, 62);
      host.video.setCursorShape(6, 7);
      host.video.showCursor(true);
      const std::string chosen = readLine(host, 2);
      if (chosen.empty()) return;
      const int n = selection(chosen);
      if (n == 0) continue;
      setColour(host, 12, 1);
      host.video.locate(n + 3, 61);
      // A double quote would end the macro early when the file is read back. The field ends
      // inside the frame, at column 76; a longer macro scrolls in it.
      t.macros[static_cast<std::size_t>(n - 1)] = readLineInField(host, 80, 76 - 61 + 1, "\"");
      runStep(t, [&] { writeWholeFile(macroFileName, formatMacroFile(t.macros)); });
      assignMacros(host.keyboard, t.macros);
    }
  });
}

}  // namespace wren
