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

void TelnetCodec::answerSub(std::string& replies) const {
  if (subBytes_ < 2 || subOption_ != telnet::terminalType || subFirst_ != telnet::send ||
      !local_[telnet::terminalType])
    return;
  replies += static_cast<char>(telnet::iac);
  replies += static_cast<char>(telnet::sb);
  replies += static_cast<char>(telnet::terminalType);
  replies += static_cast<char>(telnet::is);
  replies += terminalType_;
  replies += static_cast<char>(telnet::iac);
  replies += static_cast<char>(telnet::se);
}

// Answers only what changes an option's state, so two sides that both answer never loop.
void TelnetCodec::answer(unsigned char verb, unsigned char option, std::string& replies) {
  switch (verb) {
    case telnet::do_:
      if (weWill(option)) {
        if (!local_[option]) {
          put(replies, telnet::will, option);
          // The size goes with the agreement; it never changes.
          if (option == telnet::windowSize) putWindowSize(replies);
        }
        local_[option] = true;
      } else {
        put(replies, telnet::wont, option);
      }
      break;
    case telnet::dont:
      if (local_[option]) put(replies, telnet::wont, option);
      local_[option] = false;
      break;
    case telnet::will:
      if (theyMay(option)) {
        if (!remote_[option]) put(replies, telnet::do_, option);
        remote_[option] = true;
      } else {
        put(replies, telnet::dont, option);
      }
      break;
    case telnet::wont:
      if (remote_[option]) put(replies, telnet::dont, option);
      remote_[option] = false;
      break;
  }
}

std::string TelnetCodec::offer(unsigned char verb, unsigned char option) {
  (verb == telnet::will ? local_ : remote_)[option] = true;
  std::string out;
  put(out, verb, option);
  return out;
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
        if (subBytes_ == 0) subOption_ = c;
        if (subBytes_ == 1) subFirst_ = c;
        if (subBytes_ < 2) ++subBytes_;
        break;
      case Step::subCommand:
        if (c == telnet::se) {
          answerSub(replies);
          step_ = Step::data;
        } else {
          // IAC IAC is a data byte of the subnegotiation.
          step_ = Step::sub;
          if (c == telnet::iac && subBytes_ < 2) {
            if (subBytes_ == 0) subOption_ = c;
            if (subBytes_ == 1) subFirst_ = c;
            ++subBytes_;
          }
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
