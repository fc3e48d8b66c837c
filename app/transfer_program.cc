// QMXFER, DSZ and TCQB: one source, built once under each name. The program runs lrzsz with
// its input and output on the line the terminal lends (named by WRENFOLD_LINE) and its
// progress on the user's screen.
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/line_lending.h"
#include "terminal/transfer_programs.h"

#ifndef WREN_TRANSFER_PROGRAM
#error "built once for each program name"
#endif

namespace {

const std::string programName = WREN_TRANSFER_PROGRAM;

void tell(const std::string& text) {
  const std::string line = "\r\n" + programName + ": " + text + "\r\n";
  if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
  }
}

// The terminal puts its screen back the moment the program ends, so a message worth reading
// waits for a key, where a user is there to press one.
void waitForKey() {
  if (!::isatty(STDIN_FILENO)) return;
  tell("Press a key to return to the terminal.");
  ::termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  ::termios oneKey = saved;
  oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
  char key;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

int fail(const std::string& text) {
  tell(text);
  waitForKey();
  return 2;
}

std::string describe(const std::string& program, int status) {
  if (WIFSIGNALED(status))
    return program + " was stopped by signal " + std::to_string(WTERMSIG(status));
  return program + " ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const wren::TransferPlan plan = wren::planTransfer(programName, arguments);
  if (!plan.refusal.empty()) return fail(plan.refusal);
  if (!plan.notice.empty()) tell(plan.notice);

  const char* line = std::getenv(wren::lentLineVariable);
  if (!line || !*line) return fail("no line to transfer on: run it from the terminal during a call");
  const int fd = ::open(line, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot open the line ") + line + ": " + std::strerror(errno));

  std::vector<char*> lrzsz;
  for (const std::string& word : plan.lrzsz) lrzsz.push_back(const_cast<char*>(word.c_str()));
  lrzsz.push_back(nullptr);

  // As system() does: the user's Ctrl-C is for lrzsz, which cancels the transfer with the
  // remote side; this program stays to say what became of it.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  const pid_t child = ::fork();
  if (child < 0) return fail(std::string("cannot start lrzsz: ") + std::strerror(errno));
  if (child == 0) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    ::dup2(fd, STDIN_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::execvp(lrzsz[0], lrzsz.data());
    const int saved = errno;
    tell("cannot run " + plan.lrzsz[0] + (saved == ENOENT ? ": lrzsz is not installed" : "") +
         " (" + std::strerror(saved) + ")");
    ::_exit(127);
  }
  ::close(fd);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    waitForKey();
    return 1;
  }
  tell("the transfer did not complete: " + describe(plan.lrzsz[0], status));
  waitForKey();
  return 1;
}
