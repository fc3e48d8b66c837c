// Host keys as OpenSSH keeps them: the user's ~/.ssh/known_hosts and the system's
// /etc/ssh/ssh_known_hosts, read and written through libssh so that both programs agree on
// every entry, hashed names and [host]:port included.
#pragma once

#include <libssh/libssh.h>

#include <string>

namespace wren {

// The user's home: $HOME when it is set, else the account's.
std::string homeDirectory();
// ~/.ssh of that home.
std::string sshDirectory();
std::string userKnownHostsFile();
// The account name of the person running the program.
std::string loginName();

struct HostKeyCheck {
  enum class Verdict { known, unknown, changed, error };
  Verdict verdict = Verdict::error;
  std::string keyType;      // as "ssh-ed25519"
  std::string fingerprint;  // "SHA256:" and the hash in base64, as ssh shows it
  // For a changed key: where the recorded one is (line 0 when it could not be found again).
  std::string file;
  int line = 0;
};

// Checks the key the server of a session whose key exchange is done presented; the host is
// named as known_hosts names it ("host", or "[host]:port" off port 22).
HostKeyCheck checkHostKey(ssh_session session, const std::string& hostAndPort);
// Records that key in the user's known_hosts, creating ~/.ssh as ssh would; false on failure.
bool recordHostKey(ssh_session session);

}  // namespace wren
