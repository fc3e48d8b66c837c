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

void BuiltInModem::write(std::string_view bytes, double now) {
  modem_.setProgramBehind(!received_.empty());
  modem_.fromProgram(bytes, now);
  service(now);
}

void BuiltInModem::takeRequests(double now) {
  if (modem_.takeHangUp()) {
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
    switch (target->protocol) {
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

void BuiltInModem::sendToRemote() {
  std::string data = modem_.takeToRemote();
  if (data.empty() || line_.status() != TcpLine::Status::connected) return;
  if (telnetMode_ == Telnet::on) {
    scratch_.clear();
    telnet_.encode(data, scratch_);
    line_.send(scratch_);
  } else {
    line_.send(data);
  }
}

void BuiltInModem::receive() {
  // A call answered but not yet announced keeps what the remote sends for after CONNECT.
  if (line_.status() != TcpLine::Status::connected || !modem_.carrier()) return;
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
  received_ += modem_.takeToProgram();
  modem_.setProgramBehind(!received_.empty());
  takeRequests(now);
}

void BuiltInModem::service(double now) {
  modem_.setProgramBehind(!received_.empty());
  modem_.tick(now);
  settle(now);
  reportOutcome(now);
  settle(now);
  sendToRemote();
  line_.flush();
  receive();
  settle(now);
}

double BuiltInModem::watch(std::vector<pollfd>& fds, double now) const {
  double due = modem_.nextDeadline();
  // The program read (or was sent) bytes since the modem last looked: a dial result held for
  // that read may be due now.
  if (modem_.programBehind() != !received_.empty()) due = now;
  if (line_.resolving()) due = std::min(due, now + 0.02);
  const bool wantData = modem_.passesRemoteData() && received_.size() < receiveLimit;
  short events = line_.events(wantData);
  // Escaped, only the remote ending the call matters.
  if (modem_.state() == HayesModem::State::onlineCommand && line_.fd() >= 0) events |= POLLRDHUP;
  if (events) fds.push_back(pollfd{line_.fd(), events, 0});
  return due;
}

}  // namespace wren
