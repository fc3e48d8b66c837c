/*
 * Turns phone book text and dial strings into network targets by looking at their syntax alone; no
 * name is resolved and no connection opened. readPhoneBook finds the file, bounds its size and
 * gives the text to parsePhoneBook, which cuts each line into words and hands the host word to
 * parseHostAndPort or parseSshAddress. dialTarget searches such a book and falls back on the same
 * two parsers. Book numbers and dialled ones both pass through digitsOf, so they compare equal
 * however they are punctuated. Text that does not parse yields nullopt or a skipped line, not an
 * exception.
 */
#include "platform/line/phone_book.h"

#include <cstdlib>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/files.h"

namespace wren {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string digitsOf(std::string_view text) {
  std::string out;
  for (char c : text)
    if (isDigit(c)) out += c;
  return out;
}

// The words are views into the line, so they hold only while its text lives. Runs of blanks give
// no empty words.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Four decimal parts of 0 to 255: the only numeric form of an IPv4 address taken, since the
// resolver would read shorter forms ("1.5551234") as addresses too.
bool isDottedQuad(std::string_view s) {
  int parts = 0;
  std::size_t i = 0;
  // Running on at i == s.size() lets a trailing dot show up as an empty part, so "1.2.3." is
  // refused.
  while (i <= s.size()) {
    std::size_t start = i;
    // At most three digits are read, so value stays under 1000. In "1.5551234" the second part
    // reads as 555 and is refused.
    int value = 0;
    while (i < s.size() && isDigit(s[i]) && i - start < 3) value = value * 10 + (s[i++] - '0');
    if (i == start || value > 255) return false;
    ++parts;
    if (i == s.size()) break;
    if (s[i] != '.') return false;
    ++i;
  }
  return parts == 4;
}

bool isHostName(std::string_view s) {
  if (s.empty() || s.size() > 253) return false;
  bool letter = false;
  std::size_t label = 0;
  for (char c : s) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
      continue;
    }
    if (!isLetter(c) && !isDigit(c) && c != '-') return false;
    if (c == '-' && label == 0) return false;
    letter |= isLetter(c);
    if (++label > 63) return false;
  }
  return label > 0 && letter && s.back() != '-';
}

// A filter on length and characters, not a parse of the groups. The colon is required, so a dotted
// quad in brackets is refused.
bool isV6Address(std::string_view s) {
  if (s.size() < 2 || s.size() > 45) return false;
  for (char c : s)
    if (!isHex(c) && c != ':' && c != '.') return false;
  return s.find(':') != std::string_view::npos;
}

}  // namespace

std::optional<DialTarget> parseHostAndPort(std::string_view text) {
  DialTarget target;
  std::string_view host = text, port;
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (port.empty()) return std::nullopt;
    }
    if (!isV6Address(host)) return std::nullopt;
  } else {
    // An IPv6 address needs its brackets: "fe80::1" splits at the first colon into "fe80" and
    // ":1", and the port's digit check refuses it.
    std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    if (!isHostName(host) && !isDottedQuad(host)) return std::nullopt;
  }
  // An empty port here means none was given, since a colon with nothing after it was refused
  // above; the target then keeps its default.
  if (!port.empty()) {
    // Five digits keep value at 99999 or less, so it cannot overflow before the range check.
    if (port.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : port) {
      if (!isDigit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    target.port = value;
  }
  target.host = std::string(host);
  return target;
}

std::optional<DialTarget> parseSshAddress(std::string_view text) {
  std::string_view user;
  // Splitting at the last @ leaves an earlier one in the user name, where the character check
  // refuses it.
  if (std::size_t at = text.rfind('@'); at != std::string_view::npos) {
    user = text.substr(0, at);
    text = text.substr(at + 1);
    // The name goes to the remote alone, but nothing that could be read as an option or a
    // second address is taken.
    if (user.empty() || user.size() > 64 || user.front() == '-') return std::nullopt;
    for (char c : user)
      if (!isLetter(c) && !isDigit(c) && c != '.' && c != '_' && c != '-') return std::nullopt;
  }
  std::optional<DialTarget> target = parseHostAndPort(text);
  if (!target) return std::nullopt;
  // The parsed port cannot tell an omitted one from a given 23, so the text is looked at again:
  // "host:23" keeps 23, while "host" and "[::1]" get 22. The text is not empty here, because
  // parseHostAndPort refuses that.
  const bool portGiven = text.back() != ']' && text.find(':') != std::string_view::npos &&
                         (text.front() != '[' || text.find("]:") != std::string_view::npos);
  if (!portGiven) target->port = 22;
  target->protocol = LineProtocol::ssh;
  target->user = std::string(user);
  return target;
}

std::vector<PhoneBookEntry> parsePhoneBook(std::string_view text) {
  std::vector<PhoneBookEntry> book;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = line.substr(0, line.find('#'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The number may hold blanks itself, so the entry is read from its end: the optional
    // words (a protocol, "ansi"), the host, and the number before them.
    std::vector<std::string_view> w = words(line);
    LineProtocol protocol = LineProtocol::automatic;
    bool ansi = false, protocolSaid = false;
    // Each kind of word is taken once, so a repeated one ends the loop and is read as the host.
    // "(555) 0190 bbs.example.org raw" loses "raw", then the host, and leaves two words that join
    // as "5550190".
    while (!w.empty()) {
      const std::string how = lowerAscii(std::string(w.back()));
      if ((how == "raw" || how == "telnet" || how == "ssh") && !protocolSaid) {
        protocol = how == "raw"      ? LineProtocol::raw
                   : how == "telnet" ? LineProtocol::telnet
                                     : LineProtocol::ssh;
        protocolSaid = true;
      } else if (how == "ansi" && !ansi) {
        ansi = true;
      } else {
        break;
      }
      w.pop_back();
    }
    if (w.size() < 2) continue;
    std::optional<DialTarget> target = protocol == LineProtocol::ssh
                                           ? parseSshAddress(w.back())
                                           : parseHostAndPort(w.back());
    w.pop_back();
    PhoneBookEntry entry;
    bool numberOnly = true;
    for (std::string_view part : w) {
      for (char c : part) numberOnly &= isDigit(c) || std::string_view("()-+.,*#/").find(c) !=
                                                          std::string_view::npos;
      entry.digits += digitsOf(part);
    }
    // A stray character in any number word drops the whole line, so a sentence that ends in a host
    // name is not taken for an entry.
    if (!numberOnly || entry.digits.empty() || !target) continue;
    entry.target = *target;
    entry.target.protocol = protocol;
    entry.target.ansi = ansi;
    book.push_back(std::move(entry));
  }
  return book;
}

std::string phoneBookFileName() {
  const char* named = std::getenv("WRENFOLD_PHONEBOOK");
  return named && *named ? named : "WRENDIAL.TXT";
}

std::vector<PhoneBookEntry> readPhoneBook() {
  // A phone book is a few lines; anything far larger is no phone book.
  constexpr std::int64_t largest = 1 << 20;
  try {
    const std::string name = phoneBookFileName();
    // The length is checked before the read, so an oversized file is never loaded.
    if (fileLength(name) > largest) return {};
    return parsePhoneBook(readWholeFile(name));
  } catch (const PlatformError&) {
    return {};
  }
}

std::optional<DialTarget> dialTarget(std::string_view dialString,
                                     const std::vector<PhoneBookEntry>& book) {
  // A string with this prefix is settled here: if its address does not parse, neither the book nor
  // the plain host form is tried.
  if (dialString.size() > 6 && lowerAscii(std::string(dialString.substr(0, 6))) == "ssh://")
    return parseSshAddress(dialString.substr(6));
  const std::string digits = digitsOf(dialString);
  // Without digits the book is skipped. Otherwise the first entry in file order wins, even over a
  // host name that holds the same digits: "bbs2.example.org" matches an entry numbered 2.
  if (!digits.empty())
    for (const PhoneBookEntry& entry : book)
      if (entry.digits == digits) return entry.target;
  return parseHostAndPort(dialString);
}

}  // namespace wren
