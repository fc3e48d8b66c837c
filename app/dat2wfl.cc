// dat2wfl: converts a card file of the old 151-byte layout into the 208-byte layout.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "convert/converter.h"
#include "platform/cp437.h"
#include "platform/terminal/host_terminal.h"
#include "platform/terminal/page_text.h"

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("dat2wfl: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  wren::Host host(wren::Clock::real());
  wren::HostTerminal terminal;
  host.display = &terminal;
  host.keySource = &terminal;
  // The alternate screen goes with the program; its last rows, the name typed and the count
  // of records, are written again on the user's own screen. A terminal that keeps no
  // alternate screen still shows them, so the cursor first goes below them: the copy then
  // follows them instead of overprinting them.
  const auto end = [&] {
    const std::string rows = wren::pageText(host.video.visible());
    const auto count = static_cast<int>(std::count(rows.begin(), rows.end(), '\n'));
    host.video.locate(std::min(count + 1, wren::screenRows), 1);
    host.flush();
    terminal.stop();
    std::fputs(rows.c_str(), stdout);
    std::fflush(stdout);
  };
  try {
    terminal.start();
    wren::convertCardFile(host);
  } catch (const std::exception& e) {
    end();
    // The message may carry the typed file name; its bytes reach the terminal only as glyphs.
    std::fprintf(stderr, "dat2wfl: %s\n", wren::cp437ToUtf8(e.what()).c_str());
    return 1;
  }
  end();
  return 0;
}
