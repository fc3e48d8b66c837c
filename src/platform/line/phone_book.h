// The built-in modem's phone book: numbers that reach systems on the network. A text file,
// WRENDIAL.TXT in the current directory or the file WRENFOLD_PHONEBOOK names, one entry a line:
//
//     555-0190   bbs.example.org:2323   raw     # a comment
//
// a number, blanks, host[:port] (port 23 when omitted), and optionally "raw" (plain TCP even
// on port 23) or "telnet" (telnet from the first byte on any port) or "ssh" (a secure shell,
// [user@]host[:port], port 22 when omitted), and "ansi" (the system sends ANSI control
// sequences: the terminal reads them so for calls to it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

enum class LineProtocol {
  automatic,  // telnet on port 23, or when the remote's first bytes carry a telnet command
  raw,
  telnet,
  ssh,
};

struct DialTarget {
  std::string host;
  int port = 23;
  LineProtocol protocol = LineProtocol::automatic;
  bool ansi = false;
  // For ssh: the account on the remote; empty for the login name of the person running us.
  std::string user;
};

struct PhoneBookEntry {
  std::string digits;  // the number's digits alone
  DialTarget target;
};

// The entries of a phone book's text; lines that are not entries are passed over.
std::vector<PhoneBookEntry> parsePhoneBook(std::string_view text);

// The phone book file the modem reads: WRENFOLD_PHONEBOOK, else WRENDIAL.TXT.
std::string phoneBookFileName();
// The entries of that file; a missing or unreadable file is an empty book.
std::vector<PhoneBookEntry> readPhoneBook();

// "host", "host:port", "[v6 address]" or "[v6 address]:port" as a target on the network; none
// when the text is no host name or address. A host name holds a letter, so a telephone
// number with dots is never taken for a (shortened) numeric address.
std::optional<DialTarget> parseHostAndPort(std::string_view text);

// "[user@]host[:port]" as a secure-shell target, port 22 when omitted; none when the text is
// no such address or the user name holds anything but letters, digits and ._-
std::optional<DialTarget> parseSshAddress(std::string_view text);

// Where a dial string leads: "ssh://[user@]host[:port]" a secure shell, else the phone book
// entry whose number has the same digits (other characters of both do not count), else the
// host the string names, else nowhere (a plain voice number). The string is only ever looked up, never handed on as a command or path.
std::optional<DialTarget> dialTarget(std::string_view dialString,
                                     const std::vector<PhoneBookEntry>& book);

}  // namespace wren
