// Lending the serial line to an outside program during a call: the program gets a
// pseudo-terminal that stands for the port, and its bytes are relayed to and from the line
// until the program ends. The call stays up throughout.
#pragma once

#include <sys/types.h>

#include <exception>
#include <string>

namespace wren {

class SerialLine;

// The environment variable that names the lent line to the outside program.
inline constexpr const char* lentLineVariable = "WRENFOLD_LINE";

// A descriptor that becomes readable when the child ends (to wait on with the rest), or -1
// where the kernel has none.
int childExitDescriptor(pid_t child);

class LentLine {
 public:
  // Opens the pseudo-terminal; a failure of the host raises PlatformError.
  explicit LentLine(SerialLine& port);
  ~LentLine();
  LentLine(const LentLine&) = delete;
  LentLine& operator=(const LentLine&) = delete;

  // The path the outside program opens.
  const std::string& name() const { return name_; }

  // Relays bytes both ways until `child` ends (one child for each lent line), and returns its wait status. What the remote
  // sent that the child did not read goes back to the port, so the terminal shows it. When
  // the carrier drops the child's line is hung up, so the program fails at once rather than
  // waiting out its time-outs. A failure of the port stops the relay; the child is still
  // waited for, and the failure is kept for rethrowFailure().
  int relayUntilExit(pid_t child);

  // The wait status of the last relayed child (0 before any).
  int status() const { return status_; }
  // Raises the port failure that stopped the last relay, if one did.
  void rethrowFailure();

 private:
  void hangUpChild();
  void drainChildOutput();

  SerialLine& port_;
  int master_ = -1;
  // Kept open by us as well, so the line stays up between the child's opening and closing it
  // and what the child left unread can be taken back.
  int slave_ = -1;
  std::string name_;
  int status_ = 0;
  std::exception_ptr failure_;
};

}  // namespace wren
