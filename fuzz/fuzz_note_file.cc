// Any bytes as a card's note file, as an export reads it: the lines and labelled lines taken
// out of it without a crash, and the notepad's layout of what was read comes back to the same
// file, so that an export read back in changes no note.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "contacts/card_writers.h"
#include "notepad/note_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wren;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const contacts::CardNote note = contacts::cardNoteOf(text.substr(0, 32767));
  if (note.text.size() > 4 * 32767) std::abort();
  // A file in the layout stays as it is through a reading and a laying out.
  const LaidOutNote laid = layOutNote(noteLines(text.substr(0, longestNote)), 1 << 20);
  if (laid.text.size() > longestNote) std::abort();
  if (layOutNote(noteLines(laid.text), 1 << 20).text != laid.text) std::abort();
  return 0;
}
