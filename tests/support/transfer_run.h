// Running the provided transfer programs in tests, as the transfer menu does: a command line
// through /bin/sh with the call's line lent, and files of every byte value to move.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/line/line_lending.h"

namespace wren::test {

// Every byte value, many times over, in an order that shows a byte lost or moved.
std::string everyByte(std::size_t size);
std::string fileBytes(const std::filesystem::path& name);
void writeBytes(const std::filesystem::path& name, const std::string& data);

// Runs words (the program looked up on PATH) in a directory, its input /dev/null so that
// nothing in it waits for a key, with variables added to its environment.
pid_t spawn(const std::vector<std::string>& words, const std::string& directory,
            const std::vector<std::pair<std::string, std::string>>& environment = {});

// Runs a transfer program's command line in `directory` with `line` lent to it and the provided
// programs last on PATH, its progress into progress.log there; returns its wait status.
int runTransferProgram(const std::string& commandLine, const std::string& directory,
                       LentLine& line);

// A test name from a case's "name" field: its letters and digits.
template <typename Info>
std::string caseName(const Info& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))
      name += *c;
  return name;
}

}  // namespace wren::test
