// A secure-shell call over a TCP connection already made: key exchange, the host key checked
// against known_hosts, login, and a session channel with a pseudo-terminal and a shell, all
// through libssh in its non-blocking mode, each step taken when the socket is ready. What the
// call has to ask the user (the unknown host key, a password) comes out as text to show, and
// the typed answer goes back in; nothing of the call ever waits.
#pragma once

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line/secret_text.h"
#include "platform/line/ssh_login.h"

namespace wren {

struct SshCallSettings {
  std::string host;
  int port = 22;
  std::string user;          // empty: the login name of the person running the program
  std::string terminalType;  // asked of the remote for the pseudo-terminal
};

class SshLine {
 public:
  enum class Status { working, asking, open, failed };
  enum class Read { some, none, closed };

  SshLine() = default;
  SshLine(const SshLine&) = delete;
  SshLine& operator=(const SshLine&) = delete;
  ~SshLine();

  // Starts the call on a connected socket (the line keeps its own descriptor of it).
  void start(int socket, const SshCallSettings& settings);
  // Takes the next steps of setting the call up; returns at once. True when one was taken
  // (the remote is answering), for the caller's no-answer timer.
  bool progress();
  Status status() const { return status_; }

  // Text for the user, taken once: the host-key question, prompts, why a call failed.
  std::string takeText();
  // While asking: whether the answer is a secret (no echo), and whether one key answers.
  bool answerIsSecret() const;
  bool answerIsOneKey() const { return stage_ == Stage::askHostKey; }
  void answer(SecretText& text);

  // The poll() events the line waits for now.
  short events(bool wantData) const;
  // Appends up to `limit` bytes the remote's shell sent; `closed` once it has ended.
  Read read(std::string& out, std::size_t limit);
  bool remoteGone();
  void send(std::string_view bytes);
  void flush();
  std::size_t unsent() const { return outbox_.size() - outboxStart_; }
  void hangUp();

 private:
  enum class Stage { connecting, checkKey, askHostKey, login, channel, pty, shell, open,
                     failed };
  bool step();
  void fail(const std::string& why);

  ssh_callbacks_struct callbacks_{};
  ssh_session session_ = nullptr;
  ssh_channel channel_ = nullptr;
  std::unique_ptr<SshLogin> login_;
  SshCallSettings settings_;
  Stage stage_ = Stage::connecting;
  Status status_ = Status::working;
  bool loginAsks_ = false;
  std::string text_;
  std::string outbox_;
  std::size_t outboxStart_ = 0;
};

}  // namespace wren
