// A pty standing in for the modem on COM1 or COM2: the test reads what the program sent and
// writes what the modem answers.
#pragma once

#include <termios.h>

#include <map>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"

namespace wren {
class SerialLine;
}

namespace wren::test {

// Opens COM1 at `bitsPerSecond` with the framing the program uses: no parity, 8 data bits,
// 1 stop bit and five seconds for Clear To Send.
void openCom1(SerialLine& port, int bitsPerSecond = 1200);

// Sets (or, with nullptr, unsets) an environment variable while the object lives, then puts
// back what was there.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string previous_;
};

// The modem's side of a pty; WRENFOLD_COMn names the other side while the object lives. The
// peer keeps that side open too, so the line (and its settings) outlives the program's closing
// and reopening of the port, as a modem stays powered.
class ModemPeer {
 public:
  explicit ModemPeer(int port = 1);
  virtual ~ModemPeer();
  ModemPeer(const ModemPeer&) = delete;
  ModemPeer& operator=(const ModemPeer&) = delete;

  const std::string& devicePath() const { return path_; }
  // What the program sent and nobody read yet: waits up to `timeoutSeconds` (real time) until at
  // least `count` bytes are there, and returns all that came, perhaps fewer after the time-out.
  std::string read(std::size_t count = 0, double timeoutSeconds = 2.0);
  // Writes bytes as the modem sends them; the program's next look at the port finds them.
  void send(const std::string& bytes);
  // Sends bytes and returns once they wait on the program's side of the line, for a program
  // that looks at the port only when the test lets it.
  void deliver(const std::string& bytes);
  // Everything the program sent and nobody read yet, once it has all crossed the pty: a
  // marker written on the program's side after it comes back last, so no wait is guessed.
  // For a program that is not running meanwhile.
  std::string readAllSent();
  // Closes the modem's side: the program's port loses carrier. Bytes the program has not read
  // yet are lost with the line, so read the replies before hanging up.
  void hangUp();
  bool connected() const { return master_ >= 0; }
  // The line settings the program's port made.
  ::termios lineSettings() const;

 private:
  // Declared in this order: the path comes from opening the pty, the variable names the path.
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  ScopedEnv env_;
};

// A Hayes modem reduced to what the program's dialogue needs: each command line (ended by a
// carriage return) that starts with "AT" is answered "OK", or with the result set for its
// beginning; a result starting with "CONNECT" puts the modem on line, after which bytes are
// only recorded. Results come in the verbose form, CR LF, the word, CR LF.
class ScriptedModem : public ModemPeer {
 public:
  using ModemPeer::ModemPeer;

  // Answers commands beginning with `prefix` (letter case ignored, the longest prefix wins).
  void reply(const std::string& prefix, const std::string& result);
  // Echoes the command bytes as they come; the result then follows at the next answer(), apart
  // from the echo, as it does from a modem that takes a moment to act.
  void setEcho(bool on) { echo_ = on; }
  // Echoes the command bytes and sends the result in the same write, as a modem that answers
  // at once does.
  void setEchoWithResult(bool on) {
    echo_ = on;
    sameWrite_ = on;
  }
  // Takes what the program sent and answers each complete command line.
  void answer();
  // As answer(), with everything the program sent so far (readAllSent).
  void answerAll();
  // A remote that stops reading: answer() leaves what the program sends in the line, which
  // fills until the program's side takes no more.
  void setDeaf(bool on) { deaf_ = on; }

  const std::vector<std::string>& commands() const { return commands_; }
  // Every byte the program sent, commands and data.
  const std::string& received() const { return received_; }
  bool online() const { return online_; }

 private:
  std::string resultFor(const std::string& command) const;
  void handle(const std::string& arrived);

  std::map<std::string, std::string> replies_;
  bool echo_ = false;
  bool deaf_ = false;
  bool sameWrite_ = false;
  bool online_ = false;
  std::string line_;
  std::string queued_;
  std::string received_;
  std::vector<std::string> commands_;
};

// Keys from another source, with the modem answering before each fetch: whenever the program
// looks for a key it also finds the modem's answer to what it sent before.
class AnsweringKeys : public KeySource {
 public:
  AnsweringKeys(ScriptedModem& modem, KeySource& keys) : modem_(modem), keys_(keys) {}
  bool fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) override;

 private:
  ScriptedModem& modem_;
  KeySource& keys_;
};

}  // namespace wren::test
