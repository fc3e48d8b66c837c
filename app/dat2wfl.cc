// dat2wfl: converts a card file of the old 151-byte layout into the 208-byte layout.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/program_options.h"
#include "convert/converter.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/terminal/host_terminal.h"
#include "platform/terminal/page_text.h"

namespace {

constexpr wren::app::ProgramText text = {
    "dat2wfl", "dat2wfl [--help | --version]",
    "\n"
    "Converts a card file of the old 151-byte layout (NAME.DAT) into the card file NAME.WFL\n"
    "of wrenfd82, in the current directory. It asks for the name; an existing NAME.WFL is\n"
    "replaced whole. A name without a .DAT file says FILE NOT FOUND and ends with status 1.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "See dat2wfl(1).\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto status = wren::app::answerOptions(argc, argv, text)) return *status;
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
