/*
 * Turns a stream of vCard lines into contacts, one per call, holding one physical line of
 * look-ahead and, at most, one already consumed BEGIN between calls. nextLogical joins continued
 * lines; next splits each, sorts it by name, decodes its value to UTF-8 and stores it. The
 * decoding order is fixed: parameters, quoted-printable, character set, line breaks, splitting
 * into components, and backslash escapes last. Labels tied to a number or address by group are
 * gathered on the way and applied by finish just before a contact is returned. The views in the
 * split property last only until the next logical line is read.
 */
#include "contacts/vcard_reader.h"

#include <algorithm>
#include <array>
#include <map>

#include "contacts/byte_scan.h"
#include "contacts/contact_values.h"
#include "contacts/text_encoding.h"
#include "platform/ascii.h"

namespace wren::contacts {

namespace {

// A contact keeps at most this many numbers and addresses; only the first ones matter, and a
// card that never ends must not grow without bound.
constexpr std::size_t mostPhones = 32;
constexpr std::size_t mostAddresses = 16;
// Bounds the emails and the web addresses, each list by itself; the properties kept under their
// own names are bounded by mostPhones. Entries past a bound are dropped without a report.
constexpr std::size_t mostTexts = 16;

using Property = VCardProperty;

template <std::size_t n>
bool is(std::string_view text, const char (&word)[n]) {
  return isWord(text, word);
}
bool same(std::string_view a, std::string_view b) { return sameWord(a, b); }
bool contains(std::string_view text, std::string_view word) { return containsWord(text, word); }
std::size_t placeOf(std::string_view text, char c) {
  const std::size_t at = text.find(c);
  return at == std::string_view::npos ? text.size() : at;
}

// The properties the reader acts on.
enum class Known {
  other, begin, end, agent, fn, n, org, tel, adr, note, noteLine, label, email, title, bday, url,
  uid, nickname, binary, skipped, ownOther,
};

// Sorts a name by length first, so the two private properties must differ in length from every
// other case or the switch will not compile. They are compared with same because is needs a word
// in small letters and theirs are capitals.
Known knownName(std::string_view name) {
  // Every line is looked up: its length leaves one or a few names to compare.
  switch (name.size()) {
    case 1:
      return is(name, "n") ? Known::n : Known::other;
    case 2:
      return is(name, "fn") ? Known::fn : Known::other;
    case 3:
      if (is(name, "tel")) return Known::tel;
      if (is(name, "adr")) return Known::adr;
      if (is(name, "end")) return Known::end;
      if (is(name, "org")) return Known::org;
      if (is(name, "url")) return Known::url;
      if (is(name, "uid")) return Known::uid;
      if (is(name, "key")) return Known::binary;
      if (is(name, "rev")) return Known::skipped;
      return Known::other;
    case 4:
      if (is(name, "note")) return Known::note;
      if (is(name, "bday")) return Known::bday;
      if (is(name, "logo")) return Known::binary;
      return Known::other;
    case 5:
      if (is(name, "begin")) return Known::begin;
      if (is(name, "agent")) return Known::agent;
      if (is(name, "email")) return Known::email;
      if (is(name, "title")) return Known::title;
      if (is(name, "photo")) return Known::binary;
      if (is(name, "sound")) return Known::binary;
      return Known::other;
    case 6:
      return is(name, "prodid") ? Known::skipped : Known::other;
    case 7:
      return is(name, "version") ? Known::skipped : Known::other;
    case 8:
      return is(name, "nickname") ? Known::nickname : Known::other;
    case 12:
      return is(name, "clientpidmap") ? Known::skipped : Known::other;
    case otherProperty.size():
      return same(name, otherProperty) ? Known::ownOther : Known::other;
    case 9:
      return is(name, "x-ablabel") ? Known::label : Known::other;
    case noteLineProperty.size():
      return same(name, noteLineProperty) ? Known::noteLine : Known::other;
    default:
      return Known::other;
  }
}

// How a TEL's types rank it: fax only when it is not a voice number as well.
PhoneRank rankOf(const Property& p) {
  // The order of the tests decides mixed types: "fax,pref" is fax, "fax,voice,pref" is preferred,
  // "pager,pref" is preferred, and "pager" alone is other. A number with no known type ranks as
  // voice.
  const bool voice = (p.types & (typeVoice | typeCell)) != 0;
  if ((p.types & typeFax) != 0 && !voice) return PhoneRank::fax;
  if ((p.types & typePreferred) != 0) return PhoneRank::preferred;
  if ((p.types & typePager) != 0 && !voice) return PhoneRank::other;
  return PhoneRank::voice;
}

// What one call of next must remember besides the contact itself. Numbers and addresses are noted
// by index, not by pointer, because their vectors may move as they grow. The flags make the first
// property of a kind win even when its value is empty.
struct Pending {
  explicit Pending(Contact& c) : contact(c) {}
  Contact& contact;
  std::vector<std::pair<std::size_t, std::string>> phoneGroups;
  std::vector<std::pair<std::size_t, std::string>> addressGroups;
  std::map<std::string, std::string, std::less<>> labels;
  bool haveName = false, haveStructuredName = false, haveNote = false, haveOrganization = false,
       haveTitle = false, haveBirthday = false;
};

// Applies the group labels, which may stand before or after the line they name, so it can run only
// once the whole card has been read. Every path of next that returns true calls it first.
void finish(Pending& pending) {
  Contact& c = pending.contact;
  for (const auto& [i, group] : pending.phoneGroups) {
    const auto label = pending.labels.find(group);
    if (label == pending.labels.end()) continue;
    // Fax is tested first, so "other fax" ranks as fax. A label with none of these words leaves
    // the rank from the TYPE words but still replaces the kind.
    if (contains(label->second, "fax"))
      c.phones[i].rank = PhoneRank::fax;
    else if (contains(label->second, "pager") || contains(label->second, "other"))
      c.phones[i].rank = PhoneRank::other;
    // The label a program gave the number says its kind better than the TYPE words.
    c.phones[i].kind = kindOfLabel(label->second);
  }
  for (const auto& [i, group] : pending.addressGroups) {
    const auto label = pending.labels.find(group);
    if (label == pending.labels.end()) continue;
    // A label can only add the home mark: one without "home" leaves a mark set by TYPE=home in
    // place.
    if (contains(label->second, "home")) c.addresses[i].home = true;
    c.addresses[i].kind = kindOfLabel(label->second);
  }
}

}  // namespace

// Puts one logical line into logicalView_, reading on until a physical line does not continue it;
// that line waits in ahead_ for the next call. The view points into the source or into logical_,
// and is good only until the next call.
bool VCardReader::nextLogical() {
  std::string_view line;
  if (!started_) {
    started_ = true;
    if (source_.next(line)) {
      ahead_ = line;
      aheadLine_ = source_.lineNumber();
      aheadCut_ = source_.lineCut();
      haveAhead_ = true;
    }
  }
  if (!haveAhead_) return false;
  // The line read ahead stays valid through one more read: a line that nothing continues,
  // most of them, is taken where it lies, and only a folded one is put together.
  const std::string_view first = ahead_;
  bool joined = false;
  // A joined line is reported under the number of its first physical line.
  logicalLine_ = aheadLine_;
  logicalCut_ = aheadCut_;
  haveAhead_ = false;
  // Quoted-printable values of 2.1 go on after a "=" at the line's end, without the leading
  // blank of folding.
  const auto printable = [](std::string_view text) {
    // Only the part before the first colon is searched, so the words inside a value do not count.
    // Without this test a base64 value ending in "=" would swallow the property after it.
    const std::size_t colon = text.find(':');
    return colon != std::string_view::npos && contains(text.substr(0, colon), "QUOTED-PRINTABLE");
  };
  while (source_.next(line)) {
    // Taken afresh on each turn, since appending may move the bytes of logical_.
    const std::string_view sofar = joined ? std::string_view(logical_) : first;
    const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    const bool softBreak = !sofar.empty() && sofar.back() == '=' && printable(sofar);
    if (!folded && !softBreak) {
      ahead_ = line;
      aheadLine_ = source_.lineNumber();
      aheadCut_ = source_.lineCut();
      haveAhead_ = true;
      break;
    }
    if (!joined) {
      // The copy has to be made now: another read of the source would end the life of first.
      logical_.assign(first);
      joined = true;
    }
    if (softBreak) logical_.pop_back();
    // After a soft break a leading blank is part of the value and stays: "ab=" followed by " cd"
    // gives "ab cd". In plain folding the blank is only the mark of the fold and goes.
    if (folded && !softBreak) line.remove_prefix(1);
    if (logical_.size() + line.size() > SourceText::defaultLongestLine) {
      // The piece is dropped and the line marked as cut, so that next reports a property it would
      // otherwise store with part of its value gone.
      logicalCut_ = true;
      continue;
    }
    logical_.append(line);
    logicalCut_ = logicalCut_ || source_.lineCut();
  }
  logicalView_ = joined ? std::string_view(logical_) : first;
  return true;
}

bool VCardReader::next(Contact& contact) {
  contact.reset();
  Pending pending(contact);
  bool inCard = false;
  int depth = 0;
  bool afterEmptyAgent = false;
  Property& p = property_;
  // resumeBegin_ is tested first so that no line is read for it: the BEGIN was consumed by the
  // call before, and reading here would lose the first property of the new card.
  while (resumeBegin_ || nextLogical()) {
    if (resumeBegin_) {
      // The card before ended without its END: this BEGIN starts the next one.
      resumeBegin_ = false;
      inCard = true;
      contact.line = resumeLine_;
      continue;
    }
    const std::string_view line = logicalView_;
    if (line.empty() || ((line[0] == ' ' || line[0] == '\t') &&
                         line.find_first_not_of(" \t") == std::string_view::npos))
      continue;
    if (!splitLine(line, p)) {
      report_.add(logicalLine_);
      continue;
    }
    const Known known = knownName(p.name);
    const bool isBegin = known == Known::begin && is(p.value, "vcard");
    const bool isEnd = known == Known::end && is(p.value, "vcard");
    if (!inCard) {
      if (isBegin) {
        inCard = true;
        contact.line = logicalLine_;
      } else {
        report_.add(logicalLine_);
      }
      continue;
    }
    if (isBegin) {
      // A BEGIN after an empty AGENT opens a card inside this one. AGENT, BEGIN, FN, END, TEL
      // takes depth to 1 and back to 0: the FN is passed over and the TEL belongs to the outer
      // contact.
      if (afterEmptyAgent || depth > 0) {
        ++depth;
        continue;
      }
      // The unfinished card is reported by the line of its own BEGIN, yet what it gave is still
      // returned as a contact.
      report_.add(contact.line);
      resumeBegin_ = true;
      resumeLine_ = logicalLine_;
      finish(pending);
      return true;
    }
    if (isEnd) {
      if (depth > 0) {
        --depth;
        continue;
      }
      finish(pending);
      return true;
    }
    if (depth > 0) continue;
    // Set anew by each property of the outer card, so any property between the AGENT and a BEGIN
    // makes that BEGIN start a new contact instead of a nested one.
    afterEmptyAgent = known == Known::agent && p.value.empty();
    if (known == Known::agent || known == Known::begin || known == Known::end ||
        known == Known::skipped)
      continue;
    // A photo, a logo, a sound or a key, and any value of bytes, has no place on a card.
    if (known == Known::binary) {
      // Counted under the line where the card begins, not the line of the value.
      notKept_.add(contact.line);
      continue;
    }
    // Must come before the tests for binary and quoted-printable values, the character set and
    // rankOf, which all read what it fills in.
    takeParams(p);
    if (isBinary(p) || (known == Known::other && p.value.substr(0, 5) == "data:")) {
      notKept_.add(contact.line);
      continue;
    }
    // Tested after the binary values, so an overlong photo counts as not kept rather than as not
    // understood.
    if (logicalCut_) {
      report_.add(logicalLine_);
      continue;
    }
    // The value as UTF-8 with its line breaks as LF; most values are already so, and are
    // taken where they lie.
    std::string_view raw = p.value;
    if (isQuotedPrintable(p)) {
      // bytes_ owns the decoded value that raw then points to. This precedes the character set
      // because quoted-printable hides bytes of that set.
      bytes_ = decodeQuotedPrintable(raw);
      raw = bytes_;
    }
    std::string_view text = raw;
    const bytes::AsciiScan scan = bytes::scanAscii(raw);
    bool carriageReturn = scan.carriageReturn;
    bool escapes = scan.backslash;
    // A named character set is always converted from, even for plain ASCII bytes. Without one,
    // only a value that is not valid UTF-8 is converted.
    if (!p.charset.empty() || (!scan.ascii && !isValidUtf8(raw))) {
      const bool clean =
          p.charset.empty() ? asUtf8(raw, text_) : charsetToUtf8(raw, p.charset, text_);
      // A value that did not convert cleanly is reported but still stored as far as it could be
      // read.
      if (!clean) report_.add(logicalLine_);
      text = text_;
      // The scan looked at the bytes before conversion, so both marks are found again in the new
      // text.
      carriageReturn = placeOf(text, '\r') != text.size();
      escapes = placeOf(text, '\\') != text.size();
    }
    if (carriageReturn) {
      // text may already point into text_, so it is copied before text_ is overwritten.
      text_ = withLineBreaks(std::string(text));
      text = text_;
    }

    if (known == Known::fn) {
      if (!pending.haveName) unescapeInto(contact.formattedName, text, escapes);
      pending.haveName = true;
    } else if (known == Known::n) {
      if (!pending.haveStructuredName) {
        // Split before the escapes are undone, or an escaped semicolon would divide a name:
        // "Doe\;Ray;Ann" gives the family name "Doe;Ray" and the given name "Ann".
        const auto parts = components<5>(text);
        unescapeInto(contact.familyName, parts[0], escapes);
        unescapeInto(contact.givenName, parts[1], escapes);
        unescapeInto(contact.additionalNames, parts[2], escapes);
        unescapeInto(contact.prefixes, parts[3], escapes);
        unescapeInto(contact.suffixes, parts[4], escapes);
      }
      pending.haveStructuredName = true;
    } else if (known == Known::org) {
      if (!pending.haveOrganization) {
        const auto parts = components<4>(text);
        unescapeInto(contact.organization, parts[0], escapes);
        // The units after the first are joined and empty ones skipped: "Firm;Sales;;West" gives
        // the department "Sales, West".
        for (std::size_t k = 1; k < parts.size(); ++k) {
          const std::string unit = unescaped(parts[k], escapes);
          if (unit.empty()) continue;
          if (!contact.department.empty()) contact.department += ", ";
          contact.department += unit;
        }
      }
      pending.haveOrganization = true;
    } else if (known == Known::tel) {
      if (contact.phones.size() >= mostPhones) continue;
      Phone& phone = contact.phones.emplace_back();
      unescapeInto(phone.number, text, escapes);
      if (phone.number.size() >= 4 && is(std::string_view(phone.number).substr(0, 4), "tel:"))
        phone.number.erase(0, 4);
      // Rank and kind from the TYPE words are provisional: finish may replace them when the
      // number's group has a label.
      phone.rank = rankOf(p);
      phone.kind = kindOfLabel(typeWordsOf(p.params));
      if (!p.group.empty())
        pending.phoneGroups.emplace_back(contact.phones.size() - 1, std::string(p.group));
    } else if (known == Known::adr) {
      if (contact.addresses.size() >= mostAddresses) continue;
      const auto parts = components<7>(text);
      Address& a = contact.addresses.emplace_back();
      unescapeInto(a.country, parts[6], escapes);
      a.kind = kindOfLabel(typeWordsOf(p.params));
      unescapeInto(a.street, parts[2], escapes);
      // The first component stands in only when there is no street. The second is then added after
      // a comma: street "Mill 1" with "Flat 2" becomes "Mill 1, Flat 2".
      if (a.street.empty()) unescapeInto(a.street, parts[0], escapes);
      if (!parts[1].empty()) {
        const std::string extended = unescaped(parts[1], escapes);
        if (!extended.empty()) a.street = a.street.empty() ? extended : a.street + ", " + extended;
      }
      unescapeInto(a.city, parts[3], escapes);
      unescapeInto(a.state, parts[4], escapes);
      unescapeInto(a.zip, parts[5], escapes);
      a.home = (p.types & typeHome) != 0;
      if (!p.group.empty())
        pending.addressGroups.emplace_back(contact.addresses.size() - 1, std::string(p.group));
    } else if (known == Known::note) {
      if (!pending.haveNote) unescapeInto(contact.note, text, escapes);
      pending.haveNote = true;
    } else if (known == Known::noteLine) {
      // Unlike the whole note, the last one in the card wins.
      contact.noteLine = unescaped(text, escapes);
    } else if (known == Known::email) {
      if (contact.emails.size() < mostTexts) {
        contact.emails.push_back(unescaped(text, escapes));
        const std::string& e = contact.emails.back();
        if (e.size() >= 7 && is(std::string_view(e).substr(0, 7), "mailto:"))
          contact.emails.back().erase(0, 7);
      }
    } else if (known == Known::url) {
      if (contact.webs.size() < mostTexts) contact.webs.push_back(unescaped(text, escapes));
    } else if (known == Known::title) {
      if (!pending.haveTitle) unescapeInto(contact.title, text, escapes);
      pending.haveTitle = true;
    } else if (known == Known::bday) {
      if (!pending.haveBirthday) {
        contact.birthday = isoBirthday(unescaped(text, escapes));
        // Apple's 3.0 form of a birthday without a year: the year it stands for left out.
        const std::string omitted = paramValue(p.params, "x-apple-omit-year");
        // With 1604 as the omitted year, "1604-05-17" becomes "--0517". The length test keeps the
        // two substr calls inside the date, and any other year leaves it whole.
        if (!omitted.empty() && contact.birthday.size() == 10 &&
            contact.birthday.compare(0, 4, omitted) == 0)
          contact.birthday = "--" + contact.birthday.substr(5, 2) + contact.birthday.substr(8, 2);
      }
      pending.haveBirthday = true;
    } else if (known == Known::nickname) {
      // Goes by the text and not by a flag, so an empty nickname does not keep a later one out;
      // uid works the same way.
      if (contact.nickname.empty()) unescapeInto(contact.nickname, text, escapes);
    } else if (known == Known::other || known == Known::ownOther ||
               (known == Known::label && p.group.empty())) {
      // Kept under its own name, so that nothing a source gives is dropped unsaid.
      if (contact.others.size() < mostPhones) {
        std::string name = known == Known::ownOther ? paramValue(p.params, "x-name")
                                                     : upperAscii(std::string(p.name));
        std::string value = unescaped(text, escapes);
        // An empty value is left out and takes no place in the list.
        if (!value.empty()) contact.others.emplace_back(std::move(name), std::move(value));
      }
    } else if (known == Known::uid) {
      if (contact.uid.empty()) unescapeInto(contact.uid, text, escapes);
    } else if (known == Known::label && !p.group.empty()) {
      // A second label for the same group replaces the first. Groups are matched by exact letters,
      // so "item1" and "ITEM1" are different.
      pending.labels[std::string(p.group)] = unescaped(text, escapes);
    }
  }
  // Outside a card the end of the source is a plain end, and contact is left as reset made it.
  if (!inCard) return false;
  // The source ended inside a card: what it gave is taken, and the card reported.
  report_.add(contact.line);
  finish(pending);
  return true;
}

}  // namespace wren::contacts
