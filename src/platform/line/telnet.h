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

// Options are negotiated by the rules of RFC 1143 (the "Q method"): a request that changes
// nothing is not answered, nor is an answer to our own request, so two sides never talk each
// other into a loop, and no command the remote sends draws more than one answer.
class TelnetCodec {
 public:
  // A subnegotiation longer than this is no subnegotiation: it is dropped and what follows
  // is data again, so an IAC SB without its SE cannot swallow the rest of the call.
  static constexpr std::size_t subBound = 4096;
  // The terminal type is told this many times a call at most; a remote asking again and
  // again (to cycle through types, we have only one) is not answered past it.
  static constexpr int typeAnswers = 3;

  // Takes the remote's bytes: appends the data to `data` and the answers to its option
  // requests to `replies` (to be sent as they are). A command cut between two reads is
  // finished by the next.
  void decode(std::string_view received, std::string& data, std::string& replies);
  // Appends data for the remote with its IAC bytes doubled (and, where the line is not
  // binary, a carriage return followed by NUL as the network virtual terminal wants).
  void encode(std::string_view data, std::string& out) const;

  // Asks for an option ourselves: WILL (we would) or DO (please do). It counts as in force
  // from here on unless the remote refuses, and its consent is not answered; returns the bytes
  // to send (none when it is in force or asked for already).
  std::string offer(unsigned char verb, unsigned char option);

  // The name sent when the remote asks for the terminal type; the window is always 80 x 24,
  // the terminal area.
  void setTerminalType(std::string name) { terminalType_ = std::move(name); }

  // Whether the options are in force: ours to send binary, the remote's to send binary.
  bool sendsBinary() const { return inForce(local_[telnet::binary]); }
  bool receivesBinary() const { return inForce(remote_[telnet::binary]); }
  bool remoteEchoes() const { return inForce(remote_[telnet::echo]); }

  // RFC 1143's state of one side of an option: off, on, or asked to become so and waiting
  // for the answer, with the queue bit (the opposite wanted once the answer comes).
  enum class State : unsigned char { no, yes, wantNo, wantYes };
  struct Side {
    State state = State::no;
    bool opposite = false;
  };

 private:
  enum class Step { data, command, option, sub, subCommand, afterReturn };
  static bool inForce(Side side) { return side.state == State::yes || side.state == State::wantYes; }
  void answer(unsigned char verb, unsigned char option, std::string& replies);
  void answerSub(std::string& replies);
  void subByte(unsigned char c, bool keep);

  Step step_ = Step::data;
  unsigned char verb_ = 0;
  // The length of the subnegotiation so far, and its option and first byte, all of it that
  // is ever answered; the rest is passed over, so a long one takes no room.
  std::size_t subBytes_ = 0;
  int subKept_ = 0;
  unsigned char subOption_ = 0;
  unsigned char subFirst_ = 0;
  int typesTold_ = 0;
  std::string terminalType_ = "DUMB";
  // Our side of each option (WILL) and the remote's (DO), by option number.
  std::array<Side, 256> local_{};
  std::array<Side, 256> remote_{};
};

}  // namespace wren
