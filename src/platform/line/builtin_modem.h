// The modem inside the program: the Hayes command side, the phone book, and a TCP call with
// telnet handled inside, or a secure shell over it, put together behind the serial port. Everything it receives waits in
// its buffer until the program reads it; past the buffer's size it stops reading and TCP holds
// the rest back at the remote.
#pragma once

#include <poll.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/hayes_modem.h"
#include "platform/line/phone_book.h"
#include "platform/line/secret_text.h"
#include "platform/line/ssh_line.h"
#include "platform/line/tcp_line.h"
#include "platform/line/telnet.h"

namespace wren {

class BuiltInModem {
 public:
  // How much received data waits for the program before the modem stops taking more.
  static constexpr std::size_t receiveLimit = 256 * 1024;
  // How much unsent data a write may leave queued before it has to wait for the line.
  static constexpr std::size_t sendLimit = 256 * 1024;

  void setSpeed(int bitsPerSecond) { modem_.setSpeed(bitsPerSecond); }
  // The terminal in front reads ANSI: telnet then names it "ANSI" to the remote, else "DUMB".
  void setAnsiTerminal(bool on);
  // The phone book entry of the call placed last says "ansi".
  bool callAsksForAnsi() const { return callAnsi_; }
  // Bytes the program writes: commands, or data while on line.
  void write(std::string_view bytes, double now);
  // Moves bytes between the call and the buffers, advances a call being placed and lets the
  // modem's timers act; never blocks.
  void service(double now);
  // The descriptors to wait on now, appended; returns the time service() is next due even if
  // nothing arrives (infinity: none).
  double watch(std::vector<pollfd>& fds, double now) const;

  // While a call is being placed, it may have to ask the user something (a secure shell's
  // unknown host key, a password). Its words then reach the program as received bytes, never
  // mixed with the modem's: whether those waiting now are such words (to show, not to search
  // for a result), and whether the bytes written now answer it. An answer ends with a
  // carriage return (the host-key question takes one key); Esc gives the call up. A secret
  // answer is not echoed.
  bool callTextWaiting() const { return callTextWaiting_ && !received_.empty(); }
  bool callAwaitsAnswer() const;

  std::string& received() { return received_; }
  bool carrier() const { return modem_.carrier(); }
  // Data queued for the remote that the socket has not taken yet.
  std::size_t unsent() const { return line_.unsent() + (ssh_ ? ssh_->unsent() : 0); }
  int socket() const { return line_.fd(); }

  const HayesModem& modem() const { return modem_; }

 private:
  enum class Telnet { undecided, on, off };
  // Takes what the modem said to the program and carries out what it asked for.
  void settle(double now);
  void takeRequests(double now);
  void reportOutcome(double now);
  void sendToRemote();
  void receive();
  void tellTerminalType();
  bool programBehind() const;
  void noteProgramBehind();
  void endSsh();
  void advanceSsh(double now);
  void answerCall(std::string_view bytes, double now);
  void receiveSsh();

  HayesModem modem_;
  TcpLine line_;
  TelnetCodec telnet_;
  Telnet telnetMode_ = Telnet::off;
  bool outcomeReported_ = true;
  bool ansiTerminal_ = false;
  bool callAnsi_ = false;
  std::string received_;
  std::string scratch_;
  // The secure shell of an SSH call, from the TCP connection's answer on.
  std::unique_ptr<SshLine> ssh_;
  std::optional<SshCallSettings> sshCall_;
  // What the call being placed says to the user, and the modem's own words held back while
  // that is being read.
  std::string callText_;
  std::string heldModemText_;
  bool callTextWaiting_ = false;
  SecretText answer_;
};

}  // namespace wren
