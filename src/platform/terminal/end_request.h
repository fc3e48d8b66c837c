// The program asked to end from outside (SIGTERM, or SIGHUP as a closed terminal window
// sends): raised out of the wait for a key, wherever the program waits, and taken where the
// program ends as its own Quit does. No std::exception, so no handler of failures takes it
// for one to report and go on from.
#pragma once

namespace wren {

struct EndRequested {};

}  // namespace wren
