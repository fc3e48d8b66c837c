// The demo directory: factory WREN.PRM and a card file of invented contacts.
#pragma once

#include <string>
#include <vector>

#include "core/card_record.h"

namespace wren {

// The demo contacts, in name order.
std::vector<CardRecord> demoCards();

// Creates the directory if needed and writes the files that are missing; prints why on failure.
bool makeDemoDirectory(const std::string& path);

}  // namespace wren
