// A scripted call: a card with terminal settings, the scripted modem on COM1, and a script of
// keys, idle time and things the remote side does, taken in order.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "support/deadline.h"
#include "support/modem_peer.h"
#include "support/recording_board.h"
#include "support/session.h"

namespace wren::test {

class CallScript : public KeySource {
 public:
  explicit CallScript(ScriptedModem& modem) : modem_(modem) {}
  CallScript& key(Key k);
  CallScript& text(const std::string& typed);
  CallScript& idle(double seconds);
  // Something the remote side or the test does when the program next looks for a key.
  CallScript& then(std::function<void()> action);
  // The remote side sends bytes, and they are on the program's side of the line before the
  // script goes on.
  CallScript& remote(const std::string& bytes);
  // The program runs on, its simulated clock held, until `done` holds: for what comes over a
  // real socket, which a busy machine delivers late in real time and so at no set simulated
  // time. A test failure (naming `what`) if it never does within 30 seconds.
  CallScript& until(std::function<bool()> done, std::string what);
  bool fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) override;

 private:
  struct Until {
    std::function<bool()> done;
    std::string what;
    std::optional<SteadyClock::time_point> deadline;
  };

  ScriptedModem& modem_;
  std::deque<std::variant<Key, double, std::function<void()>, Until>> items_;
};

inline constexpr const char* demoNote = "Baud=2400 Parity=N,8,1 Duplex=F Pro=Z";

struct CallSession : Session {
  explicit CallSession(const std::string& note = demoNote, const std::string& phone = "5551234");
  // Opens the terminal from the card and runs it until it ends or the script runs out.
  void run();
  // Everything the program sent to the modem, commands and data.
  std::string sent();
  // A note with the duplex letter replaced.
  static std::string noteWithDuplex(char duplex);

  ScriptedModem modem;
  CallScript calls{modem};
  bool ended = false;
};

// A call session whose COM1 is the built-in modem, its phone book leading to a recording board.
struct BoardCall {
  BoardCall();

  CallSession s;
  ScopedEnv builtIn{"WRENFOLD_COM1", nullptr};
  ScopedEnv book{"WRENFOLD_PHONEBOOK", nullptr};
  RecordingBoard board;
};

}  // namespace wren::test
