#include "platform/terminal/key_decoder.h"

#include "platform/cp437.h"
#include "platform/terminal/key_sequences.h"

namespace wren {

namespace {

constexpr char escByte = '\x1b';
// Ctrl-@ (and Ctrl-Space) sends NUL; the PC reports it as (0, 3).
constexpr Key ctrlAt = Key::extended(3);

// What the bytes at the start of the input give: length 0 means wait for more.
struct Step {
  std::size_t length = 0;
  Key key;
};
constexpr Step waitForMore{};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A known key sequence, or an unknown one to skip (key none).
SequenceMatch parseSequence(std::string_view in) {
  const SequenceMatch known = matchKnownSequence(in);
  if (known.match != Match::none) return known;
  return matchSequenceSyntax(in);
}

Step escapeStep(std::string_view in, bool atTimeout) {
  if (in.size() == 1) return atTimeout ? Step{1, keys::esc} : waitForMore;
  if (in[1] == escByte) {
    // rxvt sends Alt with a key as ESC and the key's sequence: the key alone counts.
    const SequenceMatch inner = parseSequence(in.substr(1));
    if (inner.match == Match::complete) return {1 + inner.length, inner.key};
    if (inner.match == Match::partial && !atTimeout) return waitForMore;
    return {1, keys::esc};
  }
  const SequenceMatch seq = parseSequence(in);
  if (seq.match == Match::complete) return {seq.length, seq.key};
  if (seq.match == Match::partial && !atTimeout) return waitForMore;
  // Cut short by the timeout or by a byte that cannot continue it. With parameters it was a
  // terminal's sequence, and typing its bytes would put noise into whatever field is open;
  // a bare ESC [ or ESC O may have been typed.
  if (seq.length > 2) return {seq.length, Key::none()};
  if (isLetter(in[1])) return {2, keys::alt(in[1])};
  return {1, keys::esc};
}

// A UTF-8 character as its code page 437 byte; a byte that begins no valid UTF-8 character is
// taken as that byte (a terminal set to a single-byte character set).
Step utf8Step(std::string_view in, bool atTimeout) {
  const auto lead = static_cast<std::uint8_t>(in[0]);
  const Step raw{1, Key::character(lead)};
  if (lead < 0xC2 || lead > 0xF4) return raw;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t cp = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k == in.size()) return atTimeout ? raw : waitForMore;
    const auto c = static_cast<std::uint8_t>(in[k]);
    // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (k == 1 && lead == 0xE0) low = 0xA0;
    if (k == 1 && lead == 0xED) high = 0x9F;
    if (k == 1 && lead == 0xF0) low = 0x90;
    if (k == 1 && lead == 0xF4) high = 0x8F;
    if (c < low || c > high) return raw;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // Glyphs of the control codes (a smiley is 1) would arrive as keys nobody pressed.
  const int byte = unicodeToCp437(cp);
  if (byte < 128) return {length, Key::none()};
  return {length, Key::character(static_cast<std::uint8_t>(byte))};
}

Step decodeStep(std::string_view in, bool atTimeout) {
  const auto b = static_cast<std::uint8_t>(in[0]);
  if (in[0] == escByte) return escapeStep(in, atTimeout);
  if (b >= 0x80) return utf8Step(in, atTimeout);
  if (b == 0x7F) return {1, keys::backspace};
  if (b == 0) return {1, ctrlAt};
  return {1, Key::character(b)};
}

// While skipping an overlong sequence: how many bytes of it remain in the input, and whether
// its end was among them.
std::size_t skipLength(std::string_view in, bool& ended) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c >= 0x20 && c <= 0x3F) continue;
    ended = true;
    // A final byte belongs to the sequence; any other byte could not continue it.
    return c >= 0x40 && c <= 0x7E ? i + 1 : i;
  }
  return in.size();
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  pending_.append(bytes);
  decode(false, out);
}

void KeyDecoder::timeout(std::vector<Key>& out) {
  // Terminals send a sequence in one burst, so a pause ends one being skipped as well.
  skipping_ = false;
  decode(true, out);
}

void KeyDecoder::decode(bool atTimeout, std::vector<Key>& out) {
  std::string_view rest(pending_);
  while (!rest.empty()) {
    if (skipping_) {
      bool ended = false;
      rest.remove_prefix(skipLength(rest, ended));
      skipping_ = !ended;
      continue;
    }
    Step step = decodeStep(rest, atTimeout);
    if (step.length == 0) {
      if (rest.size() <= maxSequence) break;
      skipping_ = true;
      step.length = rest.size();
    }
    if (!step.key.isNone()) out.push_back(step.key);
    rest.remove_prefix(step.length);
  }
  pending_.erase(0, pending_.size() - rest.size());
}

}  // namespace wren
