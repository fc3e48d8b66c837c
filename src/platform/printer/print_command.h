// A print command that takes one job on its input: a shell command line of the printer
// setting, or the system's spooler run without a shell.
#pragma once

#include <string>
#include <vector>

namespace wren {

// Runs the program of argv[0] (looked up on PATH when it has no slash) with the job on its
// input, and waits for it within the time limit. Its output is dropped; the first line of its
// error output goes into the error's text. A program that cannot start, exits other than with
// status 0, or stops reading before it has every byte is error 25; one that takes no bytes or
// does not finish within the time limit is killed with whatever it started, error 24.
// `shown` names the printer in the error's text.
void runPrintCommand(const std::vector<std::string>& argv, const std::string& shown,
                     const std::string& bytes, int timeLimitMs);
// As above, with the job's input read from an open file, from its start.
void runPrintCommandOnFile(const std::vector<std::string>& argv, const std::string& shown,
                           int inputFd, int timeLimitMs);

}  // namespace wren
