// The demo directory: factory WREN.PRM and a card file of invented contacts.
#pragma once

#include <string>
#include <vector>

#include "cardfile/card_record.h"

namespace wren {

// The demo contacts, in name order.
std::vector<CardRecord> demoCards();

// The demo's phone book, its systems on the loopback port the demo system listens on.
std::string demoPhoneBook(int remotePort);

// Creates the directory if needed and writes the files that are missing; prints why on failure.
// With a remote port, the phone book is written afresh for it.
bool makeDemoDirectory(const std::string& path, int remotePort = 0);

}  // namespace wren
