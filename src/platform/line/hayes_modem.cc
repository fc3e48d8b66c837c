/*
 * Turns the bytes a program writes into AT commands, dial requests and remote data, and answers
 * with echo and result texts. Bytes enter through fromProgram, which sends each to the command
 * parser or the on-line path by state_. Output and requests pile up in members until the owner
 * takes them. The owner reports how a call went, but the result is held until tick finds it due,
 * so tick must be called again by the time nextDeadline gives.
 */
#include "platform/line/hayes_modem.h"

#include <algorithm>
#include <cstdio>

namespace wren {

namespace {

// Indexed by S number. The guard time S12 counts fiftieths of a second, so 50 is one second; S7,
// S13 and S14 count whole seconds.
constexpr std::array<int, HayesModem::registerCount> factoryRegisters = {
    0, 0, 43, 13, 10, 8, 2, 30, 2, 6, 14, 95, 50, 1, 1};

constexpr double infinity = std::numeric_limits<double>::infinity();

bool isA(char c) { return c == 'A' || c == 'a'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The numeric code of CONNECT at a speed, from the extended result set most modems share;
// a speed without its own code reports the plain CONNECT.
int connectCode(int speed) {
  struct Code {
    int speed, code;
  };
  static constexpr Code codes[] = {{1200, 5},   {2400, 10},  {4800, 11},  {9600, 12},
                                   {7200, 13},  {12000, 14}, {14400, 15}, {19200, 16},
                                   {38400, 17}, {57600, 18}, {115200, 19}};
  for (const Code& c : codes)
    if (c.speed == speed) return c.code;
  // A speed of 2400 gives 10 from the table; 300 is not in it and gives 1.
  return 1;
}

// Reads the decimal number at `i` (none: 0); false when it is over `limit`.
bool number(const std::string& line, std::size_t& i, int limit, int& value) {
  long v = 0;
  while (i < line.size() && isDigit(line[i])) {
    v = v * 10 + (line[i++] - '0');
    // Checked after every digit, so v stays small and a long run of digits cannot overflow it. On
    // failure value is left untouched.
    if (v > limit) return false;
  }
  value = static_cast<int>(v);
  return true;
}

}  // namespace

HayesModem::HayesModem() { reset(); }

// Leaves the call, the speed and the command text alone, so it can run in the middle of a line
// that execute is still reading.
void HayesModem::reset() {
  registers_ = factoryRegisters;
  echo_ = true;
  verbose_ = true;
  quiet_ = false;
  selectedRegister_ = 0;
}

void HayesModem::echo(char c) {
  if (echo_) toProgram_ += c;
}

void HayesModem::sendResult(Result result) {
  if (quiet_) return;
  const char cr = static_cast<char>(registers_[returnRegister]);
  const char lf = static_cast<char>(registers_[lineFeedRegister]);
  if (!verbose_) {
    // Indexed by Result, as is words below: both tables must keep the order of the enum.
    static constexpr int codes[] = {0, 1, 3, 4, 7};
    int code = codes[static_cast<int>(result)];
    if (result == Result::connect) code = connectCode(speed_);
    toProgram_ += std::to_string(code);
    toProgram_ += cr;
    return;
  }
  static constexpr const char* words[] = {"OK", "CONNECT", "NO CARRIER", "ERROR", "BUSY"};
  std::string word = words[static_cast<int>(result)];
  if (result == Result::connect) word += " " + std::to_string(speed_);
  toProgram_ += cr;
  toProgram_ += lf;
  toProgram_ += word;
  toProgram_ += cr;
  toProgram_ += lf;
}

void HayesModem::fromProgram(std::string_view bytes, double now) {
  // Time acts first: an escape whose guard time has just run out must reach command state before
  // these bytes are read, or they would go to the remote.
  tick(now);
  std::size_t i = 0;
  while (i < bytes.size()) {
    switch (state_) {
      case State::online:
        // Takes all that is left, since on-line bytes cannot change the state; only tick ends the
        // on-line state for an escape.
        onlineBytes(bytes.substr(i), now);
        return;
      case State::dialling:
        // A real modem gives up the call at any key, and the key itself is gone.
        ++i;
        endCall();
        sendResult(Result::noCarrier);
        break;
      case State::command:
      case State::onlineCommand:
        commandByte(bytes[i++], now);
        break;
    }
  }
}

void HayesModem::commandByte(char c, double now) {
  // Echoed before it is acted on, so the carriage return comes ahead of the result, and the line
  // holding E0 is itself still echoed.
  echo(c);
  if (!inLine_) {
    if (isA(previous_) && (c == 'T' || c == 't')) {
      inLine_ = true;
      line_.clear();
      overLong_ = false;
      previous_ = 0;
    } else if (isA(previous_) && c == '/') {
      previous_ = 0;
      // Runs at once, with no carriage return awaited. Before any line has been run lastLine_ is
      // empty, which simply answers OK.
      execute(lastLine_, now);
    } else {
      previous_ = c;
    }
    return;
  }
  if (c == static_cast<char>(registers_[returnRegister])) {
    inLine_ = false;
    if (overLong_) {
      sendResult(Result::error);
      return;
    }
    // Saved before it runs, so A/ repeats a line that ended in ERROR too.
    lastLine_ = line_;
    execute(line_, now);
  } else if (c == static_cast<char>(registers_[backspaceRegister])) {
    if (!line_.empty()) {
      line_.pop_back();
    } else {
      // Rubbed out the T: the A before it still stands.
      inLine_ = false;
      previous_ = 'A';
    }
  } else if (line_.size() >= maxCommandLine) {
    // The extra bytes are dropped and the flag holds until the next AT, so a cut-off line is
    // answered ERROR and never run in part.
    overLong_ = true;
  } else {
    line_ += c;
  }
}

// Runs commands from left to right and stops at the first bad one; those before it stay in effect.
// With "E0Q5" the echo goes off, then Q5 exceeds its limit of 1 and gives ERROR. One OK answers
// the whole line, while D and O end the line with their own outcome.
void HayesModem::execute(const std::string& line, double now) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char command = upper(line[i++]);
    int value = 0;
    switch (command) {
      case ' ':
        break;
      case 'D':
        dial(std::string_view(line).substr(i), now);
        return;
      case 'Z':
        if (!number(line, i, 255, value)) return sendResult(Result::error);
        endCall();
        reset();
        break;
      case 'E':
      case 'V':
      case 'Q':
        // A missing number reads as 0, so a bare E turns echo off just as E0 does.
        if (!number(line, i, 1, value)) return sendResult(Result::error);
        (command == 'E' ? echo_ : command == 'V' ? verbose_ : quiet_) = value == 1;
        break;
      case 'H':
        if (!number(line, i, 1, value)) return sendResult(Result::error);
        if (value == 0) endCall();
        break;
      case 'O':
        if (!number(line, i, 1, value)) return sendResult(Result::error);
        if (state_ != State::onlineCommand) return sendResult(Result::noCarrier);
        state_ = State::online;
        escapes_ = 0;
        // Counts as data just sent, so an escape right after O must again follow a full guard
        // silence.
        lastData_ = now;
        return sendResult(Result::connect);
      case 'X':
      case 'L':
      case 'M':
      case 'I':
        // Accepted so that common setup strings pass, but the value has no effect.
        if (!number(line, i, 255, value)) return sendResult(Result::error);
        break;
      case '&': {
        const char which = i < line.size() ? upper(line[i++]) : 0;
        if (which != 'F' && which != 'C' && which != 'D') return sendResult(Result::error);
        if (!number(line, i, 255, value)) return sendResult(Result::error);
        // Unlike Z, this restores the settings without ending an escaped call.
        if (which == 'F') reset();
        break;
      }
      case 'S':
        if (i >= line.size() || !isDigit(line[i])) return sendResult(Result::error);
        if (!number(line, i, registerCount - 1, value)) return sendResult(Result::error);
        // The choice outlasts the line. "S7=45" selects register 7 here, then '=' stores 45 in it;
        // a later "AT?" would answer 045.
        selectedRegister_ = value;
        break;
      case '=':
        if (!number(line, i, 255, value)) return sendResult(Result::error);
        registers_[static_cast<std::size_t>(selectedRegister_)] = value;
        break;
      case '?': {
        char text[8];
        std::snprintf(text, sizeof text, "%03d", registers_[static_cast<std::size_t>(selectedRegister_)]);
        const char cr = static_cast<char>(registers_[returnRegister]);
        const char lf = static_cast<char>(registers_[lineFeedRegister]);
        if (verbose_) toProgram_ += std::string{cr, lf};
        toProgram_ += text;
        toProgram_ += std::string{cr, lf};
        break;
      }
      default:
        return sendResult(Result::error);
    }
  }
  sendResult(Result::ok);
}

void HayesModem::dial(std::string_view rest, double now) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  bool pulse = false;
  if (!rest.empty() && (upper(rest.front()) == 'T' || upper(rest.front()) == 'P')) {
    pulse = upper(rest.front()) == 'P';
    rest.remove_prefix(1);
  }
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  const bool voice = !rest.empty() && rest.back() == ';';
  if (voice) rest.remove_suffix(1);
  // Tested before endCall, so a D with no number gives ERROR and leaves an escaped call up.
  if (rest.empty()) return sendResult(Result::error);
  // Dialling from an escaped call ends that call first, as there is one line.
  endCall();
  if (voice) return sendResult(Result::ok);
  state_ = State::dialling;
  dialStart_ = now;
  answerWaitFrom_ = now;
  dialDelay_ = registers_[pulse ? pulseDelayRegister : toneDelayRegister];
  outcome_ = Outcome::pending;
  // Copies the text, because rest only views the command line. A hang-up set by endCall may stand
  // beside this request, and the owner must carry that out first.
  dialRequest_ = DialRequest{std::string(rest), pulse};
}

// Finds the escape while passing everything on, the escape bytes included. With a one-second
// guard, data at 10.0 and "+++" at 11.2 count up to 3, and tick escapes at 12.2 if nothing more
// comes. A fourth byte of any kind sets the count back to 0.
void HayesModem::onlineBytes(std::string_view bytes, double now) {
  toRemote_.append(bytes);
  const double guard = registers_[guardRegister] / 50.0;
  const int escapeChar = registers_[escapeRegister];
  for (char c : bytes) {
    // A register value above 127 turns the escape off.
    const bool escapeByte = escapeChar <= 127 && static_cast<unsigned char>(c) == escapeChar;
    if (escapeByte && escapes_ == 0 && now - lastData_ >= guard) {
      escapes_ = 1;
      lastEscape_ = now;
    } else if (escapeByte && escapes_ > 0 && escapes_ < 3 && now - lastEscape_ < guard) {
      ++escapes_;
      lastEscape_ = now;
    } else {
      escapes_ = 0;
    }
    lastData_ = now;
  }
}

void HayesModem::endCall() {
  // Asks for a hang-up only when a call is up or being placed. Dropping dialRequest_ as well keeps
  // a dial the owner has not yet taken from being placed.
  if (state_ != State::command) hangUp_ = true;
  state_ = State::command;
  escapes_ = 0;
  dialRequest_.reset();
}

void HayesModem::settle(Outcome outcome, double now) {
  // Only the first outcome of a dial counts; a report that comes after the user gave the call up
  // is ignored.
  if (state_ != State::dialling || outcome_ != Outcome::pending) return;
  outcome_ = outcome;
  outcomeAt_ = now;
  tick(now);
}

void HayesModem::callAnswered(double now) { settle(Outcome::answered, now); }
void HayesModem::callRefused(double now) { settle(Outcome::refused, now); }
void HayesModem::callFailed(double now) { settle(Outcome::failed, now); }

void HayesModem::callProgressing(double now) {
  if (state_ == State::dialling && outcome_ == Outcome::pending) answerWaitFrom_ = now;
}

void HayesModem::callDropped() {
  if (state_ == State::dialling) {
    // The answer was still being held back, so the program now hears NO CARRIER instead of a
    // CONNECT to a dead call.
    if (outcome_ == Outcome::answered) outcome_ = Outcome::failed;
    return;
  }
  if (!carrier()) return;
  state_ = State::command;
  escapes_ = 0;
  sendResult(Result::noCarrier);
}

// Must mirror the conditions in tick: a time too late here would let the owner sleep past a
// result.
double HayesModem::nextDeadline() const {
  if (state_ == State::online && escapes_ == 3)
    return lastEscape_ + registers_[guardRegister] / 50.0;
  if (state_ != State::dialling) return infinity;
  if (outcome_ == Outcome::pending)
    return answerWaitFrom_ + registers_[answerWaitRegister];
  return resultDue();
}

// A dial at 100 with a one-second delay, answered at 100.2, is due at 101. While the program has
// unread text it waits on, at the latest until the S7 time, here 130.
double HayesModem::resultDue() const {
  const double due = std::max(outcomeAt_, dialStart_ + dialDelay_);
  const bool unread = programBehind_ || !toProgram_.empty();
  return unread ? std::max(due, answerWaitFrom_ + registers_[answerWaitRegister]) : due;
}

void HayesModem::tick(double now) {
  if (state_ == State::online && escapes_ == 3 &&
      now - lastEscape_ >= registers_[guardRegister] / 50.0) {
    state_ = State::onlineCommand;
    escapes_ = 0;
    inLine_ = false;
    previous_ = 0;
    sendResult(Result::ok);
    return;
  }
  if (state_ != State::dialling) return;
  if (outcome_ == Outcome::pending && now - answerWaitFrom_ >= registers_[answerWaitRegister]) {
    // Nobody answered in time: the attempt still under way is given up.
    hangUp_ = true;
    outcome_ = Outcome::failed;
    // Falls through to the checks below, so NO CARRIER goes out in this same call unless the dial
    // delay is longer than the S7 wait.
    outcomeAt_ = now;
  }
  if (outcome_ == Outcome::pending || now < resultDue()) return;
  switch (outcome_) {
    case Outcome::answered:
      state_ = State::online;
      escapes_ = 0;
      // The guard silence counts from CONNECT, so an escape sent at once is plain data.
      lastData_ = now;
      sendResult(Result::connect);
      break;
    case Outcome::refused:
      state_ = State::command;
      hangUp_ = true;
      sendResult(Result::busy);
      break;
    default:
      state_ = State::command;
      hangUp_ = true;
      sendResult(Result::noCarrier);
      break;
  }
}

std::string HayesModem::takeToProgram() {
  std::string out;
  out.swap(toProgram_);
  return out;
}

std::string HayesModem::takeToRemote() {
  std::string out;
  out.swap(toRemote_);
  return out;
}

std::optional<DialRequest> HayesModem::takeDialRequest() {
  std::optional<DialRequest> out;
  out.swap(dialRequest_);
  return out;
}

// Several hang-ups before a take count as one. Take this before takeDialRequest, or a redial's new
// call would be the one ended.
bool HayesModem::takeHangUp() {
  bool out = hangUp_;
  hangUp_ = false;
  return out;
}

}  // namespace wren
