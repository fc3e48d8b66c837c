/*
 * Splits vCard text into logical lines that remember their byte ranges, and uses those ranges to
 * carry a change between two written cards over to a third text. The two written cards are
 * compared with each other line by line, per property name. Only the differences are then looked
 * up in the file, by a looser comparison of values, and become byte-range edits. The edits are
 * spliced into the file's original bytes, so lines without an edit never pass through a parser and
 * writer.
 */
#include "contacts/sync_vcard_text.h"

#include <algorithm>
#include <map>

#include "contacts/text_encoding.h"
#include "platform/ascii.h"

namespace wren::contacts {

namespace {

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The end of the physical line that starts at `at`, its line end included.
std::size_t lineEnd(std::string_view bytes, std::size_t at) {
  const std::size_t lf = bytes.find('\n', at);
  return lf == std::string_view::npos ? bytes.size() : lf + 1;
}

// Takes off at most one LF and then one CR, so both CRLF and bare LF files give the same logical
// lines.
std::string_view withoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Where the value begins: after the first colon outside quotes.
std::size_t valueStart(std::string_view logical) {
  // A quoted parameter may hold a colon: in X;P="a:b":c the colon at index 6 is passed over and
  // 10, the index of c, is returned.
  bool quoted = false;
  for (std::size_t i = 0; i < logical.size(); ++i) {
    if (logical[i] == '"') quoted = !quoted;
    if (logical[i] == ':' && !quoted) return i + 1;
  }
  return std::string_view::npos;
}

std::vector<RawProperty> propertiesOf(std::string_view bytes) {
  std::vector<RawProperty> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    RawProperty p;
    p.begin = at;
    std::size_t end = lineEnd(bytes, at);
    std::string logical(withoutLineEnd(bytes.substr(at, end - at)));
    // A line starting with a blank continues the one before, and just that one blank is dropped.
    // "NOTE:ab", CRLF, " c", CRLF gives the value "abc" with begin 0 and end 13.
    while (end < bytes.size() && (bytes[end] == ' ' || bytes[end] == '\t')) {
      const std::size_t next = lineEnd(bytes, end);
      logical += withoutLineEnd(bytes.substr(end + 1, next - end - 1));
      end = next;
    }
    p.end = end;
    at = end;
    // Empty lines yield no property, so no edit can replace them.
    if (logical.empty()) continue;
    // With neither separator the whole line is the name and the value stays empty.
    const std::size_t nameEnd = logical.find_first_of(";:");
    std::string_view name = std::string_view(logical).substr(0, nameEnd);
    // A group prefix is cut off, so "item1.TEL" is found as "TEL".
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
      name.remove_prefix(dot + 1);
    p.name = upper(name);
    const std::size_t v = valueStart(logical);
    if (v != std::string_view::npos) p.value = logical.substr(v);
    out.push_back(std::move(p));
  }
  return out;
}

// A value as two writers of one card may spell it: no escapes, no letter case, no blanks at
// its ends.
std::string normalized(std::string_view value) {
  // Serves matching only, never output: "Main St\, 5" and "main st, 5" both become "main st, 5".
  std::string out;
  for (const char c : value)
    if (c != '\\') out += lowerAsciiByte(c);
  return trimRight(std::string(trimLeft(out)));
}

// The logical line of a property: name, parameters and value, as a writer's line is
// compared with the same writer's.
std::string logicalOf(std::string_view bytes, const RawProperty& p) {
  // Unfolds but keeps case and escapes, so a change of case alone counts as a change, while
  // different folding does not.
  std::string out;
  std::size_t at = p.begin;
  bool first = true;
  while (at < p.end) {
    const std::size_t end = lineEnd(bytes, at);
    std::string_view line = withoutLineEnd(bytes.substr(at, end - at));
    if (!first && !line.empty()) line.remove_prefix(1);
    out += line;
    first = false;
    at = end;
  }
  return out;
}

// Replaces the bytes from begin up to end with text: equal bounds insert, an empty text deletes.
struct Edit {
  std::size_t begin, end;
  std::string text;
};

}  // namespace

RawCard readRawCard(std::string_view bytes) {
  RawCard card;
  if (!isValidUtf8(bytes)) {
    card.fault = "not UTF-8";
    return card;
  }
  card.properties = propertiesOf(bytes);
  int begins = 0, ends = 0;
  for (const RawProperty& p : card.properties) {
    if (p.name == "BEGIN" && upper(trimRight(p.value)) == "VCARD") ++begins;
    if (p.name == "END" && upper(trimRight(p.value)) == "VCARD") ++ends;
    // The first UID that is not blank wins; later ones are ignored.
    if (p.name == "UID" && card.uid.empty()) card.uid = trimRight(std::string(trimLeft(p.value)));
  }
  if (begins == 0 || ends == 0)
    card.fault = "not a vCard";
  else if (begins > 1)
    card.fault = "holds " + std::to_string(begins) + " cards";
  else if (card.uid.empty())
    card.fault = "has no UID";
  return card;
}

std::string patchedCard(std::string_view file, std::string_view before, std::string_view after) {
  const std::vector<RawProperty> fileProps = propertiesOf(file);
  const std::vector<RawProperty> beforeProps = propertiesOf(before);
  const std::vector<RawProperty> afterProps = propertiesOf(after);
  // The lines of each property on either side, in their order.
  struct Sides {
    std::vector<std::string> before, after;
    // Runs parallel to after: the index in afterProps of each line, needed to fetch its raw bytes.
    std::vector<std::size_t> afterAt;
  };
  // A name found on one side only still gets an entry, with the other side empty, so wholly new
  // and wholly dropped properties take the same path.
  std::map<std::string, Sides> byName;
  for (const RawProperty& p : beforeProps) byName[p.name].before.push_back(logicalOf(before, p));
  for (std::size_t i = 0; i < afterProps.size(); ++i) {
    Sides& s = byName[afterProps[i].name];
    s.after.push_back(logicalOf(after, afterProps[i]));
    s.afterAt.push_back(i);
  }
  std::vector<Edit> edits;
  // Keeps two removed lines from claiming the same line of the file.
  std::vector<bool> used(fileProps.size(), false);
  for (auto& [name, sides] : byName) {
    if (sides.before == sides.after || name == "BEGIN" || name == "END" || name == "VERSION")
      continue;
    // What each side has that the other has not, each line once.
    std::vector<std::string> removed;
    std::vector<bool> afterTaken(sides.after.size(), false);
    std::vector<std::string> common;
    // Lines pair off one to one, so duplicates count: two equal lines before and one after leave
    // one removed.
    for (const std::string& b : sides.before) {
      bool found = false;
      for (std::size_t j = 0; j < sides.after.size(); ++j) {
        if (!afterTaken[j] && sides.after[j] == b) {
          afterTaken[j] = found = true;
          // Values of unchanged lines are remembered so that the fallback search below does not
          // give up their lines in the file.
          common.push_back(normalized(b.substr(std::min(b.size(), valueStart(b)))));
          break;
        }
      }
      if (!found) removed.push_back(b);
    }
    std::vector<std::size_t> added;
    for (std::size_t j = 0; j < sides.after.size(); ++j)
      if (!afterTaken[j]) added.push_back(sides.afterAt[j]);
    // Copies the line with its folding as written, and completes a missing line end so the next
    // line cannot run into it.
    const auto afterBytes = [&](std::size_t k) {
      const RawProperty& p = afterProps[k];
      std::string text(after.substr(p.begin, p.end - p.begin));
      if (text.empty() || text.back() != '\n') text += "\r\n";
      return text;
    };
    // The file's line each removed one stands for: the same value, else one of that
    // property that no unchanged line stands for.
    std::vector<std::size_t> matched;
    for (const std::string& r : removed) {
      const std::string value = normalized(r.substr(std::min(r.size(), valueStart(r))));
      // The list's size means no match yet. The second search runs only if the first found
      // nothing, as when the file spells a number "(555) 0100" and the written card "555-0100".
      std::size_t hit = fileProps.size();
      for (std::size_t i = 0; i < fileProps.size() && hit == fileProps.size(); ++i)
        if (!used[i] && fileProps[i].name == name && normalized(fileProps[i].value) == value)
          hit = i;
      for (std::size_t i = 0; i < fileProps.size() && hit == fileProps.size(); ++i)
        if (!used[i] && fileProps[i].name == name &&
            std::find(common.begin(), common.end(), normalized(fileProps[i].value)) ==
                common.end())
          hit = i;
      // With nothing to replace, an added line stays over and is inserted further down.
      if (hit == fileProps.size()) continue;
      used[hit] = true;
      matched.push_back(hit);
    }
    std::sort(matched.begin(), matched.end());
    std::size_t next = 0;
    // In file order, each matched line takes the next added one. With two matched and one added,
    // the first is replaced and the second deleted.
    for (const std::size_t hit : matched) {
      edits.push_back({fileProps[hit].begin, fileProps[hit].end,
                       next < added.size() ? afterBytes(added[next]) : std::string()});
      if (next < added.size()) ++next;
    }
    if (next == added.size()) continue;
    // The rest after the last line of the property, else before END.
    std::size_t at = std::string::npos;
    // No break here, so the last line of that name decides.
    for (std::size_t i = 0; i < fileProps.size(); ++i)
      if (fileProps[i].name == name) at = fileProps[i].end;
    if (at == std::string::npos) {
      for (std::size_t i = fileProps.size(); i-- > 0;)
        if (fileProps[i].name == "END") {
          at = fileProps[i].begin;
          break;
        }
    }
    // A file without END gets the lines at its very end.
    if (at == std::string::npos) at = file.size();
    std::string text;
    for (; next < added.size(); ++next) text += afterBytes(added[next]);
    edits.push_back({at, at, std::move(text)});
  }
  // Lines put in end as the file's own lines do.
  const std::size_t firstEnd = file.find('\n');
  // The first line end decides for the whole file; if it is a bare LF, the CR before each LF in
  // the inserted text is dropped. A file with no LF keeps CRLF.
  if (firstEnd != std::string_view::npos && (firstEnd == 0 || file[firstEnd - 1] != '\r')) {
    for (Edit& e : edits) {
      std::string text;
      for (std::size_t i = 0; i < e.text.size(); ++i)
        if (!(e.text[i] == '\r' && i + 1 < e.text.size() && e.text[i + 1] == '\n')) text += e.text[i];
      e.text = std::move(text);
    }
  }
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  std::string out;
  out.reserve(file.size() + 256);
  std::size_t at = 0;
  for (const Edit& e : edits) {
    // A file whose last line has no line end gets one before a line added after it.
    out.append(file.substr(at, e.begin - at));
    if (!e.text.empty() && !out.empty() && out.back() != '\n') out += '\n';
    out += e.text;
    at = std::max(at, e.end);
  }
  out.append(file.substr(at));
  return out;
}

std::string newCardFile(std::string_view written, std::string_view uid) {
  // Looking for the line break too keeps a "UID:" inside a value, as in "NOTE:UID: 7", from
  // counting as the property.
  if (written.find("\r\nUID:") != std::string_view::npos) return std::string(written);
  std::string out(written);
  const std::size_t version = out.find("VERSION:");
  // The 2 steps over the CRLF, so the new line starts right after VERSION, or after the first line
  // when there is no VERSION. The text must therefore have CRLF line ends.
  const std::size_t at = version == std::string::npos ? out.find("\r\n") + 2
                                                      : out.find("\r\n", version) + 2;
  std::string line = "UID:" + std::string(uid) + "\r\n";
  out.insert(at, line);
  return out;
}

}  // namespace wren::contacts
