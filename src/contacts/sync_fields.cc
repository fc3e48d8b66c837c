/*
 * Turns a card and its note into a flat list of strings and back, and merges three such lists. An
 * index means the same field in every list: the card's own fields, then the note's text, then one
 * field for each label in the order of noteLabels(). fieldsOf takes a note apart, mergeFields
 * chooses a value per index, and stateOf lays the note out again. The UID travels beside the list
 * and is not merged.
 */
#include "contacts/sync_fields.h"

#include "contacts/note_labels.h"
#include "notepad/note_layout.h"
#include "platform/ascii.h"

namespace wren::contacts {

namespace {

// In the order of formFields, since one index is used for both.
constexpr std::string_view cardFieldNames[cardFieldsCompared] = {
    "Name", "Address", "City", "State", "Zip", "Phone 1", "Phone 2", "Note line"};
constexpr int noteField = cardFieldsCompared;
constexpr int firstLabelField = noteField + 1;

bool isUidLine(std::string_view line) { return line.substr(0, uidPrefix.size()) == uidPrefix; }

bool isLabelled(std::string_view line) {
  return isUidLine(line) || readLabelledLine(line).has_value();
}

int labelIndex(NoteLabel label) {
  const auto& labels = noteLabels();
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i].label == label) return static_cast<int>(i);
  return 0;
}

// The note's lines, its wrapping undone: the text's lines, then the labelled lines that
// close it (a line that only looks labelled stays text when text follows it).
struct NoteParts {
  std::vector<std::string> text;
  std::vector<std::string> labelled;
};

// Walks back from the end while lines are labelled. A text line, a blank and two labelled lines
// give one line of text and two labelled ones.
NoteParts partsOf(std::string_view noteText) {
  NoteParts parts;
  if (noteText.empty()) return parts;
  std::vector<std::string> lines = noteLines(noteText, isLabelled);
  std::size_t end = lines.size();
  while (end > 0 && isLabelled(lines[end - 1])) --end;
  parts.labelled.assign(lines.begin() + static_cast<std::ptrdiff_t>(end), lines.end());
  // Blank lines between text and labels are dropped, or they would count as a change to the note.
  lines.resize(end);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  parts.text = std::move(lines);
  return parts;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

// Undoes joined, except that an empty value adds no line at all: "a\n\nb" gives three lines, ""
// gives none.
void splitInto(std::vector<std::string>& out, const std::string& value) {
  if (value.empty()) return;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = value.find('\n', start);
    out.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

// A value as one line of a note: its lines run together.
std::string oneLine(const std::string& value) {
  std::string out = value;
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

}  // namespace

int syncFieldCount() { return firstLabelField + static_cast<int>(noteLabels().size()); }

std::string_view syncFieldName(int field) {
  if (field < cardFieldsCompared) return cardFieldNames[field];
  if (field == noteField) return "Note";
  return noteLabels()[static_cast<std::size_t>(field - firstLabelField)].text;
}

SyncFields emptyFields() {
  SyncFields f;
  f.values.resize(static_cast<std::size_t>(syncFieldCount()));
  return f;
}

SyncFields fieldsOf(const CardState& state) {
  SyncFields f = emptyFields();
  for (int i = 0; i < cardFieldsCompared; ++i)
    f.values[static_cast<std::size_t>(i)] = trimRight(state.card.get(formFields[i]));
  const NoteParts parts = partsOf(state.noteText);
  f.values[noteField] = joined(parts.text);
  for (const std::string& line : parts.labelled) {
    if (isUidLine(line)) {
      // If several UID lines close the note, the last one counts.
      f.uid = trimRight(line.substr(uidPrefix.size()));
      continue;
    }
    // The value keeps whole lines, label included, so stateOf can put them back as they are. Lines
    // sharing a label are joined in their order.
    std::string& value =
        f.values[static_cast<std::size_t>(firstLabelField + labelIndex(readLabelledLine(line)->label))];
    if (!value.empty()) value += '\n';
    value += line;
  }
  return f;
}

// Labelled lines come out grouped by field with the UID last, whatever their order was in the note
// read. When fitted is false the note could not take every line, so the caller must check it
// before using the state.
CardState stateOf(const SyncFields& fields, bool& fitted) {
  CardState state;
  for (int i = 0; i < cardFieldsCompared; ++i)
    state.card.set(formFields[i], fields.values[static_cast<std::size_t>(i)]);
  std::vector<std::string> lines;
  splitInto(lines, fields.values[noteField]);
  // Taken before the labelled lines are added, to tell layOutNote where the text ends.
  const std::size_t textLines = lines.size();
  for (int i = firstLabelField; i < syncFieldCount(); ++i)
    splitInto(lines, fields.values[static_cast<std::size_t>(i)]);
  if (!fields.uid.empty()) lines.push_back(std::string(uidPrefix) + fields.uid);
  fitted = true;
  if (lines.empty()) return state;
  LaidOutNote laid = layOutNote(lines, textLines);
  fitted = laid.fitted == lines.size();
  state.noteText = std::move(laid.text);
  return state;
}

FieldMerge mergeFields(const SyncFields& base, const SyncFields& card, const SyncFields& vdir,
                       Prefer prefer) {
  FieldMerge out;
  // Starting from the card keeps its UID and each value that the vdir did not change.
  out.merged = card;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < card.values.size(); ++i) {
    const bool cardChanged = card.values[i] != base.values[i];
    const bool vdirChanged = vdir.values[i] != base.values[i];
    // With base "1", card "2" and vdir "1" the card's value stands; if both sides changed to "2"
    // there is no conflict either.
    if (!vdirChanged || card.values[i] == vdir.values[i]) continue;
    if (!cardChanged) {
      out.merged.values[i] = vdir.values[i];
      continue;
    }
    out.conflicts.push_back(static_cast<int>(i));
    // If the vdir side emptied the field, the conflict is still listed but there is no value to
    // keep in the note.
    if (prefer == Prefer::vdir) {
      out.merged.values[i] = vdir.values[i];
    } else if (prefer == Prefer::neither && !vdir.values[i].empty()) {
      kept.push_back(std::string(syncFieldName(static_cast<int>(i))) + " (on the phone): " +
                     oneLine(vdir.values[i]));
    }
  }
  // The other values close the note's text, where the notepad shows them first.
  std::string& note = out.merged.values[noteField];
  // Added only after the loop, because merging the note field itself could replace lines put there
  // earlier. A phone conflict adds a line such as "Phone 1 (on the phone): 555".
  for (const std::string& line : kept) {
    if (!note.empty()) note += '\n';
    note += line;
  }
  return out;
}

// Both lists must be of equal length; a differing UID is not reported.
std::string changedFieldNames(const SyncFields& from, const SyncFields& to) {
  std::string out;
  for (std::size_t i = 0; i < from.values.size(); ++i) {
    if (from.values[i] == to.values[i]) continue;
    if (!out.empty()) out += ", ";
    out += syncFieldName(static_cast<int>(i));
  }
  return out;
}

}  // namespace wren::contacts
