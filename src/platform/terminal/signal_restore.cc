#include "platform/terminal/signal_restore.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wren {

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int signalCount = 12;

// Everything the handlers need, in static storage because handlers can reach nothing else.
// Constant-initialised, so it exists before any signal can arrive.
struct RestoreState {
  volatile sig_atomic_t armed;
  // Set when the program was continued after a stop, until the terminal is taken back.
  volatile sig_atomic_t continued;
  // Set by SIGTERM or SIGHUP under endOnRequest; the program is ending from then on.
  volatile sig_atomic_t endRequested;
  int inFd;
  int outFd;
  bool haveTermios;
  termios saved;
  char text[128];
  std::size_t length;
  int wakeRead;
  int wakeWrite;
  bool installed;
  bool atExitRegistered;
  int signals[signalCount];
  struct sigaction previous[signalCount];
};

RestoreState restore{0, 0, 0, -1, -1, false, {}, {}, 0, -1, -1, false, false, {}, {}};

// Async-signal-safe: write() and tcsetattr() only.
void writeRestore() {
  const char* p = restore.text;
  std::size_t left = restore.length;
  while (left > 0) {
    ssize_t n = write(restore.outFd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  if (restore.haveTermios) tcsetattr(restore.inFd, TCSANOW, &restore.saved);
}

// Once: a program that ends does not come back.
void restoreNow() {
  if (!restore.armed) return;
  restore.armed = 0;
  writeRestore();
}

void wake() {
  if (restore.wakeWrite >= 0) {
    ssize_t ignored = write(restore.wakeWrite, "w", 1);
    (void)ignored;  // a full pipe already says the same
  }
}

void onEndingSignal(int sig) {
  const int savedErrno = errno;
  restoreNow();
  // SA_RESETHAND has put the default action back; the signal is blocked until the handler
  // returns and then ends the program as it would have without us. A crash that was real
  // faults again on return, now with the default action, and leaves its core dump.
  raise(sig);
  errno = savedErrno;
}

// The program ends itself at its next wait for a key; asked twice, it is not waiting for
// keys at all, and ends now as it would have without the request.
void onEndRequest(int sig) {
  const int savedErrno = errno;
  if (restore.endRequested) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(sig, &byDefault, nullptr);
    onEndingSignal(sig);
  } else {
    restore.endRequested = 1;
    wake();
  }
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  wake();
  errno = savedErrno;
}

// The user's shell gets its terminal back as on exit, and the program stops. The terminal
// stays ours to restore should the program be ended while it is stopped.
void onStop(int sig) {
  const int savedErrno = errno;
  // Only while the terminal is ours: with another program on it, the stop was meant for
  // that program (its Ctrl-Z), and this one goes along only as the system decides.
  const bool holding = restore.armed;
  if (holding) writeRestore();
  restore.continued = 0;
  struct sigaction ours {};
  struct sigaction stopping {};
  stopping.sa_handler = SIG_DFL;
  sigemptyset(&stopping.sa_mask);
  sigaction(sig, &stopping, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  // The system drops SIGTSTP for a process group that no shell controls (a program started
  // straight in a terminal window, for one); the stop that was asked for is made sure of.
  if (holding && !restore.continued) raise(SIGSTOP);
  sigaction(sig, &ours, nullptr);
  errno = savedErrno;
}

// Whatever stopped the program, the terminal may have been used since: it is taken back and
// drawn again by the program's own thread, which this wakes.
void onContinue(int) {
  const int savedErrno = errno;
  restore.continued = 1;
  wake();
  errno = savedErrno;
}

void restoreAtExit() { restoreNow(); }

void closeWakePipe() {
  if (restore.wakeRead >= 0) close(restore.wakeRead);
  if (restore.wakeWrite >= 0) close(restore.wakeWrite);
  restore.wakeRead = restore.wakeWrite = -1;
}

void installHandler(int index, int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  restore.signals[index] = sig;
  sigaction(sig, &action, &restore.previous[index]);
  // A program started with a signal ignored (nohup, a background job) keeps it ignored.
  if (restore.previous[index].sa_handler == SIG_IGN && handler != onResize &&
      handler != onContinue &&
      std::find(std::begin(crashSignals), std::end(crashSignals), sig) == std::end(crashSignals))
    sigaction(sig, &restore.previous[index], nullptr);
}

}  // namespace

void installTerminalRestore(int inFd, int outFd, const termios* saved, std::string_view restoreText) {
  if (restore.installed) removeTerminalRestore();
  restore.inFd = inFd;
  restore.outFd = outFd;
  restore.haveTermios = saved != nullptr;
  if (saved) restore.saved = *saved;
  restore.length = std::min(restoreText.size(), sizeof restore.text);
  std::memcpy(restore.text, restoreText.data(), restore.length);

  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    restore.wakeRead = fds[0];
    restore.wakeWrite = fds[1];
  }
  int index = 0;
  for (int sig : endingSignals) installHandler(index++, sig, onEndingSignal, SA_RESETHAND);
  for (int sig : crashSignals) installHandler(index++, sig, onEndingSignal, SA_RESETHAND);
  installHandler(index++, SIGWINCH, onResize, SA_RESTART);
  installHandler(index++, SIGTSTP, onStop, SA_RESTART);
  installHandler(index++, SIGCONT, onContinue, SA_RESTART);
  if (!restore.atExitRegistered) {
    std::atexit(restoreAtExit);
    restore.atExitRegistered = true;
  }
  restore.installed = true;
  restore.armed = 1;
}

void removeTerminalRestore() {
  if (!restore.installed) return;
  restore.armed = 0;
  for (int i = 0; i < signalCount; ++i) sigaction(restore.signals[i], &restore.previous[i], nullptr);
  closeWakePipe();
  restore.installed = false;
}

void armTerminalRestore(bool armed) { restore.armed = armed && restore.installed ? 1 : 0; }

void endOnRequest() {
  if (!restore.installed) return;
  for (int i = 0; i < signalCount; ++i) {
    const int sig = restore.signals[i];
    if (sig != SIGTERM && sig != SIGHUP) continue;
    // A signal the program was started with ignored (nohup) stays ignored.
    if (restore.previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
}

bool endRequested() { return restore.endRequested != 0; }

int resizeWakeFd() { return restore.wakeRead; }

bool takeContinued() {
  if (!restore.continued) return false;
  restore.continued = 0;
  return true;
}

bool takeResize() {
  if (restore.wakeRead < 0) return false;
  bool resized = false;
  char buf[64];
  while (read(restore.wakeRead, buf, sizeof buf) > 0) resized = true;
  return resized;
}

}  // namespace wren
