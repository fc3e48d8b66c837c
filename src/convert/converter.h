// dat2wfl: asks for the name of an old list and converts its .DAT file into a .WFL card file,
// record by record, showing a running count. Every file failure is raised as PlatformError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wren {

struct Host;

struct ConversionFiles {
  std::string source;  // the old list, base name + ".DAT"
  std::string target;  // the card file, base name + ".WFL"
};

// The files for a typed name: the base name is what comes before the first "." (any extension
// typed is ignored), or all of it.
ConversionFiles conversionFilesFor(std::string_view typed);

// Converts every record of the source into the same record of the target, showing the
// progress row; the target's records beyond them are kept. Returns the records converted.
std::int64_t convertRecords(Host& host, const ConversionFiles& files);

// The whole program: the screen, the prompt for the name, the conversion.
std::int64_t convertCardFile(Host& host);

}  // namespace wren
