// A small remote system on the loopback network for the built-in modem to call: the demo's
// bulletin board and the far end of end-to-end tests. It greets each caller with a menu and
// runs one command per key, from a table that others extend with addCommand(). Several
// callers are served at once from one poll() loop.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/telnet.h"

namespace wren {

struct RemoteOptions {
  int port = 0;          // 0: any free port
  bool telnet = true;    // negotiate telnet options (binary, echo, no go-ahead) on each call
  std::string sendFile;  // what the F command sends; a sample text when empty
};

class RemoteSystem;

// One caller.
class RemoteSession {
 public:
  RemoteSession(RemoteSystem& system, int fd, int number);
  ~RemoteSession();
  RemoteSession(const RemoteSession&) = delete;
  RemoteSession& operator=(const RemoteSession&) = delete;

  // Queues data for the caller (telnet escaping is done here).
  void send(const std::string& data);
  void showMenu();
  // Streams a file after what is queued; false when it cannot be opened.
  bool sendFile(const std::string& path);
  // Ends the call once everything queued has gone.
  void hangUp() { hangingUp_ = true; }
  // Runs a program in `directory` with its input and output on the call (a transfer program
  // such as lrzsz's sz), telnet escaping done around it; the menu comes back when it ends.
  // False when it cannot be started.
  bool runProgram(const std::vector<std::string>& argv, const std::string& directory);
  bool programRunning() const { return programFd_ >= 0; }
  // While set, typed bytes go here instead of to the menu; cleared, the menu takes them again.
  std::function<void(RemoteSession&, const std::string&)> onInput;
  int number() const { return number_; }
  int fd() const { return fd_; }

 private:
  friend class RemoteSystem;
  // Takes what the caller sent and sends what is queued; false when the call is over.
  bool service(short revents);
  short events() const;
  void refill();
  void takeTyped(std::string_view typed);
  // The program's side: what to wait for, and moving bytes when it is ready.
  short programEvents(std::chrono::steady_clock::time_point now) const;
  void serviceProgram(short revents);
  void flushToProgram();
  void endProgram();
  // After a program, the system's next words wait a moment; these send them when it is time.
  void resumeIfDue();
  int msUntilResume() const;
  // How long the program's output is still left to gather; none when it is not.
  std::optional<std::chrono::steady_clock::duration> gatheringLeft(
      std::chrono::steady_clock::time_point now) const;

  RemoteSystem& system_;
  int fd_;
  int number_;
  bool telnet_;
  TelnetCodec codec_;
  std::string outbox_;
  std::size_t sent_ = 0;
  std::ifstream file_;
  bool hangingUp_ = false;
  int programFd_ = -1;
  pid_t programPid_ = -1;
  std::string toProgram_;
  std::string afterProgram_;
  std::chrono::steady_clock::time_point resumeAt_;
  std::chrono::steady_clock::time_point programGatherUntil_;
};

// One entry of the menu: a key (letter case does not matter), the line shown for it, and what
// it does.
struct RemoteCommand {
  char key;
  std::string label;
  std::function<void(RemoteSession&)> run;
};

class RemoteSystem {
 public:
  explicit RemoteSystem(RemoteOptions options);
  ~RemoteSystem();
  RemoteSystem(const RemoteSystem&) = delete;
  RemoteSystem& operator=(const RemoteSystem&) = delete;

  int port() const { return port_; }
  const RemoteOptions& options() const { return options_; }
  void addCommand(RemoteCommand command);
  const std::vector<RemoteCommand>& commands() const { return commands_; }

  // Serves calls until stop(), which is safe from another thread or a signal handler.
  void run();
  void stop();
  // Told each call's start and end ("call 1 connected", "call 1 ended"), for watching the
  // system from outside.
  std::function<void(const std::string&)> log;

 private:
  friend class RemoteSession;
  void accept();
  void menuKey(RemoteSession& session, char key);
  void note(const std::string& line) const;

  RemoteOptions options_;
  std::vector<RemoteCommand> commands_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  int calls_ = 0;
  std::vector<std::unique_ptr<RemoteSession>> sessions_;
};

// The text of the L command: numbered lines, enough to scroll a terminal several times.
std::string longRemoteText();

}  // namespace wren
