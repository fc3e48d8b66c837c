#include "platform/terminal/host_terminal.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/terminal/end_request.h"
#include "platform/terminal/sgr.h"
#include "platform/terminal/signal_restore.h"
#include "platform/terminal/tty_mode.h"

namespace wren {

namespace {

// How long a lone ESC (or the start of any sequence) waits for the rest before it counts as
// typed by itself.
constexpr auto escapeTimeout = std::chrono::milliseconds(50);

// The longest single sleep in poll(): an idle program with nothing due wakes no more often.
constexpr double longestSleep = 3600;

// The alternate screen keeps the user's shell screen intact; auto-wrap off keeps the bottom
// right cell from scrolling; the cursor stays hidden until the program shows it.
constexpr std::string_view sessionStart = "\x1b[?1049h\x1b[?7l\x1b[?25l";

bool envIs(const char* name, std::initializer_list<std::string_view> values) {
  const char* value = std::getenv(name);
  if (!value) return false;
  return std::find(values.begin(), values.end(), std::string_view(value)) != values.end();
}

std::string restoreTextFor(bool linuxConsole) {
  std::string text = "\x1b[0m";
  text += linuxConsole ? "\x1b[?0c" : "\x1b[0 q";  // the user's own cursor shape
  text += "\x1b[?25h\x1b[?7h\x1b[?1049l";
  return text;
}

}  // namespace

HostTerminal::HostTerminal(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

HostTerminal::~HostTerminal() { stop(); }

void HostTerminal::start() {
  if (started_) return;
  haveTermios_ = tcgetattr(inFd_, &saved_) == 0;
  console_ = lockLights(inFd_).known;
  options_.linuxConsole = console_ || envIs("TERM", {"linux"});
  options_.trueColour = envIs("COLORTERM", {"truecolor", "24bit"});
  restoreText_ = restoreTextFor(options_.linuxConsole);
  // Armed before raw mode goes on, so there is no moment in which a signal would leave it on.
  installTerminalRestore(inFd_, outFd_, haveTermios_ ? &saved_ : nullptr, restoreText_);
  enterSession();
  started_ = true;
}

void HostTerminal::endOnRequest() { wren::endOnRequest(); }

void HostTerminal::stop() {
  if (!started_) return;
  if (!suspended_) leaveSession();
  removeTerminalRestore();
  started_ = false;
  suspended_ = false;
}

void HostTerminal::suspend() {
  if (!started_ || suspended_) return;
  armTerminalRestore(false);
  leaveSession();
  suspended_ = true;
}

void HostTerminal::resume() {
  if (!started_ || !suspended_) return;
  // The other program may have changed the line settings; ours are made from the user's.
  enterSession();
  armTerminalRestore(true);
  suspended_ = false;
  takeContinued();  // a stop while the other program ran: everything is drawn again anyway
}

void HostTerminal::takeBackAfterStop() {
  if (!suspended_ && takeContinued()) enterSession();
}

void HostTerminal::updateSize() {
  if (takeResize() || sizeUnknown_) {
    TerminalSize size = terminalSize(outFd_);
    options_.rows = size.rows;
    options_.cols = size.cols;
    shown_.forget();
    sizeUnknown_ = false;
  }
}

bool HostTerminal::tooSmall() {
  updateSize();
  return options_.rows < screenRows || options_.cols < screenCols;
}

void HostTerminal::deliver(std::vector<Key>& keys, Keyboard& keyboard) {
  // While the notice stands in place of the screen, a key would act on a screen the user
  // cannot see: a deletion answered blind, for one.
  if (!keys.empty() && tooSmall()) {
    for (std::size_t i = 0; i < keys.size(); ++i) bell();
    keys.clear();
    return;
  }
  // Ctrl with an arrow is the plain arrow wherever the program does not read it as its own.
  for (Key key : keys)
    keyboard.type(keyboard.keepsCtrlArrows() ? key : wren::keys::plainArrow(key));
  keys.clear();
}

void HostTerminal::enterSession() {
  if (haveTermios_) {
    termios raw = rawModeOf(saved_);
    tcsetattr(inFd_, TCSANOW, &raw);
  }
  writeToTerminal(outFd_, sessionStart);
  shown_.forget();
  sizeUnknown_ = true;
}

void HostTerminal::leaveSession() {
  writeToTerminal(outFd_, restoreText_);
  if (haveTermios_) tcsetattr(inFd_, TCSANOW, &saved_);
}

void HostTerminal::present(const VideoMemory& video) {
  if (!started_ || suspended_) return;
  takeBackAfterStop();
  updateSize();
  options_.brightBackgrounds = video.brightBackgrounds();
  std::string frame = renderFrame(shown_, video.visible(), video.cursor(), options_);
  // Part of a frame lost leaves the terminal unlike the model; draw it all next time.
  if (!frame.empty() && !writeToTerminal(outFd_, frame)) shown_.forget();
}

void HostTerminal::handOverShowing(const VideoMemory& video) {
  if (!started_ || suspended_) return;
  suspend();
  // Drawn whole on the normal screen, in the palette's own colours: what the other program
  // writes goes on in the terminal's, and should match what stands around it. Auto-wrap is
  // off while the page is drawn, so the last cell does not scroll it.
  RenderOptions options = options_;
  options.trueColour = false;
  options.brightBackgrounds = video.brightBackgrounds();
  TerminalModel fresh;
  std::string out = "\x1b[?7l";
  out += renderFrame(fresh, video.visible(), video.cursor(), options);
  out += "\x1b[?7h";
  appendAttributeChange(out, sgrUnknown, video.attribute(), false, video.brightBackgrounds());
  const Cursor at = video.cursor();
  out += "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.col) + "H\x1b[?25h";
  writeToTerminal(outFd_, out);
}

void HostTerminal::bell() {
  if (started_ && !suspended_) writeToTerminal(outFd_, "\a");
}

bool HostTerminal::fetch(Keyboard& keyboard, Clock&, double waitSeconds) {
  // The wait is real time spent in poll(), whatever clock the caller keeps.
  using std::chrono::steady_clock;
  if (console_) {
    LockLights lights = lockLights(inFd_);
    keyboard.shift().capsLock = lights.capsLock;
    keyboard.shift().numLock = lights.numLock;
  }
  const auto deadline =
      steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(
                                std::chrono::duration<double>(std::max(waitSeconds, 0.0)));
  std::vector<Key> keys;
  std::vector<pollfd> fds;
  for (;;) {
    if (endRequested()) throw EndRequested{};
    auto wake = deadline;
    if (decoder_.pending()) wake = std::min(wake, lastByte_ + escapeTimeout);
    fds.assign({{inFd_, POLLIN, 0}, {resizeWakeFd(), POLLIN, 0}});
    if (fds[1].fd < 0) fds.pop_back();
    const std::size_t lineFrom = fds.size();
    if (alsoWake) {
      // The line's own timers (a dial result falling due) end the sleep too.
      const double due = std::min(alsoWake->watch(fds), longestSleep);
      wake = std::min(wake, steady_clock::now() +
                                std::chrono::duration_cast<steady_clock::duration>(
                                    std::chrono::duration<double>(due)));
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - steady_clock::now());
    const int timeoutMs = static_cast<int>(std::clamp<long long>(left.count(), 0, 1000 * static_cast<long long>(longestSleep)));

    const nfds_t count = lineFrom;
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return keyboard.keyWaiting();
    }
    if (alsoWake) {
      bool lineStirred = false;
      for (std::size_t i = lineFrom; i < fds.size(); ++i) lineStirred |= fds[i].revents != 0;
      if ((lineStirred || ready == 0) && alsoWake->serviceWake() && !decoder_.pending())
        return keyboard.keyWaiting();
    }
    if (count == 2 && fds[1].revents != 0) {
      // A resize or a continue after a stop: back to the caller, whose next present()
      // redraws everything.
      takeBackAfterStop();
      if (takeResize()) sizeUnknown_ = true;
      if (endRequested()) throw EndRequested{};
      return keyboard.keyWaiting();
    }
    if (fds[0].revents & POLLNVAL) hangUp();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[512];
      ssize_t got = read(inFd_, buf, sizeof buf);
      if (got > 0) {
        lastByte_ = steady_clock::now();
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), keys);
        deliver(keys, keyboard);
        if (keyboard.keyWaiting()) return true;
        continue;
      }
      if (got == 0 || (errno != EINTR && errno != EAGAIN)) hangUp();
      continue;
    }
    const auto now = steady_clock::now();
    if (decoder_.pending() && now >= lastByte_ + escapeTimeout) {
      decoder_.timeout(keys);
      deliver(keys, keyboard);
      if (keyboard.keyWaiting()) return true;
    }
    if (now >= deadline) return keyboard.keyWaiting();
  }
}

void HostTerminal::hangUp() {
  stop();
  std::exit(1);
}

}  // namespace wren
