// The byte sequences host terminals send for keys, and the escape-sequence syntax that tells a
// sequence nobody knows from the start of one still arriving.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/terminal/key.h"

namespace wren {

enum class Match { none, partial, complete };

struct SequenceMatch {
  Match match = Match::none;
  // complete: the bytes the sequence takes; partial: all of them so far; none: the bytes of a
  // well-formed start before the one that cannot continue it.
  std::size_t length = 0;
  // For a complete match, the key; none for reports that are not keys and unknown sequences.
  Key key;
};

// Matches the start of bytes (beginning with ESC) against the sequences of xterm, VT220, rxvt,
// tmux/screen and the Linux console.
SequenceMatch matchKnownSequence(std::string_view bytes);

// The CSI and SS3 syntax alone, for sequences the table does not know, so that they can be
// skipped whole. An SS3 without parameters whose final byte is unknown is no sequence: ESC O
// is also what Alt-O sends.
SequenceMatch matchSequenceSyntax(std::string_view bytes);

}  // namespace wren
