/*
 * Takes the page over as what the terminal shows, returning no bytes.
 */
#include "platform/renderer.h"

namespace wren {

std::string renderFrame(TerminalModel& shown, const Page& page, const Cursor&, const RenderOptions&) {
  shown.cells = page;
  shown.known = true;
  return {};
}

}  // namespace wren
