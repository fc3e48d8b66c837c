#include "platform/line/builtin_modem.h"

#include <algorithm>

namespace wren {

namespace {

// A telnet server opens with option negotiation; an IAC and a negotiation verb among the
// first bytes tell it from a raw line whose data merely holds 255.
bool looksLikeTelnet(std::string_view first) {
  first = first.substr(0, 64);
  for (std::size_t i = 0; i + 1 < first.size(); ++i)
    if (static_cast<unsigned char>(first[i]) == telnet::iac &&
        static_cast<unsigned char>(first[i + 1]) >= telnet::will &&
        static_cast<unsigned char>(first[i + 1]) <= telnet::dont)
      return true;
  return false;
}

}  // namespace

void BuiltInModem::setAnsiTerminal(bool on) {
  ansiTerminal_ = on;
  tellTerminalType();
}

void BuiltInModem::tellTerminalType() {
  telnet_.setTerminalType(ansiTerminal_ || callAnsi_ ? "ANSI" : "DUMB");
}

bool BuiltInModem::programBehind() const {
  return !received_.empty() || !callText_.empty() || !heldModemText_.empty();
}

void BuiltInModem::noteProgramBehind() { modem_.setProgramBehind(programBehind()); }

bool BuiltInModem::callAwaitsAnswer() const {
  return ssh_ && ssh_->status() == SshLine::Status::asking &&
         modem_.state() == HayesModem::State::dialling;
}

void BuiltInModem::write(std::string_view bytes, double now) {
  if (callAwaitsAnswer()) {
    answerCall(bytes, now);
  } else {
    noteProgramBehind();
    modem_.fromProgram(bytes, now);
  }
  service(now);
}

// Typed bytes while the call asks: gathered up to the carriage return, erasable with
// backspace, echoed unless secret. What follows an answer goes to the modem as before.
void BuiltInModem::answerCall(std::string_view bytes, double now) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!callAwaitsAnswer()) {
      noteProgramBehind();
      modem_.fromProgram(bytes.substr(i), now);
      return;
    }
    const char c = bytes[i];
    const unsigned char u = static_cast<unsigned char>(c);
    const bool secret = ssh_->answerIsSecret();
    if (u == 27) {
      // Given up, as any byte during a dial gives a call up.
      answer_.clear();
      modem_.fromProgram(bytes.substr(i, 1), now);
      continue;
    }
    if (ssh_->answerIsOneKey()) {
      if (u >= 32 && u < 127) callText_ += c;
      answer_.push(c);
    } else if (c == '\r') {
    } else if (u == 8 || u == 127) {
      if (!answer_.empty() && !secret) callText_ += "\b \b";
      answer_.pop();
      continue;
    } else {
      if (u >= 32 && u != 127) {
        answer_.push(c);
        if (!secret) callText_ += c;
      }
      continue;
    }
    ssh_->answer(answer_);
    answer_.clear();
    modem_.callProgressing(now);
    callText_ += ssh_->takeText();
  }
}

void BuiltInModem::endSsh() {
  ssh_.reset();
  sshCall_.reset();
  answer_.clear();
  callText_.clear();
}

void BuiltInModem::takeRequests(double now) {
  if (modem_.takeHangUp()) {
    endSsh();
    line_.hangUp();
    outcomeReported_ = true;
  }
  if (auto request = modem_.takeDialRequest()) {
    std::optional<DialTarget> target = dialTarget(request->dialString, readPhoneBook());
    if (!target) {
      // A voice number: it rings, and nobody with a modem answers.
      modem_.callFailed(now);
      return;
    }
    telnet_ = TelnetCodec();
    // The entry's word holds from the dial on: a telnet server asks for the type at once.
    callAnsi_ = target->ansi;
    tellTerminalType();
    endSsh();
    switch (target->protocol) {
      case LineProtocol::ssh:
        telnetMode_ = Telnet::off;
        sshCall_ = SshCallSettings{target->host, target->port, target->user,
                                   ansiTerminal_ || callAnsi_ ? "ansi" : "dumb"};
        break;
      case LineProtocol::raw:
        telnetMode_ = Telnet::off;
        break;
      case LineProtocol::telnet:
        telnetMode_ = Telnet::on;
        break;
      case LineProtocol::automatic:
        telnetMode_ = target->port == 23 ? Telnet::on : Telnet::undecided;
        break;
    }
    outcomeReported_ = false;
    line_.dial(target->host, target->port);
  }
}

void BuiltInModem::reportOutcome(double now) {
  if (outcomeReported_) return;
  line_.progress();
  switch (line_.status()) {
    case TcpLine::Status::connected:
      if (sshCall_) return advanceSsh(now);
      modem_.callAnswered(now);
      break;
    case TcpLine::Status::refused:
      modem_.callRefused(now);
      break;
    case TcpLine::Status::failed:
      modem_.callFailed(now);
      break;
    default:
      return;
  }
  outcomeReported_ = true;
}

// The TCP call is answered; the secure shell on it is set up before the modem says CONNECT.
void BuiltInModem::advanceSsh(double now) {
  if (!ssh_) {
    ssh_ = std::make_unique<SshLine>();
    ssh_->start(line_.fd(), *sshCall_);
    modem_.callProgressing(now);
  } else if (ssh_->progress() || ssh_->status() == SshLine::Status::asking) {
    // The remote is answering, or the user is the one to answer: no time-out meanwhile.
    modem_.callProgressing(now);
  }
  callText_ += ssh_->takeText();
  // The result waits for the call's last words to be read.
  noteProgramBehind();
  switch (ssh_->status()) {
    case SshLine::Status::open:
      modem_.callAnswered(now);
      outcomeReported_ = true;
      break;
    case SshLine::Status::failed:
      modem_.callFailed(now);
      outcomeReported_ = true;
      break;
    default:
      break;
  }
}

void BuiltInModem::sendToRemote() {
  std::string data = modem_.takeToRemote();
  if (data.empty() || line_.status() != TcpLine::Status::connected) return;
  if (ssh_) {
    if (ssh_->status() == SshLine::Status::open) ssh_->send(data);
    return;
  }
  if (telnetMode_ == Telnet::on) {
    scratch_.clear();
    telnet_.encode(data, scratch_);
    line_.send(scratch_);
  } else {
    line_.send(data);
  }
}

void BuiltInModem::receiveSsh() {
  if (!modem_.passesRemoteData()) {
    if (ssh_->remoteGone()) {
      endSsh();
      line_.hangUp();
      modem_.callDropped();
    }
    return;
  }
  while (received_.size() < receiveLimit) {
    const std::size_t before = received_.size();
    const SshLine::Read got = ssh_->read(received_, receiveLimit - received_.size());
    if (got == SshLine::Read::closed) {
      endSsh();
      line_.hangUp();
      modem_.callDropped();
      return;
    }
    if (got == SshLine::Read::none || received_.size() == before) return;
  }
}

void BuiltInModem::receive() {
  // A call answered but not yet announced keeps what the remote sends for after CONNECT.
  if (line_.status() != TcpLine::Status::connected || !modem_.carrier()) return;
  if (ssh_) return receiveSsh();
  if (!modem_.passesRemoteData()) {
    // Escaped to commands: the remote's data waits with it, but a call it ends is seen.
    if (line_.remoteGone()) {
      line_.hangUp();
      modem_.callDropped();
    }
    return;
  }
  while (received_.size() < receiveLimit) {
    const std::size_t room = receiveLimit - received_.size();
    TcpLine::Read got;
    // A read that brought less than there was room for emptied the socket: asking again
    // would only hear that nothing is left.
    bool emptied;
    if (telnetMode_ == Telnet::off) {
      const std::size_t before = received_.size();
      got = line_.read(received_, room);
      emptied = received_.size() - before < room;
    } else {
      scratch_.clear();
      got = line_.read(scratch_, room);
      emptied = scratch_.size() < room;
      if (telnetMode_ == Telnet::undecided && !scratch_.empty())
        telnetMode_ = looksLikeTelnet(scratch_) ? Telnet::on : Telnet::off;
      if (telnetMode_ == Telnet::off) {
        received_ += scratch_;
      } else {
        std::string replies;
        telnet_.decode(scratch_, received_, replies);
        if (!replies.empty()) line_.send(replies);
      }
    }
    if (got == TcpLine::Read::closed) {
      modem_.callDropped();
      break;
    }
    if (got == TcpLine::Read::none || emptied) break;
  }
}

void BuiltInModem::settle(double now) {
  // The call's words and the modem's never share a read: each waits for the other's to be
  // taken, the modem's (the dial's echo) first.
  heldModemText_ += modem_.takeToProgram();
  if (received_.empty()) callTextWaiting_ = false;
  if (!callTextWaiting_ && !heldModemText_.empty()) {
    received_ += heldModemText_;
    heldModemText_.clear();
  }
  if (received_.empty() && !callText_.empty()) {
    received_.swap(callText_);
    callText_.clear();
    callTextWaiting_ = true;
  }
  noteProgramBehind();
  takeRequests(now);
}

void BuiltInModem::service(double now) {
  noteProgramBehind();
  modem_.tick(now);
  settle(now);
  reportOutcome(now);
  settle(now);
  sendToRemote();
  line_.flush();
  if (ssh_) ssh_->flush();
  receive();
  settle(now);
}

double BuiltInModem::watch(std::vector<pollfd>& fds, double now) const {
  double due = modem_.nextDeadline();
  // The program read (or was sent) bytes since the modem last looked: a dial result held for
  // that read may be due now.
  if (modem_.programBehind() != programBehind()) due = now;
  if (line_.resolving()) due = std::min(due, now + 0.02);
  const bool wantData = modem_.passesRemoteData() && received_.size() < receiveLimit;
  short events = ssh_ ? ssh_->events(wantData) : line_.events(wantData);
  // Escaped, only the remote ending the call matters.
  if (modem_.state() == HayesModem::State::onlineCommand && line_.fd() >= 0) events |= POLLRDHUP;
  if (events) fds.push_back(pollfd{line_.fd(), events, 0});
  return due;
}

}  // namespace wren
