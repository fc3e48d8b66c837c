#include "platform/line/ssh_line.h"

#include <poll.h>
#include <unistd.h>

#include "platform/line/ssh_known_hosts.h"

namespace wren {

namespace {

// A key file with a passphrase is passed over rather than read with a prompt of libssh's (or
// of the crypto library's, on the controlling terminal, which would freeze the screen).
int noPassphrase(const char*, char*, size_t, int, int, void*) { return -1; }

constexpr std::size_t readPiece = 64 * 1024;

}  // namespace

SshLine::~SshLine() { hangUp(); }

void SshLine::hangUp() {
  if (channel_) {
    ssh_channel_free(channel_);
    channel_ = nullptr;
  }
  if (session_) {
    ssh_disconnect(session_);
    ssh_free(session_);
    session_ = nullptr;
  }
  login_.reset();
  outbox_.clear();
  outboxStart_ = 0;
  if (stage_ != Stage::failed) stage_ = Stage::connecting;
  status_ = Status::failed;
}

void SshLine::fail(const std::string& why) {
  text_ += why;
  stage_ = Stage::failed;
  status_ = Status::failed;
}

void SshLine::start(int socket, const SshCallSettings& settings) {
  hangUp();
  settings_ = settings;
  if (settings_.user.empty()) settings_.user = loginName();
  stage_ = Stage::connecting;
  status_ = Status::working;
  text_.clear();
  // libssh closes the descriptor it is given when the session goes; the TCP line closes its own.
  const int fd = ::dup(socket);
  session_ = ssh_new();
  if (!session_ || fd < 0) {
    if (fd >= 0) ::close(fd);
    return fail("\r\nThe secure shell could not be started.\r\n");
  }
  const long port = settings_.port;
  const int no = 0;
  const std::string sshDir = sshDirectory(), knownHosts = userKnownHostsFile();
  // Only what is set here counts: no configuration file changes where the call goes or whose
  // keys are trusted.
  ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(session_, SSH_OPTIONS_HOST, settings_.host.c_str());
  ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
  ssh_options_set(session_, SSH_OPTIONS_USER, settings_.user.c_str());
  ssh_options_set(session_, SSH_OPTIONS_SSH_DIR, sshDir.c_str());
  ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
  ssh_options_set(session_, SSH_OPTIONS_FD, &fd);
  callbacks_ = {};
  callbacks_.auth_function = noPassphrase;
  ssh_callbacks_init(&callbacks_);
  ssh_set_callbacks(session_, &callbacks_);
  ssh_set_blocking(session_, 0);
  progress();
}

bool SshLine::progress() {
  bool advanced = false;
  while (session_ && step()) advanced = true;
  switch (stage_) {
    case Stage::askHostKey: status_ = Status::asking; break;
    case Stage::login: status_ = loginAsks_ ? Status::asking : Status::working; break;
    case Stage::open: status_ = Status::open; break;
    case Stage::failed: status_ = Status::failed; break;
    default: status_ = Status::working; break;
  }
  if (stage_ == Stage::login && login_) {
    text_ += login_->takeText();
  }
  return advanced;
}

// One step of setting up; false when it has to wait for the remote or the user.
bool SshLine::step() {
  switch (stage_) {
    case Stage::connecting: {
      const int rc = ssh_connect(session_);
      if (rc == SSH_AGAIN) return false;
      if (rc != SSH_OK) {
        fail("\r\nThe remote ended the call during the key exchange.\r\n");
        return true;
      }
      stage_ = Stage::checkKey;
      return true;
    }
    case Stage::checkKey: {
      const std::string name = settings_.port == 22
                                   ? settings_.host
                                   : "[" + settings_.host + "]:" + std::to_string(settings_.port);
      const HostKeyCheck check = checkHostKey(session_, name);
      switch (check.verdict) {
        case HostKeyCheck::Verdict::known:
          login_ = std::make_unique<SshLogin>(session_, settings_.user + "@" + settings_.host);
          stage_ = Stage::login;
          break;
        case HostKeyCheck::Verdict::unknown:
          text_ += "\r\nThe host key of " + name + " is not known. Its fingerprint:\r\n" +
                   check.keyType + " " + check.fingerprint + "\r\nACCEPT HOST KEY <Y/N>?";
          stage_ = Stage::askHostKey;
          return false;
        case HostKeyCheck::Verdict::changed:
          text_ += "\r\nHOST KEY CHANGED for " + name + ": it sent\r\n" + check.keyType + " " +
                   check.fingerprint + "\r\nwhich is not the key recorded in\r\n" + check.file +
                   (check.line ? " line " + std::to_string(check.line) : std::string()) +
                   ".\r\nSomeone may be listening in: the call is not made. If the host's key "
                   "was\r\nreplaced on purpose, remove that line.\r\n";
          fail("");
          break;
        case HostKeyCheck::Verdict::error:
          fail("\r\nThe host key of " + name + " could not be checked.\r\n");
          break;
      }
      return true;
    }
    case Stage::askHostKey:
      return false;
    case Stage::login: {
      const SshLogin::Step next = login_->advance();
      loginAsks_ = next == SshLogin::Step::asking;
      text_ += login_->takeText();
      if (next == SshLogin::Step::done) {
        login_.reset();
        stage_ = Stage::channel;
        return true;
      }
      if (next == SshLogin::Step::failed) {
        fail("");
        return true;
      }
      return false;
    }
    case Stage::channel: {
      if (!channel_) channel_ = ssh_channel_new(session_);
      if (!channel_) {
        fail("\r\nThe remote refused a session.\r\n");
        return true;
      }
      const int rc = ssh_channel_open_session(channel_);
      if (rc == SSH_AGAIN) return false;
      if (rc != SSH_OK) {
        fail("\r\nThe remote refused a session.\r\n");
        return true;
      }
      stage_ = Stage::pty;
      return true;
    }
    case Stage::pty: {
      const int rc = ssh_channel_request_pty_size(channel_, settings_.terminalType.c_str(), 80, 24);
      if (rc == SSH_AGAIN) return false;
      // A server without pseudo-terminals still runs a shell; the text comes all the same.
      stage_ = Stage::shell;
      return true;
    }
    case Stage::shell: {
      const int rc = ssh_channel_request_shell(channel_);
      if (rc == SSH_AGAIN) return false;
      if (rc != SSH_OK) {
        fail("\r\nThe remote refused a shell.\r\n");
        return true;
      }
      stage_ = Stage::open;
      return true;
    }
    case Stage::open:
    case Stage::failed:
      return false;
  }
  return false;
}

std::string SshLine::takeText() {
  if (login_) text_ += login_->takeText();
  std::string out;
  out.swap(text_);
  return out;
}

bool SshLine::answerIsSecret() const {
  return stage_ == Stage::login && login_ && login_->answerIsSecret();
}

void SshLine::answer(SecretText& text) {
  if (stage_ == Stage::askHostKey) {
    const bool yes = text.size() == 1 && (text.c_str()[0] == 'Y' || text.c_str()[0] == 'y');
    text.clear();
    text_ += "\r\n";
    if (!yes) return fail("The host key was not accepted; the call is not made.\r\n");
    if (!recordHostKey(session_))
      text_ += "The key could not be recorded in " + userKnownHostsFile() + ".\r\n";
    login_ = std::make_unique<SshLogin>(session_, settings_.user + "@" + settings_.host);
    stage_ = Stage::login;
    status_ = Status::working;
    progress();
    return;
  }
  if (stage_ == Stage::login && login_) {
    login_->answer(text);
    progress();
  }
  text.clear();
}

short SshLine::events(bool wantData) const {
  // While the user is asked, libssh is left alone: what the server sent meanwhile (such as
  // its extensions after the key exchange) waits, and so does libssh's own wish to write,
  // so that the wait does not wake for them again and again.
  if (!session_ || stage_ == Stage::failed || status_ == Status::asking) return 0;
  short events = 0;
  // Set up, the remote's data is taken only when there is room for it; the channel's window
  // then holds the rest back at the remote.
  if (stage_ != Stage::open || wantData) events |= POLLIN;
  if (unsent() > 0 || (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING)) events |= POLLOUT;
  return events;
}

SshLine::Read SshLine::read(std::string& out, std::size_t limit) {
  if (stage_ != Stage::open || !channel_) return Read::closed;
  bool some = false;
  for (int stream = 0; stream < 2 && limit > 0; ++stream) {
    for (;;) {
      const std::size_t piece = std::min(limit, readPiece);
      const std::size_t before = out.size();
      out.resize(before + piece);
      const int n = ssh_channel_read_nonblocking(channel_, out.data() + before,
                                                 static_cast<uint32_t>(piece), stream);
      out.resize(before + (n > 0 ? static_cast<std::size_t>(n) : 0));
      if (n <= 0) break;
      some = true;
      limit -= static_cast<std::size_t>(n);
      if (limit == 0) break;
    }
  }
  if (some) return Read::some;
  if (ssh_channel_is_eof(channel_) || ssh_channel_is_closed(channel_) ||
      !ssh_is_connected(session_)) {
    hangUp();
    return Read::closed;
  }
  return Read::none;
}

bool SshLine::remoteGone() {
  if (!channel_ || stage_ != Stage::open) return true;
  // Handling what arrived (without taking the data) is what tells a close.
  ssh_channel_poll(channel_, 0);
  return ssh_channel_is_closed(channel_) || !ssh_is_connected(session_) ||
         (ssh_channel_is_eof(channel_) && ssh_channel_poll(channel_, 0) <= 0);
}

void SshLine::send(std::string_view bytes) {
  outbox_.append(bytes);
  flush();
}

void SshLine::flush() {
  if (!session_) return;
  if (channel_ && stage_ == Stage::open) {
    while (outboxStart_ < outbox_.size()) {
      const std::size_t piece = std::min<std::size_t>(outbox_.size() - outboxStart_, 32768);
      const int n = ssh_channel_write(channel_, outbox_.data() + outboxStart_,
                                      static_cast<uint32_t>(piece));
      if (n <= 0) break;
      outboxStart_ += static_cast<std::size_t>(n);
    }
    if (outboxStart_ == outbox_.size()) {
      outbox_.clear();
      outboxStart_ = 0;
    }
  }
  ssh_blocking_flush(session_, 0);
}

}  // namespace wren
