#include "contacts/card_mapping.h"

#include <algorithm>
#include <cstring>

#include "contacts/byte_scan.h"
#include "contacts/card_identity.h"
#include "contacts/note_labels.h"
#include "platform/ascii.h"

namespace wren::contacts {

namespace {

constexpr std::size_t noteLineWidth = 40;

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

// A part of a name with its commas taken out ("Smith, Jr" is "Smith Jr"), trailing blanks
// removed.
std::string namePart(std::string_view part) {
  std::string out;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] != ',') {
      out += part[i];
    } else if (i + 1 < part.size() && part[i + 1] != ' ') {
      out += ' ';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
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
  // Asked of every card of a file, twice on an export: looked at in place.
  const CardFieldLayout l = layoutOf(CardField::name);
  std::string_view name(card.data() + l.offset, static_cast<std::size_t>(l.width));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name == "~";
}

std::string cardName(const Contact& c) {
  std::string given;
  // A title before or after the name ("Dr.", "Jr.") is kept in a line of its own, so that an
  // export gives it back in its place.
  for (const std::string* part : {&c.givenName, &c.additionalNames}) {
    const std::string p = namePart(*part);
    if (p.empty()) continue;
    if (!given.empty()) given += ' ';
    given += p;
  }
  const std::string family = namePart(c.familyName);
  if (!family.empty()) return given.empty() ? family : family + ", " + given;
  if (!given.empty()) return given;
  if (!c.formattedName.empty()) return c.formattedName;
  if (!c.organization.empty()) return c.organization;
  // A contact with no name of any kind is filed under what it has to reach it by.
  for (const std::string& e : c.emails)
    if (!e.empty()) return e;
  for (const Phone& p : c.phones)
    if (!p.number.empty()) return p.number;
  if (!c.nickname.empty()) return c.nickname;
  return {};
}

MappedCard cardOf(const Contact& contact, Cp437Writer& writer, MappingCounts& counts) {
  MappedCard out;
  out.noteCut = !layOutCard(contact, out.card.data(), out.noteText, writer, counts);
  return out;
}

bool layOutCard(const Contact& contact, char* card, std::string& noteText, Cp437Writer& writer,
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

  // Most sources give the name as one formatted text, taken where it lies.
  const bool structured = !contact.familyName.empty() || !contact.givenName.empty() ||
                          !contact.additionalNames.empty();
  std::string madeName;
  std::string_view name;
  const bool familyAlone = contact.givenName.empty() && contact.additionalNames.empty() &&
                           contact.familyName.find(',') == std::string::npos;
  if (exact[0])
    name = *exact[0];
  else if (structured && familyAlone && !contact.familyName.empty())
    name = contact.familyName;  // as cardName would make it, taken where it lies
  else if (structured)
    name = madeName = cardName(contact);
  else if (!contact.formattedName.empty())
    name = contact.formattedName;
  else
    name = madeName = cardName(contact);
  // A field spelt in plain letters, or cut to its width, keeps what the source gave in a
  // line of its own, which an export writes in its place while the field is unchanged.
  std::vector<LabelledLine> originals;
  const auto putKeeping = [&](CardField field, std::string_view utf8, NoteLabel label) {
    const long before = counts.transliterated;
    const std::string_view stored = text(utf8, room);
    put(card, field, stored, counts);
    const std::string_view given = trimmedView(utf8);
    if (counts.transliterated != before ||
        stored.size() > static_cast<std::size_t>(layoutOf(field).width))
      originals.push_back({label, "", asciiEscaped(given)});
  };
  putKeeping(CardField::name, name, NoteLabel::originalName);

  static const Address noAddress;
  const Address* const chosen = chosenAddress(contact.addresses);
  const Address& address = chosen != nullptr ? *chosen : noAddress;
  const std::string* const parts[] = {&address.street, &address.city, &address.state,
                                      &address.zip};
  const CardField addressFields[] = {CardField::address, CardField::city, CardField::state,
                                     CardField::zip};
  const NoteLabel originalsOfAddress[] = {NoteLabel::originalAddress, NoteLabel::originalCity,
                                          NoteLabel::originalState, NoteLabel::originalZip};
  for (int i = 0; i < 4; ++i) {
    const std::string& part = exact[1 + i] ? *exact[1 + i] : *parts[i];
    // Printable text holds no line break, and most of it fits.
    if (bytes::printableAscii(part) &&
        trimmedView(part).size() <= static_cast<std::size_t>(layoutOf(addressFields[i]).width)) {
      put(card, addressFields[i], trimmedView(part), counts);
      continue;
    }
    putKeeping(addressFields[i], oneLine(part, lineRoom), originalsOfAddress[i]);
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
  const Phone* onCard[2] = {nullptr, nullptr};
  const auto phone = [&](const std::optional<std::string>& given, int slot) -> std::string_view {
    if (given) return *given;
    if (next < 2 && best[next] != nullptr) {
      onCard[slot] = best[next++];
      return onCard[slot]->number;
    }
    return {};
  };
  const std::string_view phone1 = phone(exact[5], 0);
  const std::string_view phone2 = phone(exact[6], 1);
  // A number too long for its field (a tel: URI with its extension) is kept whole.
  putKeeping(CardField::phone1, phone1, NoteLabel::originalPhone1);
  putKeeping(CardField::phone2, phone2, NoteLabel::originalPhone2);

  // What the card has no field for, most contacts have none of: the list is made only then.
  const bool more = !originals.empty() || !contact.uid.empty() || !contact.nickname.empty() ||
                    !contact.prefixes.empty() || !contact.suffixes.empty() ||
                    !contact.department.empty() || !contact.others.empty() ||
                    (chosen != nullptr && (!chosen->country.empty() ||
                                           (!chosen->kind.empty() && chosen->kind != "home"))) ||
                    contact.phones.size() > 2 || contact.addresses.size() > 1 ||
                    !contact.emails.empty() || !contact.organization.empty() ||
                    !contact.title.empty() || !contact.birthday.empty() || !contact.uid.empty() ||
                    !contact.webs.empty() || (onCard[0] != nullptr && !onCard[0]->kind.empty()) ||
                    (onCard[1] != nullptr && !onCard[1]->kind.empty());
  std::vector<LabelledLine> labelled;
  if (more) {
    labelled = labelledLinesOf(contact, onCard[0], onCard[1], chosen);
    labelled.insert(labelled.end(), originals.begin(), originals.end());
    sortByTable(labelled);
  }

  const std::string& note = exact[7] ? *exact[7] : contact.note;
  const bool severalLines = note.find('\n') != std::string::npos;
  std::string_view flat;
  if (!severalLines) {
    if (!note.empty()) flat = text(note, flatRoom);
  } else {
    // The card's one line shows the note's lines run together.
    std::string joinedLines = note;
    std::replace(joinedLines.begin(), joinedLines.end(), '\n', ' ');
    flat = text(joinedLines, flatRoom);
    if (flat.data() == joinedLines.data()) {
      flatRoom.assign(flat);
      flat = flatRoom;
    }
  }
  std::string_view noteLine = flat;
  bool noteInFile = false;
  if (contact.noteLine) {
    noteLine = text(*contact.noteLine, lineRoom);
    noteInFile = !note.empty() && (severalLines || trimRight(note) != trimRight(*contact.noteLine));
    put(card, CardField::note, noteLine, counts);
  } else {
    // Cut to the note line without counting: the whole note is kept in its file.
    const CardFieldLayout l = layoutOf(CardField::note);
    if (!flat.empty())
      std::memcpy(card + l.offset, flat.data(),
                  std::min(flat.size(), static_cast<std::size_t>(l.width)));
    noteInFile = severalLines || flat.size() > noteLineWidth;
  }
  // A short note goes into the file too when labelled lines follow it: the notepad shows the
  // card's whole note.
  if (!noteInFile && labelled.empty()) return true;

  std::vector<std::string> lines;
  // A note the source gives as the card's own note line as well (this program's export of a
  // note file of labelled lines alone) stays on the card only.
  if (!note.empty() && (noteInFile || !contact.noteLine)) {
    for (std::size_t start = 0; start <= note.size();) {
      std::size_t end = note.find('\n', start);
      if (end == std::string::npos) end = note.size();
      lines.emplace_back(text(std::string_view(note).substr(start, end - start), room));
      start = end + 1;
    }
  }
  const std::size_t noteLines = lines.size();
  for (const LabelledLine& l : labelled) lines.emplace_back(text(lineOf(l), room));
  LaidOutNote laid = layOutNote(lines, noteLines);
  noteText = std::move(laid.text);
  if (laid.fitted == lines.size()) return true;
  // A UID that finds no room is the one an export gives such a card, made from the card and
  // its note: it comes back as it went out, and nothing is lost.
  return laid.fitted + 1 == lines.size() && !labelled.empty() &&
         labelled.back().label == NoteLabel::uid &&
         contact.uid == uidOfCardBytes(CardRecord::fromBytes(card), noteText);
}

}  // namespace wren::contacts
