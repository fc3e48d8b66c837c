// The transfer programs shipped with the terminal, QMXFER, DSZ and TCQB: they take the command
// lines the transfer menu builds and carry them out with lrzsz on the line lent to them.
#pragma once

#include <string>
#include <vector>

namespace wren {

// What one of the programs is to do for its arguments.
struct TransferPlan {
  // The lrzsz program and its arguments; empty when there is nothing to run.
  std::vector<std::string> lrzsz;
  // A line for the user before the transfer starts, where the protocol asked for is carried
  // out by a neighbour of it.
  std::string notice;
  // Why nothing can be run: a command line the program does not understand, or a protocol
  // without a free implementation.
  std::string refusal;
};

// The status the programs end with when the disk the files arrive on ran out of room, which
// the terminal cannot always see afterwards (a receiver may remove its cut file).
inline constexpr int diskFullStatus = 3;

// Where the programs are: "xfer" beside the running program in the build tree, else
// lib/wrenfold of the prefix it is installed under (PREFIX/bin/wrenfd82).
std::string transferProgramDirectory();
// The same for a program at `programPath`.
std::string transferProgramDirectoryFor(const std::string& programPath);

// `program` is "QMXFER", "DSZ" or "TCQB"; `arguments` follow the program's name.
TransferPlan planTransfer(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace wren
