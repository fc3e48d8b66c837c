// The telnet side of a network call: commands taken out of what the remote sends and answered,
// data bytes escaped on the way out, so that every byte value passes both ways unchanged.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace wren {

namespace telnet {
inline constexpr unsigned char iac = 255, dont = 254, do_ = 253, wont = 252, will = 251, sb = 250,
                               se = 240;
inline constexpr unsigned char binary = 0, echo = 1, suppressGoAhead = 3, terminalType = 24,
                               windowSize = 31;
inline constexpr unsigned char is = 0, send = 1;
}  // namespace telnet

class TelnetCodec {
 public:
  // Takes the remote's bytes: appends the data to `data` and the answers to its option
  // requests to `replies` (to be sent as they are). A command cut between two reads is
  // finished by the next.
  void decode(std::string_view received, std::string& data, std::string& replies);
  // Appends data for the remote with its IAC bytes doubled (and, where the line is not
  // binary, a carriage return followed by NUL as the network virtual terminal wants).
  void encode(std::string_view data, std::string& out) const;

  // Asks for an option ourselves: WILL (we would) or DO (please do). It counts as agreed from
  // here on, so the remote's consent is not answered again; returns the bytes to send.
  std::string offer(unsigned char verb, unsigned char option);

  // The name sent when the remote asks for the terminal type; the window is always 80 x 24,
  // the terminal area.
  void setTerminalType(std::string name) { terminalType_ = std::move(name); }

  // Whether the options are in force: ours to send binary, the remote's to send binary.
  bool sendsBinary() const { return local_[telnet::binary]; }
  bool receivesBinary() const { return remote_[telnet::binary]; }
  bool remoteEchoes() const { return remote_[telnet::echo]; }

 private:
  enum class Step { data, command, option, sub, subCommand, afterReturn };
  void answer(unsigned char verb, unsigned char option, std::string& replies);
  void answerSub(std::string& replies) const;

  Step step_ = Step::data;
  unsigned char verb_ = 0;
  // The option and first byte of a subnegotiation, all of it that is ever answered; the rest
  // is passed over, so a long one takes no room.
  int subBytes_ = 0;
  unsigned char subOption_ = 0;
  unsigned char subFirst_ = 0;
  std::string terminalType_ = "DUMB";
  // Options in force on our side (WILL) and on the remote's (DO), by option number.
  std::array<bool, 256> local_{};
  std::array<bool, 256> remote_{};
};

}  // namespace wren
