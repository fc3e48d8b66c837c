#include "remote/remote_system.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/ascii.h"
#include "remote/ansi_page.h"

namespace wren {

namespace {

constexpr char ctrlX = 24;
// A file is read into the queue a piece at a time, so a large one never sits in memory whole.
constexpr std::size_t refillBelow = 64 * 1024;
// A program's output is read while less than this waits for the caller, so a fast sender
// is held back by the call rather than by memory.
constexpr std::size_t programBacklog = 256 * 1024;
constexpr auto quietAfterProgram = std::chrono::milliseconds(1000);
// A transfer program writes a block at a time. Sent on as each comes, every block would be a
// packet of its own and a wake-up for the program and for both ends of the call; after a
// small read the program's output is left to gather for this long. A read that brings this
// much or more is taken to be a backlog, read again at once.
constexpr auto programGather = std::chrono::microseconds(200);
constexpr std::size_t programGatherBelow = 32 * 1024;

const char* const sampleFile =
    "WRENFOLD DEMO SYSTEM - FILE SECTION\r\n"
    "===================================\r\n"
    "This is the sample file the demo system sends when asked for one.\r\n"
    "Receive it in the terminal with an ASCII transfer to keep a copy.\r\n";

}  // namespace

std::string longRemoteText() {
  std::string text;
  for (int line = 1; line <= 120; ++line) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer,
                  "%3d  The quick brown fox jumps over the lazy dog on line %d of 120.\r\n", line,
                  line);
    text += buffer;
  }
  return text + "--- end of the long text ---\r\n";
}

RemoteSession::RemoteSession(RemoteSystem& system, int fd, int number)
    : system_(system), fd_(fd), number_(number), telnet_(system.options().telnet) {
  if (telnet_) {
    // The system echoes and sends 8-bit data; the caller may too.
    std::string offers = codec_.offer(telnet::will, telnet::echo) +
                         codec_.offer(telnet::will, telnet::suppressGoAhead) +
                         codec_.offer(telnet::will, telnet::binary) +
                         codec_.offer(telnet::do_, telnet::binary) +
                         codec_.offer(telnet::do_, telnet::suppressGoAhead);
    outbox_ += offers;
  }
  send("\r\nWelcome to the Wrenfold demo system.\r\n");
  showMenu();
}

// The call goes first, then a program still running on it, which has nobody left to talk to.
RemoteSession::~RemoteSession() {
  ::close(fd_);
  if (programFd_ >= 0) ::close(programFd_);
  if (programPid_ > 0) {
    ::kill(programPid_, SIGKILL);
    ::waitpid(programPid_, nullptr, 0);
  }
}

bool RemoteSession::runProgram(const std::vector<std::string>& argv, const std::string& directory) {
  int pair[2];
  if (argv.empty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pair[0]);
    ::close(pair[1]);
    return false;
  }
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(pair[1], STDIN_FILENO);
    ::dup2(pair[1], STDOUT_FILENO);
    // Progress reports belong to a terminal, and this system has none.
    ::dup2(quiet, STDERR_FILENO);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pair[1]);
  ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
  programFd_ = pair[0];
  programPid_ = pid;
  return true;
}

// A byte at a time, so that what a command starts (a line asked for, a transfer program) gets
// the rest of what the caller typed ahead.
void RemoteSession::takeTyped(std::string_view typed) {
  while (!typed.empty()) {
    if (programFd_ >= 0) {
      toProgram_.append(typed);
      flushToProgram();
      return;
    }
    if (onInput)
      onInput(*this, std::string(1, typed.front()));
    else
      system_.menuKey(*this, typed.front());
    typed.remove_prefix(1);
  }
}

short RemoteSession::programEvents(std::chrono::steady_clock::time_point now) const {
  short events = 0;
  if (outbox_.size() - sent_ < programBacklog && now >= programGatherUntil_) events |= POLLIN;
  if (!toProgram_.empty()) events |= POLLOUT;
  return events;
}

void RemoteSession::flushToProgram() {
  while (!toProgram_.empty()) {
    const ssize_t n = ::send(programFd_, toProgram_.data(), toProgram_.size(), MSG_NOSIGNAL);
    if (n > 0) {
      toProgram_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A program that stopped reading hears nothing more; its end is seen on the read side.
    if (n < 0 && errno != EAGAIN) toProgram_.clear();
    return;
  }
}

void RemoteSession::serviceProgram(short revents) {
  if (programFd_ < 0) return;
  if (revents & POLLOUT) flushToProgram();
  if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;
  char buffer[65536];
  const ssize_t n = ::recv(programFd_, buffer, sizeof buffer, 0);
  if (n > 0) {
    send(std::string(buffer, static_cast<std::size_t>(n)));
    if (static_cast<std::size_t>(n) < programGatherBelow)
      programGatherUntil_ = std::chrono::steady_clock::now() + programGather;
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  endProgram();
}

void RemoteSession::endProgram() {
  ::close(programFd_);
  programFd_ = -1;
  toProgram_.clear();
  int status = 0;
  ::waitpid(programPid_, &status, 0);
  programPid_ = -1;
  afterProgram_ = WIFEXITED(status) && WEXITSTATUS(status) == 0
                      ? "\r\n--- transfer complete ---\r\n"
                      : "\r\n--- transfer failed ---\r\n";
  // The caller's transfer program is still finishing, and lrzsz empties its input when it
  // ends: what came meanwhile would be lost, so the system holds its tongue a moment.
  resumeAt_ = std::chrono::steady_clock::now() + quietAfterProgram;
}

void RemoteSession::resumeIfDue() {
  if (afterProgram_.empty() || std::chrono::steady_clock::now() < resumeAt_) return;
  send(afterProgram_);
  afterProgram_.clear();
  showMenu();
}

std::optional<std::chrono::steady_clock::duration> RemoteSession::gatheringLeft(
    std::chrono::steady_clock::time_point now) const {
  if (programFd_ < 0 || now >= programGatherUntil_) return std::nullopt;
  return programGatherUntil_ - now;
}

int RemoteSession::msUntilResume() const {
  if (afterProgram_.empty()) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      resumeAt_ - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
}

void RemoteSession::send(const std::string& data) {
  if (telnet_)
    codec_.encode(data, outbox_);
  else
    outbox_ += data;
}

void RemoteSession::showMenu() {
  std::string menu = "\r\n";
  for (const RemoteCommand& c : system_.commands())
    menu += "  " + std::string(1, c.key) + "  " + c.label + "\r\n";
  send(menu + "Choice: ");
}

bool RemoteSession::sendFile(const std::string& path) {
  file_.close();
  file_.clear();
  file_.open(path, std::ios::binary);
  if (!file_) return false;
  refill();
  return true;
}

void RemoteSession::refill() {
  while (file_.is_open() && outbox_.size() - sent_ < refillBelow) {
    char buffer[16384];
    file_.read(buffer, sizeof buffer);
    const std::streamsize got = file_.gcount();
    if (got > 0) send(std::string(buffer, static_cast<std::size_t>(got)));
    if (!file_) {
      file_.close();
      send("\r\n--- end of file ---\r\n");
      showMenu();
    }
  }
}

short RemoteSession::events() const {
  return static_cast<short>(POLLIN | (outbox_.size() > sent_ ? POLLOUT : 0));
}

bool RemoteSession::service(short revents) {
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (n > 0) {
      std::string typed, replies;
      if (telnet_) {
        codec_.decode(std::string_view(buffer, static_cast<std::size_t>(n)), typed, replies);
        outbox_ += replies;
      } else {
        typed.assign(buffer, static_cast<std::size_t>(n));
      }
      takeTyped(typed);
    }
  }
  refill();
  while (outbox_.size() > sent_) {
    const ssize_t n = ::send(fd_, outbox_.data() + sent_, outbox_.size() - sent_, MSG_NOSIGNAL);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    return false;
  }
  if (sent_ == outbox_.size()) {
    outbox_.clear();
    sent_ = 0;
    refill();
  }
  return !(hangingUp_ && outbox_.empty() && !file_.is_open());
}

RemoteSystem::RemoteSystem(RemoteOptions options) : options_(std::move(options)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never any other address
  a.sin_port = htons(static_cast<std::uint16_t>(options_.port));
  socklen_t length = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1 port " + std::to_string(options_.port));
  }
  port_ = ntohs(a.sin_port);
  if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe");

  commands_ = {
      {'E', "Echo what you type (Ctrl-X ends it)",
       [](RemoteSession& s) {
         s.send("\r\nEcho on. Type away; Ctrl-X returns to the menu.\r\n");
         s.onInput = [](RemoteSession& session, const std::string& typed) {
           std::size_t end = typed.find(ctrlX);
           session.send(typed.substr(0, end));
           if (end == std::string::npos) return;
           session.onInput = nullptr;
           session.showMenu();
         };
       }},
      {'L', "A long text", [](RemoteSession& s) {
         s.send("\r\n" + longRemoteText());
         s.showMenu();
       }},
      {'F', "Send a file",
       [this](RemoteSession& s) {
         s.send("\r\n");
         if (options_.sendFile.empty() || !s.sendFile(options_.sendFile)) {
           s.send(sampleFile);
           s.send("--- end of file ---\r\n");
           s.showMenu();
         }
       }},
      {'A', "An ANSI page (colours and boxes)", [](RemoteSession& s) {
         s.send(ansiRemotePage());
         s.showMenu();
       }},
      {'G', "Goodbye (hang up)", [](RemoteSession& s) {
         s.send("\r\nGoodbye.\r\n");
         s.hangUp();
       }},
  };
}

RemoteSystem::~RemoteSystem() {
  sessions_.clear();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

void RemoteSystem::addCommand(RemoteCommand command) {
  command.key = upperAsciiByte(command.key);
  for (RemoteCommand& c : commands_)
    if (c.key == command.key) {
      c = std::move(command);
      return;
    }
  commands_.push_back(std::move(command));
}

void RemoteSystem::note(const std::string& line) const {
  if (log) log(line);
}

void RemoteSystem::menuKey(RemoteSession& session, char key) {
  if (session.onInput) return;
  const char k = upperAsciiByte(key);
  for (const RemoteCommand& c : commands_) {
    if (c.key != k) continue;
    session.send(std::string(1, key));
    c.run(session);
    return;
  }
  // A line feed or NUL after a return is the end of a line, no key of its own. Anything else
  // shows the whole menu again: a caller whose terminal swallowed the greeting (as one that
  // waits after CONNECT does) presses Enter to see it.
  if (key == '\n' || key == '\0') return;
  session.showMenu();
}

void RemoteSystem::accept() {
  for (;;) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // What a caller types and what a transfer program answers come in small pieces; held back
    // for the caller's acknowledgement (which a receiver delays), each would wait tens of
    // milliseconds.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int number = ++calls_;
    note("call " + std::to_string(number) + " connected");
    sessions_.push_back(std::make_unique<RemoteSession>(*this, fd, number));
  }
}

void RemoteSystem::run() {
  for (;;) {
    std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (const auto& s : sessions_) fds.push_back({s->fd(), s->events(), 0});
    // One clock reading for the whole round, so that a program left to gather is either
    // waited on or woken for, never neither.
    const auto now = std::chrono::steady_clock::now();
    // The programs sessions run come after the sessions, in the sessions' order.
    for (const auto& s : sessions_)
      if (s->programRunning()) fds.push_back({s->programFd_, s->programEvents(now), 0});
    std::optional<std::chrono::nanoseconds> timeout;
    for (const auto& s : sessions_) {
      std::optional<std::chrono::nanoseconds> due;
      if (const int ms = s->msUntilResume(); ms >= 0) due = std::chrono::milliseconds(ms);
      if (const auto left = s->gatheringLeft(now); left && (!due || *left < *due)) due = *left;
      if (due && (!timeout || *due < *timeout)) timeout = *due;
    }
    timespec wait{};
    if (timeout) {
      wait.tv_sec = static_cast<time_t>(timeout->count() / 1000000000);
      wait.tv_nsec = static_cast<long>(timeout->count() % 1000000000);
    }
    if (::ppoll(fds.data(), fds.size(), timeout ? &wait : nullptr, nullptr) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    std::size_t program = 2 + sessions_.size();
    for (const auto& s : sessions_)
      if (s->programRunning() && s->programFd_ == fds[program].fd)
        s->serviceProgram(fds[program++].revents);
    for (const auto& s : sessions_) s->resumeIfDue();
    // Sessions first, by their place in fds; new callers join after.
    for (std::size_t i = sessions_.size(); i-- > 0;) {
      if (!sessions_[i]->service(fds[i + 2].revents)) {
        note("call " + std::to_string(sessions_[i]->number()) + " ended");
        sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (fds[0].revents & POLLIN) accept();
  }
}

void RemoteSystem::stop() {
  const char byte = 1;
  (void)!::write(stopPipe_[1], &byte, 1);
}

}  // namespace wren
