// The program's side of a call through the built-in modem on COM1, in a temporary directory of
// its own for the phone book, with real time: results come without the echo and without the
// dial delay, unless a test asks for them.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_line.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren::test {

class ModemCall {
 public:
  ModemCall();

  // What the port received up to the end of `marker`, waiting in the kernel meanwhile; what
  // came after it is kept for the next look. Everything that came, at the time-out.
  std::string receiveUntil(const std::string& marker, double timeoutSeconds = 30);
  // Writes a command line and reads up to its result.
  std::string command(const std::string& line, const std::string& until = "\r\nOK\r\n");
  // Lets the line be quiet for a while, taking what comes meanwhile.
  std::string quiet(double seconds);
  void writePhoneBook(const std::string& text);

  TempDir dir;
  ScopedEnv builtIn{"WRENFOLD_COM1", nullptr};
  ScopedEnv book{"WRENFOLD_PHONEBOOK", nullptr};

 private:
  // The built-in modem's port, seen as the program sees it: as a serial line.
  std::unique_ptr<SerialLine> port_;

 public:
  SerialLine& port;

 private:
  std::string leftover_;
};

}  // namespace wren::test
