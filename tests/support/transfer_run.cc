/*
 * Makes test data and runs a transfer program in a child process with the lent line's name in its
 * environment, then relays that line until the child exits.
 */
#include "support/transfer_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "terminal/transfer_programs.h"

namespace wren::test {

std::string everyByte(std::size_t size) {
  std::string data(size, '\0');
  // 7 is odd, so each block of 256 bytes holds every value once; i / 256 shifts the next block by
  // one, so byte 0 is 0 and byte 256 is 1.
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
  return data;
}

std::string fileBytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& name, const std::string& data) {
  std::ofstream(name, std::ios::binary) << data;
}

pid_t spawn(const std::vector<std::string>& words, const std::string& directory,
            const std::vector<std::pair<std::string, std::string>>& environment) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit leaves the stdio buffers copied from the parent unflushed; 126 and 127 follow the
    // shell's codes for a command that cannot be run or found.
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    const int none = ::open("/dev/null", O_RDWR);
    ::dup2(none, STDIN_FILENO);
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int runTransferProgram(const std::string& commandLine, const std::string& directory,
                       LentLine& line) {
  const std::string path = std::string(std::getenv("PATH")) + ":" + transferProgramDirectory();
  // A time limit, so that a transfer that hangs fails the test rather than holding it up.
  const pid_t child = spawn({"/bin/sh", "-c", "exec timeout 60 " + commandLine + " 2>progress.log"},
                            directory, {{lentLineVariable, line.name()}, {"PATH", path}});
  // exec in the command gives the shell's process id to timeout, so child is the process whose
  // exit ends the relay.
  return line.relayUntilExit(child);
}

}  // namespace wren::test
