/*
 * Turns the key a server presented into a verdict, a fingerprint and, for a changed key, the file
 * and line to look at. checkHostKey() hashes the key first, then lets libssh compare it with the
 * recorded ones, and searches the files itself only to locate a conflicting entry. recordHostKey()
 * is the separate second step, for a key the user has accepted. The paths and the login name come
 * from the environment and the account database.
 */
#include "platform/line/ssh_known_hosts.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace wren {

namespace {

constexpr const char* systemKnownHostsFile = "/etc/ssh/ssh_known_hosts";

// The line of a file that records the host, one with a key of the server's type first, for the
// user to find and judge. Matched by libssh, so hashed names are found too.
int lineOf(const std::string& file, const std::string& host, int keyType) {
  std::ifstream in(file);
  std::string text;
  int anyType = 0;
  for (int number = 1; std::getline(in, text); ++number) {
    ssh_knownhosts_entry* entry = nullptr;
    if (ssh_known_hosts_parse_line(host.c_str(), text.c_str(), &entry) == SSH_OK && entry) {
      const bool sameType = entry->publickey && ssh_key_type(entry->publickey) == keyType;
      ssh_knownhosts_entry_free(entry);
      if (sameType) return number;
      if (!anyType) anyType = number;
    } else {
      ssh_knownhosts_entry_free(entry);
    }
  }
  return anyType;
}

struct KeyHash {
  std::string type, fingerprint;
  int keyType = 0;
};

// On failure the fingerprint stays empty, which checkHostKey() takes as an error. The key, the
// hash and its text are libssh allocations, each released here by its matching call.
KeyHash serverKeyHash(ssh_session session) {
  KeyHash out;
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(session, &key) != SSH_OK) return out;
  out.keyType = ssh_key_type(key);
  out.type = ssh_key_type_to_char(ssh_key_type(key)) ? ssh_key_type_to_char(ssh_key_type(key))
                                                      : "unknown";
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
    if (char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length)) {
      out.fingerprint = text;
      ssh_string_free_char(text);
    }
    ssh_clean_pubkey_hash(&hash);
  }
  ssh_key_free(key);
  return out;
}

}  // namespace

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Holds the strings that the entry points into, so the result must be copied out before it goes.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

std::string sshDirectory() { return homeDirectory() + "/.ssh"; }
std::string userKnownHostsFile() { return sshDirectory() + "/known_hosts"; }

// The account database comes before the environment here, the reverse of homeDirectory().
std::string loginName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name)
    return found->pw_name;
  const char* name = std::getenv("LOGNAME");
  return name && *name ? name : "root";
}

HostKeyCheck checkHostKey(ssh_session session, const std::string& hostAndPort) {
  HostKeyCheck check;
  const KeyHash hash = serverKeyHash(session);
  check.keyType = hash.type;
  check.fingerprint = hash.fingerprint;
  // The verdict is still its initial `error` here.
  if (hash.fingerprint.empty()) return check;
  switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
      check.verdict = HostKeyCheck::Verdict::known;
      break;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
      check.verdict = HostKeyCheck::Verdict::unknown;
      break;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER: {
      // A key of another type recorded for the host is as much a change as a different key:
      // ssh, too, asks first for the types it knows.
      check.verdict = HostKeyCheck::Verdict::changed;
      // Set before the search, so that a file is named even when no line is found and `line` stays
      // 0.
      check.file = userKnownHostsFile();
      for (const std::string& file : {userKnownHostsFile(), std::string(systemKnownHostsFile)})
        if (int line = lineOf(file, hostAndPort, hash.keyType)) {
          check.file = file;
          check.line = line;
          break;
        }
      break;
    }
    default:
      check.verdict = HostKeyCheck::Verdict::error;
      break;
  }
  return check;
}

bool recordHostKey(ssh_session session) {
  const std::string dir = sshDirectory();
  // A directory that already exists is fine; a missing parent is not created and makes this fail.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return ssh_session_update_known_hosts(session) == SSH_OK;
}

}  // namespace wren
