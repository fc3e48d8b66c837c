// Pieces the benchmark programs share: a scratch directory, keys typed from a list, and a
// listening socket on the loopback network.
#pragma once

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/program.h"
#include "platform/clock.h"
#include "platform/terminal/keyboard.h"

namespace wren::bench {

// A fresh directory that is the current directory while the object lives.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wren-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path path_, previous_;
};

// `bytes` of lines of varied length, as a board's text is, with the CR LF a remote sends.
inline std::string boardText(std::size_t bytes) {
  std::string t;
  unsigned seed = 7;
  while (t.size() < bytes) {
    seed = seed * 1103515245 + 12345;
    const std::size_t length = 20 + (seed >> 16) % 60;
    for (std::size_t i = 0; i < length; ++i) t += static_cast<char>('!' + (i * 7 + seed) % 90);
    t += "\r\n";
  }
  t.resize(bytes);
  return t;
}

// An area-code table of `lines` lines in the lookup's layout (state in columns 1 to 14, code in
// 15 to 17, cities from 26), ending in CR LF as tables copied from DOS do.
inline std::string bigAreaTableText(int lines) {
  std::string text;
  for (int k = 1; k <= lines; ++k) {
    char line[96];
    std::snprintf(line, sizeof line, "STATE%04d     %03d        City%05d, Lakeside, Hillcrest\r\n",
                  k % 70, 200 + k % 800, k);
    text += line;
  }
  return text;
}

// A socket listening on 127.0.0.1 at a free port, which is put in `port`.
inline int listenOnLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(fd, 4) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    throw std::runtime_error("cannot listen on the loopback network");
  port = ntohs(a.sin_port);
  return fd;
}

// Keys typed one after another; then the keyboard stays quiet.
class ListedKeys : public KeySource {
 public:
  void type(Key key) { keys_.push_back(key); }
  void type(const std::string& text) {
    for (char c : text) keys_.push_back(Key::character(static_cast<std::uint8_t>(c)));
  }
  bool fetch(Keyboard& keyboard, Clock&, double) override {
    if (keys_.empty()) return false;
    keyboard.type(keys_.front());
    keys_.pop_front();
    return true;
  }

 private:
  std::deque<Key> keys_;
};

// Opens a card file for a program as the main screen leaves it: counted, card 1 current.
inline void openCardFile(Program& program, const std::string& name) {
  program.cardFileName = name;
  program.cardFile.open(name);
  program.cardCount = program.cardFile.countCards();
  program.currentCard = 1;
  program.card = program.cardFile.readCard(1);
}

}  // namespace wren::bench
