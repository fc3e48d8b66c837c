/*
 * Tells from its characters what a file name stands for, and makes the names of new notes. The
 * tests build on one another: temporaries and note files count as the program's own names, and the
 * test for a card's note lets the note form back in. Only the check before a note's removal and
 * the search for a free name look at the disk.
 */
#include "platform/files/file_names.h"

#include <cstdio>
#include <string>

#include "platform/files/files.h"

namespace wren {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isPlainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos && name != "." && name != "..";
}

bool isNoteFileName(std::string_view name) {
  // Eight characters of time, a full stop and one to three digits make 10 to 12, which also keeps
  // the indexing below in range. Only the form is tested: 99-99-99.999 passes.
  if (name.size() < 10 || name.size() > 12) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    const bool separator = i == 2 || i == 5;
    if (separator ? name[i] != '-' : !isDigit(name[i])) return false;
  }
  if (name[8] != '.') return false;
  for (std::size_t i = 9; i < name.size(); ++i)
    if (!isDigit(name[i])) return false;
  return true;
}

namespace {

std::string upperCase(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

TemporaryName temporaryNameOf(std::string_view name) {
  const std::string upper = upperCase(name);
  const auto endsWith = [&](std::string_view end) {
    return upper.size() > end.size() && upper.ends_with(end);
  };
  if (endsWith(".$$$")) return TemporaryName::replacement;
  if (endsWith(".TMP")) return TemporaryName::cardRewrite;
  if (upper.starts_with(".WREN-ARRIVALS.") && upper.size() > 15) return TemporaryName::arrivals;
  // More than 7 characters leaves at least one between the leading full stop and .NOTES: .A.NOTES,
  // with 8, is the shortest accepted.
  if (upper.size() > 7 && upper[0] == '.' && endsWith(".NOTES")) return TemporaryName::importNotes;
  return TemporaryName::none;
}

bool isOwnFileName(std::string_view name) {
  if (temporaryNameOf(name) != TemporaryName::none) return true;
  const std::string upper = upperCase(name);
  static constexpr std::string_view ownNames[] = {"WREN.PRM",     "WRENFILE",  "WRENAREA.TXT",
                                                  "WRENDIAL.TXT", "MACRO.PRM", "FW.LOG"};
  for (std::string_view own : ownNames)
    if (upper == own) return true;
  static constexpr std::string_view ownExtensions[] = {".WFL", ".TMP", ".BAK"};
  for (std::string_view extension : ownExtensions)
    if (upper.size() > extension.size() && upper.ends_with(extension)) return true;
  // The sync's base copies beside a card file (".LIST.WFL.sync"): no temporary, but the
  // state every later sync compares with, which nothing else may take or clear away.
  constexpr std::string_view syncBase = ".WFL.SYNC";
  if (upper.size() > syncBase.size() + 1 && upper.front() == '.' && upper.ends_with(syncBase))
    return true;
  return isNoteFileName(name);
}

bool isCardNoteName(std::string_view name) {
  // Note files count as own files too, so their form is let through before that test can turn them
  // away.
  return isPlainName(name) && (isNoteFileName(name) || !isOwnFileName(name));
}

bool isNoteFile(const std::string& name) { return isNoteFileName(name) && isRegularFile(name); }

std::string noteFileName(int secondsOfDay, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d.%d", secondsOfDay / 3600 % 24,
                secondsOfDay / 60 % 60, secondsOfDay % 60, day);
  return text;
}

std::string freeNoteFileName(int secondsOfDay, int day) {
  constexpr int secondsPerDay = 24 * 60 * 60;
  // From 86399 the next step gives (86399 + 1) % 86400 = 0, so 00-00-00 with the same day is
  // tried.
  for (int step = 0; step < secondsPerDay; ++step) {
    std::string name = noteFileName((secondsOfDay + step) % secondsPerDay, day);
    if (!fileExists(name)) return name;
  }
  // Every second of the day taken: a directory of 86,400 notes of one day. The plain name is
  // then no worse than any other.
  return noteFileName(secondsOfDay, day);
}

int dayOfYear(int year, int month, int day) {
  static constexpr int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // For 1 March 2024 this is 59 days before March, plus 1, plus 1 for the leap day: 61. The year
  // 1900 has no leap day, 2000 has one.
  return before[(month - 1) % 12] + day + (leap && month > 2 ? 1 : 0);
}

}  // namespace wren
