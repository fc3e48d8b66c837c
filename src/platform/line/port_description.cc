/*
 * Turns a port description's text into a PortDescription, and a PortDescription into termios
 * settings. The parser cuts the text at the colon and then at the commas, fills up to four
 * positional fields in order, and takes options after that; a mistake ends in an exception, so no
 * half-filled description gets out. The settings step changes a termios the caller supplies and
 * leaves applying it to the caller. Both steps look speeds up in one table, so a speed the parser
 * accepts has a code for the host line.
 */
#include "platform/line/port_description.h"

#include <termios.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"

namespace wren {

namespace {

struct Speed {
  int bitsPerSecond;
  speed_t code;
};

// The speeds a host line runs, from the slowest teletype to the fastest common UART rate.
constexpr Speed speeds[] = {
    {75, B75},       {110, B110},     {134, B134},     {150, B150},    {200, B200},
    {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},  {2400, B2400},
    {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600},
    {115200, B115200},
};

// Only an exact match counts: 1200 finds its row, 1201 gives null. The pointer leads into the
// constant table, so it stays valid and nobody frees it.
const Speed* findSpeed(int bitsPerSecond) {
  for (const Speed& s : speeds)
    if (s.bitsPerSecond == bitsPerSecond) return &s;
  return nullptr;
}

[[noreturn]] void badDescription(const std::string& text, const char* why) {
  throw PlatformError(err::badFileNameOrNumber, "port description \"" + text + "\": " + why);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A whole field of decimal digits as a number no larger than `limit`; false otherwise.
bool wholeNumber(std::string_view s, long limit, long& value) {
  // The digit test comes before from_chars, which would take a leading minus sign. Empty text
  // needs its own test, because all_of is true for an empty range.
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A number too big for a long comes back as an error code rather than wrapped. After a false
  // result `value` may still have been written, so callers must not use it.
  return ec == std::errc() && end == s.data() + s.size() && value <= limit;
}

// Empty fields are kept because position carries meaning: "1200,,8" gives "1200", "" and "8".
// Empty text gives one empty field. The views point into the caller's characters, which must
// outlive them.
std::vector<std::string_view> fields(std::string_view s) {
  std::vector<std::string_view> out;
  for (;;) {
    std::size_t comma = s.find(',');
    out.push_back(trimmed(s.substr(0, comma)));
    if (comma == std::string_view::npos) return out;
    s.remove_prefix(comma + 1);
  }
}

// The option names the old driver knew, whether or not this port acts on them.
bool isOptionName(std::string_view name) {
  static constexpr std::string_view names[] = {"CS", "CD", "DS", "OP", "RB",
                                               "TB", "RS", "BIN", "ASC", "LF", "PE"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Splits "CS5000" into its name and number text; false when the field is no option.
bool splitOption(std::string_view field, std::string_view& name, std::string_view& number) {
  std::size_t letters = 0;
  while (letters < field.size() && field[letters] >= 'A' && field[letters] <= 'Z') ++letters;
  name = field.substr(0, letters);
  number = field.substr(letters);
  return isOptionName(name);
}

}  // namespace

bool isLineSpeed(int bitsPerSecond) { return findSpeed(bitsPerSecond) != nullptr; }

PortDescription parsePortDescription(const std::string& text) {
  std::string_view rest = text;
  // Without a colon the position is npos, so substr takes the whole text as the device: "COM1"
  // alone is valid and keeps every default.
  std::size_t colon = rest.find(':');
  std::string device = upperAscii(std::string(rest.substr(0, colon)));
  if (device != "COM1" && device != "COM2") badDescription(text, "no such port");
  rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);

  PortDescription d;
  d.port = device[3] - '0';
  // These flags tell a given value from a default, which the rules after the loop need once all
  // fields are known.
  bool speedGiven = false, stopGiven = false, ctsGiven = false, suppressRts = false;
  int positional = 0;
  bool inOptions = false;
  for (std::string_view raw : fields(rest)) {
    std::string field = upperAscii(std::string(raw));
    std::string_view name, number;
    // Options are looked for first at any position, so "COM1:1200,CS" leaves parity, data and stop
    // bits at their defaults. A parity letter cannot be mistaken for one, as option names have at
    // least two letters.
    if (!field.empty() && splitOption(field, name, number)) {
      inOptions = true;
      long value = 0;
      if (!number.empty() && !wholeNumber(number, 65535, value)) badDescription(text, "bad option");
      if (name == "CS") {
        d.ctsTimeoutMs = static_cast<int>(value);
        ctsGiven = true;
      } else if (name == "RS") {
        suppressRts = true;
      }
      continue;
    }
    if (inOptions || positional == 4) badDescription(text, "unknown option");
    long value = 0;
    switch (positional++) {
      case 0:
        if (field.empty()) break;
        // The INT_MAX limit is checked first, so the cast to int cannot change the number.
        if (!wholeNumber(field, INT_MAX, value) || !isLineSpeed(static_cast<int>(value)))
          badDescription(text, "bad speed");
        d.speed = static_cast<int>(value);
        speedGiven = true;
        break;
      case 1:
        if (field.empty()) break;
        if (field.size() != 1 || std::string_view("NEOMS").find(field[0]) == std::string_view::npos)
          badDescription(text, "bad parity");
        d.parity = field[0];
        break;
      case 2:
        if (field.empty()) break;
        if (!wholeNumber(field, 8, value) || value < 5) badDescription(text, "bad data bits");
        d.dataBits = static_cast<int>(value);
        break;
      case 3:
        if (field.empty()) break;
        if (field != "1" && field != "2") badDescription(text, "bad stop bits");
        d.stopBits = field[0] - '0';
        stopGiven = true;
        break;
    }
  }
  // The slow teletype speeds default to two stop bits.
  if (speedGiven && !stopGiven && d.speed <= 110) d.stopBits = 2;
  // Decided after the loop so that order does not matter: "RS,CS500" and "CS500,RS" both wait 500
  // ms.
  if (suppressRts && !ctsGiven) d.ctsTimeoutMs = 0;
  return d;
}

void setLineSettings(::termios& t, const PortDescription& d) {
  ::cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  // Cleared before anything is set, since sizes share bits: CS7 merged into the CS8 that cfmakeraw
  // leaves would still read as CS8.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
  t.c_cflag &= ~static_cast<tcflag_t>(CMSPAR);
#endif
  t.c_cflag |= CLOCAL | CREAD;
  static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  // The clamp keeps the index within 0 to 3 for a description that did not come from the parser; 7
  // data bits pick index 2, CS7.
  t.c_cflag |= sizes[std::clamp(d.dataBits, 5, 8) - 5];
  if (d.stopBits == 2) t.c_cflag |= CSTOPB;
  switch (d.parity) {
    case 'E':
      t.c_cflag |= PARENB;
      break;
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
#ifdef CMSPAR
    // Mark is a parity bit that is always 1, space one that is always 0.
    case 'M':
      t.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 'S':
      t.c_cflag |= PARENB | CMSPAR;
      break;
#endif
    default:
      break;
  }
  const Speed* speed = findSpeed(d.speed);
  speed_t code = speed ? speed->code : B1200;
  ::cfsetispeed(&t, code);
  ::cfsetospeed(&t, code);
  // Reads never block: the program polls for what has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

}  // namespace wren
