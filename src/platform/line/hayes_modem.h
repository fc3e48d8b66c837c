// The command side of the built-in modem: a Hayes-compatible state machine fed the bytes the
// program writes and the outcomes of the line, giving back what a modem would send. It knows
// nothing of sockets or clocks; its owner passes the time in, carries out its requests (dial,
// hang up, bytes for the remote) and tells it how calls went.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace wren {

// A call the modem wants placed: the dial string as typed after D (and after T or P).
// A dial string ending in ";" is none: that is a voice call, dialled for the user to talk,
// which the modem answers OK, staying in command mode with no call placed on the line.
struct DialRequest {
  std::string dialString;
  bool pulse = false;
};

class HayesModem {
 public:
  enum class State {
    command,        // no call: AT command lines
    dialling,       // a call is being placed; any byte from the program aborts it
    online,         // bytes pass to the remote
    onlineCommand,  // escaped with +++: AT commands while the call is kept
  };

  // Registers S0 to S12 as modems know them, S13 and S14 our own: the seconds at least
  // between a tone or pulse dial and its result, as a real call takes some time to dial.
  static constexpr int registerCount = 15;
  static constexpr int escapeRegister = 2, returnRegister = 3, lineFeedRegister = 4,
                       backspaceRegister = 5, answerWaitRegister = 7, guardRegister = 12,
                       toneDelayRegister = 13, pulseDelayRegister = 14;
  static constexpr std::size_t maxCommandLine = 255;

  HayesModem();

  // The speed CONNECT names: the port's, as a modem reports the rate it talks to the computer.
  void setSpeed(int bitsPerSecond) { speed_ = bitsPerSecond; }

  // Bytes the program wrote at time `now` (seconds, any origin, never going back).
  void fromProgram(std::string_view bytes, double now);
  // Lets time act: the guard time after an escape, a dial result falling due, no answer.
  void tick(double now);
  // When tick() next has something to do; infinity when nothing waits on time.
  double nextDeadline() const;

  // How the call the modem asked for went; a result reaches the program no sooner than a real
  // call's would.
  void callAnswered(double now);
  void callRefused(double now);  // BUSY
  void callFailed(double now);   // NO CARRIER: no such host, unreachable, nothing answering
  // The remote ended a call that was up.
  void callDropped();
  // The call being placed is still answering (a login under way, or the user being asked
  // something): the S7 wait for an answer starts again from now.
  void callProgressing(double now);

  // Whether the program has yet to read something the modem sent it. A dial result waits
  // until it has (S7 seconds at most): programs written for modems take the echo of the dial
  // command in one read and look for the result in a later one.
  void setProgramBehind(bool behind) { programBehind_ = behind; }
  bool programBehind() const { return programBehind_; }

  // What the modem sends the program, and data for the remote; each taken once.
  std::string takeToProgram();
  std::string takeToRemote();
  // A call to place, taken once; the owner answers with callAnswered/Refused/Failed.
  std::optional<DialRequest> takeDialRequest();
  // Whether the call (placed or placing) is to be ended, taken once.
  bool takeHangUp();

  State state() const { return state_; }
  // Carrier Detect: on exactly while a call is connected, escaped or not.
  bool carrier() const { return state_ == State::online || state_ == State::onlineCommand; }
  // Bytes from the remote go to the program only on line; escaped, they wait with the remote.
  bool passesRemoteData() const { return state_ == State::online; }
  int sRegister(int n) const { return registers_[static_cast<std::size_t>(n)]; }

 private:
  enum class Result { ok, connect, noCarrier, error, busy };
  enum class Outcome { pending, answered, refused, failed };

  void reset();
  void commandByte(char c, double now);
  void onlineBytes(std::string_view bytes, double now);
  void execute(const std::string& line, double now);
  void sendResult(Result result);
  void echo(char c);
  void endCall();
  void dial(std::string_view rest, double now);
  void settle(Outcome outcome, double now);
  double resultDue() const;

  State state_ = State::command;
  std::array<int, registerCount> registers_{};
  bool echo_ = true;
  bool verbose_ = true;
  bool quiet_ = false;
  int speed_ = 1200;
  int selectedRegister_ = 0;

  // Command-line assembly: the byte before, whether an AT line is being gathered, its text
  // after "AT", whether it ran over the limit, and the last line run (for A/).
  char previous_ = 0;
  bool inLine_ = false;
  std::string line_;
  bool overLong_ = false;
  std::string lastLine_;

  // The call being placed.
  double dialStart_ = 0;
  double dialDelay_ = 0;
  // Where the S7 wait for an answer counts from: the dial, or the call's last sign of life.
  double answerWaitFrom_ = 0;
  Outcome outcome_ = Outcome::pending;
  double outcomeAt_ = 0;
  bool programBehind_ = false;

  // The escape: when the program last sent data, how many escape bytes followed the guard
  // silence, and when the last of them came.
  static constexpr double never = -std::numeric_limits<double>::infinity();
  double lastData_ = never;
  int escapes_ = 0;
  double lastEscape_ = 0;

  std::string toProgram_;
  std::string toRemote_;
  std::optional<DialRequest> dialRequest_;
  bool hangUp_ = false;
};

}  // namespace wren
