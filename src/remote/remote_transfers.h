// File transfers on the remote system: lrzsz run on the call for each protocol, both ways,
// with the files the system offers and receives kept in one directory.
#pragma once

#include <string>

#include "remote/remote_system.h"

namespace wren {

// Adds the download and upload commands of ZMODEM, YMODEM batch and 1K XMODEM. Only plain
// names of that directory are ever offered or written: a caller cannot reach other files.
void addTransferCommands(RemoteSystem& system, const std::string& directory);

// Adds A (ZMODEM) and W (YMODEM batch): every file under the directory in one batch, hidden
// ones and those in subdirectories included, each named by its path there, whatever that
// holds. For trying what a caller's terminal does with names it must not take as they are.
void addOfferAllCommands(RemoteSystem& system, const std::string& directory);

// Whether a caller's file name is a plain name in the directory: not empty, no "/", not
// starting with "." (so neither "." nor ".." nor a hidden file), printable bytes only.
bool plainRemoteName(const std::string& name);

}  // namespace wren
