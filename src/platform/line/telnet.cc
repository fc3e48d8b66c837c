#include "platform/line/telnet.h"

#include <cstdint>
#include <cstring>

namespace wren {

namespace {

// The offset of the first IAC in `s` from `from`, or of the first carriage return as well when
// `returnsToo`; s.size() when there is none. A file transfer passes megabytes through here, so
// the search looks at eight bytes at a time rather than one.
std::size_t findSpecial(std::string_view s, std::size_t from, bool returnsToo) {
  const char* const begin = s.data();
  const char* p = begin + from;
  const char* const end = begin + s.size();
  if (!returnsToo) {
    const void* hit = std::memchr(p, telnet::iac, static_cast<std::size_t>(end - p));
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - begin) : s.size();
  }
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t iacs = ~word;
    const std::uint64_t returns = word ^ (ones * '\r');
    // A byte of zero in either marks a hit; the test may flag a byte after a real hit, never
    // miss one, so a flagged word is looked at byte by byte.
    if (((iacs - ones) & ~iacs & highs) | ((returns - ones) & ~returns & highs)) break;
  }
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) == telnet::iac || *p == '\r') break;
  return static_cast<std::size_t>(p - begin);
}

// We send binary and without go-ahead and tell our terminal's type and size; the remote may
// send binary and without go-ahead and echo for us.
bool weWill(unsigned char option) {
  return option == telnet::binary || option == telnet::suppressGoAhead ||
         option == telnet::terminalType || option == telnet::windowSize;
}
bool theyMay(unsigned char option) {
  return option == telnet::binary || option == telnet::suppressGoAhead || option == telnet::echo;
}

void put(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(telnet::iac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

void putWindowSize(std::string& out) {
  out += static_cast<char>(telnet::iac);
  out += static_cast<char>(telnet::sb);
  out += static_cast<char>(telnet::windowSize);
  out += std::string("\0\x50\0\x18", 4);  // 80 columns, 24 rows
  out += static_cast<char>(telnet::iac);
  out += static_cast<char>(telnet::se);
}

}  // namespace

void TelnetCodec::answerSub(std::string& replies) {
  if (subKept_ < 2 || subOption_ != telnet::terminalType || subFirst_ != telnet::send ||
      !inForce(local_[telnet::terminalType]) || typesTold_ >= typeAnswers)
    return;
  ++typesTold_;
  replies += static_cast<char>(telnet::iac);
  replies += static_cast<char>(telnet::sb);
  replies += static_cast<char>(telnet::terminalType);
  replies += static_cast<char>(telnet::is);
  replies += terminalType_;
  replies += static_cast<char>(telnet::iac);
  replies += static_cast<char>(telnet::se);
}

namespace {

using State = TelnetCodec::State;

// RFC 1143, section 7, for one side of an option: `enable` is the remote's DO (for our side)
// or WILL (for its side), `agree` whether we accept it on; `yes` and `no` are the verbs that
// turn that side on and off (WILL/WONT for ours, DO/DONT for the remote's). Returns the verb
// to answer with, or 0 for none.
unsigned char negotiate(TelnetCodec::Side& side, bool enable, bool agree, unsigned char yes,
                        unsigned char no) {
  if (enable) {
    switch (side.state) {
      case State::no:
        if (!agree) return no;
        side.state = State::yes;
        return yes;
      case State::yes: return 0;
      // "DONT answered by DO": the remote is wrong, and is not argued with.
      case State::wantNo:
        side.state = side.opposite ? State::yes : State::no;
        side.opposite = false;
        return 0;
      case State::wantYes:
        if (!side.opposite) {
          side.state = State::yes;
          return 0;
        }
        side.state = State::wantNo;
        side.opposite = false;
        return no;
    }
    return 0;
  }
  switch (side.state) {
    case State::no: return 0;
    case State::yes: side.state = State::no; return no;
    case State::wantNo:
      if (!side.opposite) {
        side.state = State::no;
        return 0;
      }
      side.state = State::wantYes;
      side.opposite = false;
      return yes;
    case State::wantYes:
      side.state = State::no;
      side.opposite = false;
      return 0;
  }
  return 0;
}

}  // namespace

void TelnetCodec::answer(unsigned char verb, unsigned char option, std::string& replies) {
  const bool ours = verb == telnet::do_ || verb == telnet::dont;
  const bool enable = verb == telnet::do_ || verb == telnet::will;
  unsigned char reply = 0;
  if (ours)
    reply = negotiate(local_[option], enable, weWill(option), telnet::will, telnet::wont);
  else
    reply = negotiate(remote_[option], enable, theyMay(option), telnet::do_, telnet::dont);
  if (reply == 0) return;
  put(replies, reply, option);
  // The size goes with the agreement; it never changes.
  if (reply == telnet::will && option == telnet::windowSize) putWindowSize(replies);
}

std::string TelnetCodec::offer(unsigned char verb, unsigned char option) {
  Side& side = (verb == telnet::will ? local_ : remote_)[option];
  std::string out;
  switch (side.state) {
    case State::no:
      side.state = State::wantYes;
      put(out, verb, option);
      break;
    case State::wantNo:
      side.opposite = true;
      break;
    case State::yes:
    case State::wantYes:
      side.opposite = false;
      break;
  }
  return out;
}

void TelnetCodec::subByte(unsigned char c, bool keep) {
  if (keep && subKept_ == 0) subOption_ = c;
  if (keep && subKept_ == 1) subFirst_ = c;
  if (keep && subKept_ < 2) ++subKept_;
  // Past the bound the subnegotiation is given up, and the next byte is data again.
  if (++subBytes_ > subBound) step_ = Step::data;
}

void TelnetCodec::decode(std::string_view received, std::string& data, std::string& replies) {
  std::size_t i = 0;
  while (i < received.size()) {
    if (step_ == Step::data) {
      // Runs of plain data go over in one piece.
      std::size_t start = i;
      i = findSpecial(received, i, !receivesBinary());
      data.append(received.substr(start, i - start));
      if (i == received.size()) return;
    }
    const auto c = static_cast<unsigned char>(received[i++]);
    switch (step_) {
      case Step::data:
        if (c == telnet::iac) {
          step_ = Step::command;
        } else {
          data += '\r';
          step_ = Step::afterReturn;
        }
        break;
      case Step::afterReturn:
        // Outside binary, a return is sent as CR NUL or CR LF; the NUL is no data.
        step_ = Step::data;
        if (c == telnet::iac)
          step_ = Step::command;
        else if (c == '\r')
          data += '\r', step_ = Step::afterReturn;
        else if (c != 0)
          data += static_cast<char>(c);
        break;
      case Step::command:
        if (c == telnet::iac) {
          data += static_cast<char>(telnet::iac);
          step_ = Step::data;
        } else if (c >= telnet::will) {
          verb_ = c;
          step_ = Step::option;
        } else if (c == telnet::sb) {
          step_ = Step::sub;
          subBytes_ = 0;
          subKept_ = 0;
        } else {
          // Go-ahead, no-operation and the rest: nothing to keep.
          step_ = Step::data;
        }
        break;
      case Step::option:
        answer(verb_, c, replies);
        step_ = Step::data;
        break;
      case Step::sub:
        if (c == telnet::iac) {
          step_ = Step::subCommand;
          break;
        }
        subByte(c, true);
        break;
      case Step::subCommand:
        if (c == telnet::se) {
          answerSub(replies);
          step_ = Step::data;
        } else {
          // IAC IAC is a data byte of the subnegotiation; IAC and anything else is passed
          // over, though it counts towards the bound.
          step_ = Step::sub;
          subByte(c, c == telnet::iac);
        }
        break;
    }
  }
}

void TelnetCodec::encode(std::string_view data, std::string& out) const {
  const bool binary = sendsBinary();
  std::size_t start = 0;
  for (std::size_t i = findSpecial(data, 0, !binary); i < data.size();
       i = findSpecial(data, start, !binary)) {
    out.append(data.substr(start, i + 1 - start));
    out += data[i] == '\r' ? '\0' : static_cast<char>(telnet::iac);
    start = i + 1;
  }
  out.append(data.substr(start));
}

}  // namespace wren
