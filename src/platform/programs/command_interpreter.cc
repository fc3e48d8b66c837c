#include "platform/programs/command_interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/programs/exit_word.h"
#include "platform/terminal/display.h"

extern char** environ;

namespace wren {

namespace {

// Everything the child needs, made before fork() so the child only calls exec.
struct ChildImage {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string program;
  // Tried when `program` cannot be started (a $SHELL naming nothing runnable).
  std::string fallback;
  std::string directory;
};

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> environmentFor(const ChildRun& run) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  auto set = [&env](const std::string& name, const std::string& value) {
    for (std::string& entry : env)
      if (nameOf(entry) == name) {
        entry = name + "=" + value;
        return;
      }
    env.push_back(name + "=" + value);
  };
  for (const auto& [name, value] : run.environment) set(name, value);
  if (!run.pathLast.empty()) {
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& entry : env)
      if (nameOf(entry) == "PATH") path = entry.substr(5);
    set("PATH", path.empty() ? run.pathLast : path + ":" + run.pathLast);
  }
  return env;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// The terminal we may lend: standard input, when it is a terminal whose foreground we hold.
int lendableTerminal() {
  if (!::isatty(STDIN_FILENO)) return -1;
  return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() ? STDIN_FILENO : -1;
}

// Makes `group` the terminal's foreground. A background process that does this is sent
// SIGTTOU, which would stop it, so the signal is held off meanwhile.
void giveForeground(int tty, pid_t group) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  ::tcsetpgrp(tty, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

[[noreturn]] void becomeChild(ChildImage& image, int tty) {
  if (tty >= 0) {
    ::setpgid(0, 0);
    giveForeground(tty, ::getpgrp());
  }
  // Dispositions we changed, and signals we held, must not be inherited: the child's Ctrl-C
  // and Ctrl-Z have to work as they do in a shell.
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGHUP, SIGTERM,
                  SIGCHLD, SIGWINCH})
    ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // A program that cannot be where it was meant to run does not run anywhere else.
  if (!image.directory.empty() && ::chdir(image.directory.c_str()) != 0) ::_exit(126);

  std::vector<char*> argv = pointersTo(image.args);
  std::vector<char*> envp = pointersTo(image.env);
  ::execve(image.program.c_str(), argv.data(), envp.data());
  if (!image.fallback.empty()) {
    argv[0] = image.fallback.data();
    ::execve(image.fallback.c_str(), argv.data(), envp.data());
  }
  ::_exit(127);
}

// Waits for the child to end. A child stopped by Ctrl-Z has no shell of ours to be resumed
// from, so it is given the terminal again and continued rather than left stopped for ever.
int waitFor(pid_t pid, int tty) {
  for (;;) {
    int status = 0;
    pid_t got = ::waitpid(pid, &status, WUNTRACED);
    if (got < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (WIFSTOPPED(status)) {
      if (tty >= 0) giveForeground(tty, pid);
      ::kill(tty >= 0 ? -pid : pid, SIGCONT);
      continue;
    }
    return status;
  }
}

int resultOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

int runChild(Host& host, ChildImage image, const ChildRun& run) {
  image.env = environmentFor(run);
  image.directory = run.directory;
  // The directory is held open so it can be gone back to even when it was renamed meanwhile.
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int tty = lendableTerminal();

  host.flush();
  if (host.display) {
    if (run.showScreen)
      host.display->handOverShowing(host.video);
    else
      host.display->handOver();
  }
  const pid_t pid = ::fork();
  if (pid == 0) becomeChild(image, tty);
  int result = -1;
  if (pid > 0) {
    if (tty >= 0) {
      ::setpgid(pid, pid);  // done on both sides, so neither order of the two races
      giveForeground(tty, pid);
    }
    result = resultOf(run.supervise ? run.supervise(pid) : waitFor(pid, tty));
    if (tty >= 0) giveForeground(tty, ::getpgrp());
  }
  if (here >= 0) {
    if (::fchdir(here) != 0) {
      // The directory is gone; there is nowhere better to be than where the child left us.
    }
    ::close(here);
  }
  if (host.display) host.display->takeBack();
  return result;
}

}  // namespace

int runCommandLine(Host& host, const std::string& line, const ChildRun& run) {
  ChildImage image;
  image.program = "/bin/sh";
  image.args = {"sh", "-c", line};
  return runChild(host, std::move(image), run);
}

int runInteractiveShell(Host& host, const ChildRun& run) {
  ExitWord word;
  ChildRun withWord = run;
  withWord.environment.insert(withWord.environment.begin(), word.environment().begin(),
                              word.environment().end());
  ChildImage image;
  const char* shell = std::getenv("SHELL");
  image.program = shell && *shell ? shell : "/bin/sh";
  if (image.program != "/bin/sh") image.fallback = "/bin/sh";
  // A leading '-' would make it a login shell; the user's shell runs as from a terminal.
  std::string base = image.program.substr(image.program.rfind('/') + 1);
  image.args = {base.empty() ? std::string("sh") : base};
  return runChild(host, std::move(image), withWord);
}

}  // namespace wren
