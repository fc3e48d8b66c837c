#include "contacts/card_mapping.h"

#include <algorithm>
#include <cstring>

#include "contacts/byte_scan.h"
#include "platform/ascii.h"

namespace wren::contacts {

namespace {

constexpr std::size_t noteLineWidth = 40;

std::string trimmed(std::string s) { return trimRight(std::move(s)); }

// The field of a blank card takes the text, the blanks after it left as they are; a text
// longer than the field is counted as cut.
void put(char* card, CardField field, std::string_view text, MappingCounts& counts) {
  const CardFieldLayout l = layoutOf(field);
  const auto width = static_cast<std::size_t>(l.width);
  if (text.size() > width) ++counts.fieldsCut;
  // An empty text may have no bytes behind it at all, which memcpy must not be given.
  if (!text.empty()) std::memcpy(card + l.offset, text.data(), std::min(text.size(), width));
}

// Several lines of an address become one, the lines joined by commas; a text of one line is
// taken where it lies.
std::string_view oneLine(std::string_view text, std::string& room) {
  if (text.find('\n') == std::string_view::npos) return text;
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ' && !out.empty()) part.remove_prefix(1);
    if (!part.empty()) {
      if (!out.empty()) out += ", ";
      out += part;
    }
    start = end + 1;
  }
  room = std::move(out);
  return room;
}

std::string_view trimmedView(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

// The notepad's layout of lines of text: each line takes as many rows as it needs.
std::string noteLayout(const std::vector<std::string>& lines, MappingCounts& counts) {
  std::string text;
  for (const std::string& line : lines) {
    std::size_t at = 0;
    do {
      std::string row = line.substr(at, noteRowWidth);
      row.resize(noteRowWidth, ' ');
      text += row;
      at += noteRowWidth;
    } while (at < line.size());
  }
  text = trimmed(std::move(text));
  if (text.size() > longestNoteFile) {
    ++counts.fieldsCut;
    text = trimmed(text.substr(0, longestNoteFile));
  }
  return text;
}

const Address* chosenAddress(const std::vector<Address>& addresses) {
  for (const Address& a : addresses)
    if (a.home && !a.empty()) return &a;
  for (const Address& a : addresses)
    if (!a.empty()) return &a;
  return nullptr;
}

}  // namespace

bool isMarkedForDeletion(const CardRecord& card) {
  return trimRight(card.get(CardField::name)) == "~";
}

std::vector<std::string> noteRows(std::string_view noteText) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < noteText.size(); at += noteRowWidth)
    rows.push_back(trimRight(std::string(noteText.substr(at, noteRowWidth))));
  return rows;
}

MappedCard cardOf(const Contact& contact, Cp437Writer& writer, MappingCounts& counts) {
  MappedCard out;
  layOutCard(contact, out.card.data(), out.noteText, writer, counts);
  return out;
}

void layOutCard(const Contact& contact, char* card, std::string& noteText, Cp437Writer& writer,
                MappingCounts& counts) {
  // The card starts blank, and each field is put once.
  noteText.clear();
  // The rooms of texts converted, kept from card to card.
  thread_local std::string room, lineRoom, flatRoom;
  // The field's text in the code page, without trailing blanks. Most fields are printable
  // ASCII, the same in both sets, and are taken where they lie; the others are converted
  // into room, which must outlive the text returned.
  const auto text = [&](std::string_view utf8, std::string& into) -> std::string_view {
    if (bytes::printableAscii(utf8)) return trimmedView(utf8);
    int changed = 0;
    writer.convertInto(utf8, into, changed);
    counts.transliterated += changed;
    return trimmedView(into);
  };
  const auto& exact = contact.exact;

  std::string joinedName;
  std::string_view name;
  if (exact[0])
    name = *exact[0];
  else if (!contact.formattedName.empty())
    name = contact.formattedName;
  else if (!contact.givenName.empty() || !contact.familyName.empty())
    name = joinedName = joined(contact.givenName, contact.familyName);
  else
    name = contact.organization;
  put(card, CardField::name, text(name, room), counts);

  static const Address noAddress;
  const Address* const chosen = chosenAddress(contact.addresses);
  const Address& address = chosen != nullptr ? *chosen : noAddress;
  const std::string* const parts[] = {&address.street, &address.city, &address.state,
                                      &address.zip};
  const CardField addressFields[] = {CardField::address, CardField::city, CardField::state,
                                     CardField::zip};
  for (int i = 0; i < 4; ++i) {
    const std::string& part = exact[1 + i] ? *exact[1 + i] : *parts[i];
    // Printable text holds no line break.
    put(card, addressFields[i],
        bytes::printableAscii(part) ? trimmedView(part) : text(oneLine(part, lineRoom), room),
        counts);
  }

  // The first two numbers by rank, in the order the source gives them within a rank.
  const Phone* best[2] = {nullptr, nullptr};
  for (const Phone& p : contact.phones) {
    if (best[0] == nullptr || p.rank < best[0]->rank) {
      best[1] = best[0];
      best[0] = &p;
    } else if (best[1] == nullptr || p.rank < best[1]->rank) {
      best[1] = &p;
    }
  }
  std::size_t next = 0;
  const auto phone = [&](const std::optional<std::string>& given) -> std::string_view {
    if (given) return *given;
    return next < 2 && best[next] != nullptr ? std::string_view(best[next++]->number)
                                             : std::string_view();
  };
  const std::string_view phone1 = phone(exact[5]);
  const std::string_view phone2 = phone(exact[6]);
  put(card, CardField::phone1, text(phone1, room), counts);
  put(card, CardField::phone2, text(phone2, room), counts);

  const std::string& note = exact[7] ? *exact[7] : contact.note;
  // The note's lines, each converted; a note of one line, the common case, is its own flat
  // form, and its list of lines is made only for a note file.
  std::vector<std::string> lines;
  std::string_view flat;
  const bool severalLines =
      !bytes::printableAscii(note) && note.find('\n') != std::string::npos;
  if (!severalLines) {
    if (!note.empty()) flat = text(note, flatRoom);
  } else {
    flatRoom.clear();
    for (std::size_t start = 0; start < note.size();) {
      std::size_t end = note.find('\n', start);
      if (end == std::string::npos) end = note.size();
      lines.emplace_back(text(std::string_view(note).substr(start, end - start), room));
      flatRoom += (lines.size() > 1 ? " " : "") + lines.back();
      start = end + 1;
    }
    flat = trimmedView(flatRoom);
  }
  const auto noteFileText = [&] {
    if (!severalLines) lines.emplace_back(flat);
    return noteLayout(lines, counts);
  };
  if (contact.noteLine) {
    put(card, CardField::note, text(*contact.noteLine, room), counts);
    if (!flat.empty() && trimRight(note) != trimRight(*contact.noteLine))
      noteText = noteFileText();
  } else {
    // Cut to the note line without counting: the whole note is kept in its file.
    const CardFieldLayout l = layoutOf(CardField::note);
    if (!flat.empty())
      std::memcpy(card + l.offset, flat.data(),
                  std::min(flat.size(), static_cast<std::size_t>(l.width)));
    if (flat.size() > noteLineWidth) noteText = noteFileText();
  }
}

}  // namespace wren::contacts
