// How a port is described to the program, "COM1:1200,N,8,1,CS5000,CD,DS" as the old driver
// took it, and the host line settings a description makes.
#pragma once

#include <string>

struct termios;

namespace wren {

// A port description such as "COM1:1200,N,8,1,CS5000,CD,DS". The defaults are those the old
// driver took for an omitted field: 300 bits per second, even parity, 7 data bits, 1 stop bit
// (2 at 110 bits per second and below) and one second for Clear To Send.
struct PortDescription {
  int port = 1;
  int speed = 300;
  char parity = 'E';  // N, E, O, M or S
  int dataBits = 7;
  int stopBits = 1;
  int ctsTimeoutMs = 1000;  // 0: Clear To Send is not tested
};

// Parses "COMn:[speed][,[parity][,[data][,[stop]]]][,option...]". Letter case and blanks around
// a field do not matter; an empty field keeps its default. Options: CS[ms] (no number: 0),
// RS (Clear To Send then defaults to 0), and CD, DS, OP, RB, TB, BIN, ASC, LF, PE, with or
// without a number, which are accepted and ignored. Every mistake raises error 52 (bad file
// name or number), as the old driver did for a description it could not use: a port other
// than 1 or 2, a speed the host line cannot run (75 to 115200), a parity other than
// N, E, O, M, S, data bits other than 5 to 8, stop bits other than 1 or 2, an unknown option,
// a number over 65535, or a positional field after an option.
PortDescription parsePortDescription(const std::string& text);

// Whether a host line runs at this many bits per second, one of the usual steps from 75 to
// 115200.
bool isLineSpeed(int bitsPerSecond);

// Puts the description's speed and framing into line settings: raw bytes both ways, no flow
// control, the receiver on, modem control lines not needed for the line to work.
void setLineSettings(::termios& settings, const PortDescription& description);

}  // namespace wren
