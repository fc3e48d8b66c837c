#include "terminal/transfer_programs.h"

#include <filesystem>
#include <system_error>

#include "platform/ascii.h"

namespace wren {

namespace {

using Words = std::vector<std::string>;

TransferPlan refuse(const std::string& why) {
  TransferPlan plan;
  plan.refusal = why;
  return plan;
}

// lrzsz takes what follows "--" as file names, so a file called "-y" is sent, not obeyed.
Words withFiles(Words command, const Words& files) {
  command.push_back("--");
  command.insert(command.end(), files.begin(), files.end());
  return command;
}

// QMXFER -L COMn -B speed -P protocol -S|-R -F file. The port and speed belong to the line,
// which is lent already set up, so they are taken and left alone.
TransferPlan planQmxfer(const Words& args) {
  char protocol = 0;
  char direction = 0;
  std::string file;
  bool fileGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string option = upperAscii(args[i]);
    const bool hasValue = i + 1 < args.size();
    if (option == "-L" || option == "-B") {
      if (!hasValue) return refuse(option + " needs a value");
      ++i;
    } else if (option == "-P") {
      if (!hasValue || args[i + 1].size() != 1) return refuse("-P needs a protocol letter");
      protocol = upperAsciiByte(args[++i][0]);
    } else if (option == "-S" || option == "-R") {
      direction = option[1];
    } else if (option == "-F") {
      if (!hasValue) return refuse("no file name given");
      file = args[++i];
      fileGiven = true;
    } else {
      return refuse("unknown option " + args[i]);
    }
  }
  if (protocol != 'Y' && protocol != 'C' && protocol != 'I')
    return refuse("-P must be Y (1K XMODEM), C (XMODEM CRC) or I (IMODEM)");
  if (!direction) return refuse("-S (send) or -R (receive) must be given");
  if (!fileGiven || file.empty()) return refuse("no file name given");

  TransferPlan plan;
  const bool oneK = protocol != 'C';
  if (protocol == 'I') plan.notice = "IMODEM is carried out as 1K XMODEM.";
  if (direction == 'S')
    plan.lrzsz = withFiles(oneK ? Words{"sx", "-k"} : Words{"sx"}, {file});
  else
    plan.lrzsz = withFiles({"rx", "-c"}, {file});
  return plan;
}

// DSZ [port n] [speed n] [handshake x] command...; the commands are those of lrzsz's
// programs with the same names.
TransferPlan planDsz(const Words& args) {
  std::size_t i = 0;
  while (i < args.size()) {
    const std::string word = lowerAscii(args[i]);
    if (word != "port" && word != "speed" && word != "handshake") break;
    if (i + 1 >= args.size()) return refuse(word + " needs a value");
    i += 2;
  }
  if (i >= args.size()) return refuse("no command given (sz, sb, rz or rb)");
  const std::string command = lowerAscii(args[i++]);
  Words rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

  TransferPlan plan;
  if (command == "sz" || command == "sb") {
    Words lrzsz{command};
    if (command == "sb" && !rest.empty() && rest.front() == "-k") {
      lrzsz.push_back("-k");
      rest.erase(rest.begin());
    }
    if (rest.empty()) return refuse(command + " needs a file to send");
    plan.lrzsz = withFiles(lrzsz, rest);
    return plan;
  }
  if (command == "rz" || command == "rb") {
    if (command == "rb" && !rest.empty() && rest.front() == "-g") {
      // lrzsz receives YMODEM batch only; a sender offering YMODEM-G goes on in it.
      plan.notice = "YMODEM-G is received as YMODEM batch.";
      rest.erase(rest.begin());
    }
    if (!rest.empty()) return refuse(command + " takes the file names from the sender");
    plan.lrzsz = {command};
    return plan;
  }
  return refuse("unknown command " + args[i - 1] + " (sz, sb, rz or rb)");
}

}  // namespace

std::string transferProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return transferProgramDirectoryFor(self.string());
}

std::string transferProgramDirectoryFor(const std::string& programPath) {
  // Built, they stand in xfer/ beside the program; installed, in lib/wrenfold/ of the prefix,
  // beside bin/ where the program is.
  const std::filesystem::path self(programPath);
  const std::filesystem::path built = self.parent_path() / "xfer";
  std::error_code ec;
  if (std::filesystem::is_regular_file(built / "DSZ", ec)) return built.string();
  return (self.parent_path().parent_path() / "lib" / "wrenfold").string();
}

TransferPlan planTransfer(const std::string& program, const std::vector<std::string>& arguments) {
  if (program == "QMXFER") return planQmxfer(arguments);
  if (program == "DSZ") return planDsz(arguments);
  return refuse("CIS QUIK B has no free implementation on this system; nothing was transferred.");
}

}  // namespace wren
