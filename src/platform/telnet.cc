#include "platform/telnet.h"

namespace wren {

namespace {

// We send binary and without go-ahead; the remote may do both and echo for us.
bool weWill(unsigned char option) {
  return option == telnet::binary || option == telnet::suppressGoAhead;
}
bool theyMay(unsigned char option) {
  return option == telnet::binary || option == telnet::suppressGoAhead || option == telnet::echo;
}

void put(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(telnet::iac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

// Answers only what changes an option's state, so two sides that both answer never loop.
void TelnetCodec::answer(unsigned char verb, unsigned char option, std::string& replies) {
  switch (verb) {
    case telnet::do_:
      if (weWill(option)) {
        if (!local_[option]) put(replies, telnet::will, option);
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
      while (i < received.size() && static_cast<unsigned char>(received[i]) != telnet::iac &&
             (receivesBinary() || received[i] != '\r'))
        ++i;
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
        // Subnegotiation of options we never agreed to: skipped to its end.
        if (c == telnet::iac) step_ = Step::subCommand;
        break;
      case Step::subCommand:
        step_ = c == telnet::se ? Step::data : Step::sub;
        break;
    }
  }
}

void TelnetCodec::encode(std::string_view data, std::string& out) const {
  const bool binary = sendsBinary();
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == telnet::iac) {
      out.append(data.substr(start, i + 1 - start));
      out += static_cast<char>(telnet::iac);
      start = i + 1;
    } else if (c == '\r' && !binary) {
      out.append(data.substr(start, i + 1 - start));
      out += '\0';
      start = i + 1;
    }
  }
  out.append(data.substr(start));
}

}  // namespace wren
