#include "contacts/note_labels.h"

namespace wren::contacts {

const std::vector<NoteLabelEntry>& noteLabels() {
  // The lines that stay in the Notes column of a CSV export come first, so that a CSV read
  // back puts every line where it was.
  static const std::vector<NoteLabelEntry> table = {
      {NoteLabel::phone1Kind, "Phone 1 kind", ""},
      {NoteLabel::phone2Kind, "Phone 2 kind", ""},
      {NoteLabel::phone, "Phone", ""},
      {NoteLabel::address, "Address", ""},
      {NoteLabel::email, "E-mail", "E-mail"},
      {NoteLabel::organisation, "Organisation", "Organisation"},
      {NoteLabel::title, "Title", "Title"},
      {NoteLabel::birthday, "Birthday", "Birthday"},
      {NoteLabel::web, "Web", "Web"},
      {NoteLabel::uid, "UID", "UID"},
  };
  return table;
}

const NoteLabelEntry& entryOf(NoteLabel label) {
  for (const NoteLabelEntry& e : noteLabels())
    if (e.label == label) return e;
  return noteLabels().front();
}

std::string lineOf(const LabelledLine& line) {
  std::string out(entryOf(line.label).text);
  if (!line.kind.empty()) out += " (" + line.kind + ")";
  return out + ": " + line.value;
}

std::optional<LabelledLine> readLabelledLine(std::string_view text) {
  for (const NoteLabelEntry& e : noteLabels()) {
    if (text.substr(0, e.text.size()) != e.text) continue;
    std::string_view rest = text.substr(e.text.size());
    LabelledLine line;
    line.label = e.label;
    if (e.label == NoteLabel::phone && rest.substr(0, 2) == " (") {
      const std::size_t close = rest.find("):");
      if (close == std::string_view::npos) continue;
      line.kind = std::string(rest.substr(2, close - 2));
      rest.remove_prefix(close + 1);
    }
    if (rest.substr(0, 2) != ": ") continue;
    line.value = std::string(rest.substr(2));
    return line;
  }
  return std::nullopt;
}

std::string addressValue(const Address& a) {
  return a.street + "; " + a.city + "; " + a.state + "; " + a.zip;
}

Address addressOfValue(std::string_view value) {
  Address a;
  std::string* const parts[] = {&a.street, &a.city, &a.state, &a.zip};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t end = i < 3 ? value.find("; ") : std::string_view::npos;
    *parts[i] = std::string(value.substr(0, end));
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 2);
  }
  return a;
}

std::vector<LabelledLine> labelledLinesOf(const Contact& c, const Phone* phone1,
                                          const Phone* phone2, const Address* cardAddress) {
  std::vector<LabelledLine> lines;
  if (phone1 != nullptr && !phone1->kind.empty())
    lines.push_back({NoteLabel::phone1Kind, "", phone1->kind});
  if (phone2 != nullptr && !phone2->kind.empty())
    lines.push_back({NoteLabel::phone2Kind, "", phone2->kind});
  for (const Phone& p : c.phones)
    if (&p != phone1 && &p != phone2 && !p.number.empty())
      lines.push_back({NoteLabel::phone, p.kind, p.number});
  for (const Address& a : c.addresses)
    if (&a != cardAddress && !a.empty()) lines.push_back({NoteLabel::address, "", addressValue(a)});
  for (const std::string& e : c.emails)
    if (!e.empty()) lines.push_back({NoteLabel::email, "", e});
  if (!c.organization.empty())
    lines.push_back({NoteLabel::organisation, "", c.organization});
  if (!c.title.empty()) lines.push_back({NoteLabel::title, "", c.title});
  if (!c.birthday.empty()) lines.push_back({NoteLabel::birthday, "", c.birthday});
  for (const std::string& w : c.webs)
    if (!w.empty()) lines.push_back({NoteLabel::web, "", w});
  if (!c.uid.empty()) lines.push_back({NoteLabel::uid, "", c.uid});
  return lines;
}

}  // namespace wren::contacts
