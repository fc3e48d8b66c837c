/*
 * Turns wflcards' arguments into requests, runs them and gives back an exit status. runCommand
 * takes the first argument as the command and hands the rest to the function for it: import,
 * export and query are parsed here, while sync and resolve go on to runSync and runResolve. The
 * functions here sort their arguments into options and names and refuse a mistake before they call
 * importContacts, exportCards or queryCards. A std::exception that comes out of that work ends as
 * a message on the error stream and a status.
 */
#include "contacts/command_line.h"

#include <exception>
#include <string>
#include <vector>

#include "contacts/command_messages.h"
#include "contacts/export.h"
#include "contacts/import.h"
#include "contacts/sync_command.h"
#include "core/settings.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include <sys/stat.h>

namespace wren::contacts {

namespace {

// Query uses partly when no card matched, and import also uses it when the card file is in use.
// fail() returns its own literal 2, so failed must keep that value for both to mean the same.
constexpr int taken = 0, partly = 1, failed = 2;

constexpr const char* usage =
    "usage: wflcards import [--wait] [--map FIELD=COLUMN[+COLUMN],...] SOURCE... INTO.WFL\n"
    "       wflcards export [--format vcard|csv] [--vcard3] FROM.WFL OUT.vcf|OUT.csv\n"
    "       wflcards export [--vcard3] --vdir DIR FROM.WFL\n"
    "       wflcards query [--vcard] TEXT [FILE.WFL]\n"
    "       wflcards sync [--dry-run] [--prefer wrenfold|vdir] [--force-delete] CARDS.WFL VDIR\n"
    "       wflcards resolve [--prefer wrenfold|vdir] CARDS.WFL VDIR-VERSION SERVER-VERSION\n"
    "       wflcards --help | --version\n";

constexpr const char* help =
    "\n"
    "import   adds the contacts of vCard and CSV files to a card file; a card file holds\n"
    "         at most 32,767 cards, and contacts beyond that are not added (counted as\n"
    "         \"not added: card file full\" with their lines, status 1). A card file open\n"
    "         in wrenfd82 is refused (status 1) unless --wait is given, which waits.\n"
    "         Status 0 only when every contact was added whole.\n"
    "export   writes every card as vCard 4.0 (3.0 with --vcard3), CSV, or with --vdir one\n"
    "         .vcf file per card named by its UID; a card without a UID is given one,\n"
    "         kept in its note file.\n"
    "query    prints the cards whose name, city or numbers hold TEXT.\n";

bool isDirectory(const std::string& name) {
  struct stat st;
  // stat follows symbolic links, so a link to a directory counts; a failing stat, as for a missing
  // name, gives false.
  return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An option of no command: a typing mistake, never a file name (a file whose name begins with
// "--" is still reached as ./--name).
bool isUnknownOption(const std::string& arg) { return arg.size() > 2 && arg.rfind("--", 0) == 0; }

// A mistake in the command line: what was wrong, then the usage as it is written.
int usageMistake(const Console& console, const std::string& message) {
  fail(console, message);
  // The usage is written directly because fail() passes its text through printable, which would
  // turn the line breaks into question marks.
  std::fputs(usage, console.err);
  return failed;
}

int unknownOption(const Console& console, const std::string& arg) {
  return usageMistake(console, "unknown option " + arg);
}

// The card file the main program opens by default: its Default File setting, else WREN.WFL.
std::string defaultCardFile() {
  if (fileExists(settingsFileName)) {
    try {
      // A PlatformError from reading or parsing falls through to the built-in default below; other
      // exceptions reach the caller, where runQuery's try block covers the call.
      return parseSettings(readWholeFile(settingsFileName)).defaultFile;
    } catch (const PlatformError&) {
    }
  }
  return Settings{}.defaultFile;
}

int runImport(const std::vector<std::string>& args, const Console& console, const Clock& clock) {
  ImportRequest request;
  std::vector<std::string> names;
  // Options may stand before, between or after the names. An option with a separate value steps i
  // past it, so the value is not taken for a name or an option in its turn.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--map") {
      if (i + 1 == args.size()) return fail(console, "--map needs a mapping");
      std::string message;
      // Repeated --map options add up in the same request; a field named again has its columns
      // replaced.
      if (!parseColumnMap(args[++i], request.columns, message)) return fail(console, message);
    } else if (args[i].rfind("--map=", 0) == 0) {
      std::string message;
      if (!parseColumnMap(args[i].substr(6), request.columns, message))
        return fail(console, message);
    } else if (args[i] == "--wait") {
      request.wait = true;
    } else if (isUnknownOption(args[i])) {
      return unknownOption(console, args[i]);
    } else {
      names.push_back(args[i]);
    }
  }
  // One source and the target are the least: "a.vcf b.csv CARDS.WFL" gives the target CARDS.WFL
  // and two sources.
  if (names.size() < 2) return usageMistake(console, "nothing to import");
  request.target = names.back();
  names.pop_back();
  // The last name is written over: a source named there by mistake must not be.
  if (!isCardFileName(request.target))
    return fail(console, "the card file to import into must end in .WFL: " + request.target);
  for (const std::string& source : names)
    if (isCardFileName(source)) return fail(console, "a card file is not a source: " + source);
  request.sources = names;
  request.progress = console.progress;
  try {
    const ImportSummary summary = importContacts(request, clock);
    std::fprintf(console.out, "%s\n", summaryLine(summary).c_str());
    if (!summary.warning.empty())
      std::fprintf(console.err, "wflcards: the cards are in place, but %s\n",
                   printable(summary.warning).c_str());
    return summary.whole() ? taken : partly;
  } catch (const CardFileInUse& e) {
    // The handler for CardFileInUse stands first because the first matching handler is taken. The
    // 2 from fail() is dropped: a card file in use is status 1, as the help text says.
    fail(console, std::string(e.what()) + "; nothing was changed");
    return partly;
  } catch (const std::exception& e) {
    return fail(console, std::string(e.what()) + "; nothing was changed");
  }
}

int runExport(const std::vector<std::string>& args, const Console& console, const Clock& clock) {
  ExportRequest request;
  bool formatGiven = false;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--vcard3") {
      request.version = VCardVersion::v3;
    } else if (args[i] == "--vdir" || args[i].rfind("--vdir=", 0) == 0) {
      if (args[i] == "--vdir") {
        if (i + 1 == args.size()) return fail(console, "--vdir needs a directory");
        request.vdir = args[++i];
      } else {
        request.vdir = args[i].substr(7);
      }
      // An empty directory name has to be refused here, as an empty vdir further down means that
      // --vdir was not given.
      if (request.vdir.empty()) return fail(console, "--vdir needs a directory");
    } else if (args[i] == "--format" || args[i].rfind("--format=", 0) == 0) {
      std::string value;
      if (args[i] == "--format") {
        if (i + 1 == args.size()) return fail(console, "--format needs vcard or csv");
        value = args[++i];
      } else {
        value = args[i].substr(9);
      }
      value = lowerAscii(value);
      if (value == "vcard" || value == "vcf")
        request.format = ExportFormat::vcard;
      else if (value == "csv")
        request.format = ExportFormat::csv;
      else
        return fail(console, "unknown format: " + value);
      // Remembered apart from the format itself, so that a format given outranks the one read from
      // OUT's name, wherever the option stands.
      formatGiven = true;
    } else if (isUnknownOption(args[i])) {
      return unknownOption(console, args[i]);
    } else {
      names.push_back(args[i]);
    }
  }
  if (!request.vdir.empty()) {
    // With --vdir the directory takes the place of OUT, so one name is left.
    if (names.size() != 1) return usageMistake(console, "export --vdir takes FROM.WFL alone");
    if (formatGiven && request.format != ExportFormat::vcard)
      return fail(console, "a vdir holds vCards only");
    request.from = names[0];
  } else {
    if (names.size() != 2) return usageMistake(console, "export takes FROM.WFL and OUT");
    request.from = names[0];
    request.out = names[1];
    if (isCardFileName(request.out))
      return fail(console, "will not write an export over a card file: " + request.out);
    if (!formatGiven) request.format = formatForName(request.out);
  }
  try {
    if (!fileExists(request.from)) return fail(console, "no card file " + request.from);
    if (!request.vdir.empty() && !isDirectory(request.vdir))
      return fail(console, "no directory " + request.vdir);
    std::string warning;
    exportCards(request, clock, &warning);
    // A warning leaves the status at 0: exportCards has returned, so the export counts as done.
    if (!warning.empty()) std::fprintf(console.err, "wflcards: %s\n", printable(warning).c_str());
    return taken;
  } catch (const std::exception& e) {
    return fail(console, e.what());
  }
}

int runQuery(const std::vector<std::string>& args, const Console& console) {
  QueryRequest request;
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a == "--vcard")
      request.vcard = true;
    else if (isUnknownOption(a))
      return unknownOption(console, a);
    else
      names.push_back(a);
  }
  // TEXT comes first and the card file second, so a search text of several words must arrive as
  // one quoted argument.
  if (names.empty() || names.size() > 2)
    return usageMistake(console, "query takes TEXT and a card file");
  request.text = names[0];
  try {
    request.file = names.size() == 2 ? names[1] : defaultCardFile();
    if (!fileExists(request.file)) return fail(console, "no card file " + request.file);
    // A count of zero is status 1, so a script can tell no match from a failure, which is 2.
    return queryCards(request, console.out) > 0 ? taken : partly;
  } catch (const std::exception& e) {
    return fail(console, e.what());
  }
}

}  // namespace

int runCommand(int argc, const char* const* argv, const Console& console, const Clock& clock) {
  // Skips the program's name in argv[0], so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(usage, console.err);
    return failed;
  }
  // A copy, since the erase below moves the next argument into the place a reference would name.
  const std::string command = args.front();
  args.erase(args.begin());
  if (command == "import") return runImport(args, console, clock);
  if (command == "export") return runExport(args, console, clock);
  if (command == "query") return runQuery(args, console);
  if (command == "sync") return runSync(args, console, clock);
  if (command == "resolve") return runResolve(args, console);
  if (command == "--help" || command == "-h") {
    std::fputs(usage, console.out);
    std::fputs(help, console.out);
    return taken;
  }
  return usageMistake(console, "unknown command " + command);
}

}  // namespace wren::contacts
