/*
 * Reads the arguments of the sync and resolve commands, hands them to syncCards or
 * resolveConflict, and turns what comes back into printed lines and an exit status. Options may
 * stand before, between or after the names, which are collected in order and counted once the loop
 * is done. Exceptions end here as a printed failure.
 */
#include "contacts/sync_command.h"

#include <exception>

#include "contacts/command_messages.h"
#include "contacts/sync.h"
#include "contacts/sync_resolve.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

// Expects i at the option. When the value is a separate argument, i is moved on to it, so the
// caller's own ++i passes over both. On false, message is set and prefer is unchanged.
bool takePrefer(const std::vector<std::string>& args, std::size_t& i, Prefer& prefer,
                std::string& message) {
  const std::string& a = args[i];
  std::string side;
  if (a == "--prefer") {
    if (i + 1 == args.size()) {
      message = "--prefer needs wrenfold or vdir";
      return false;
    }
    side = args[++i];
  } else {
    // "--prefer=" is nine characters, so "--prefer=vdir" leaves "vdir".
    side = a.substr(9);
  }
  if (side == "wrenfold") {
    prefer = Prefer::wrenfold;
  } else if (side == "vdir") {
    prefer = Prefer::vdir;
  } else {
    message = "--prefer takes wrenfold or vdir, not " + side;
    return false;
  }
  return true;
}

}  // namespace

int runResolve(const std::vector<std::string>& args, const Console& console) {
  Prefer prefer = Prefer::neither;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--prefer" || args[i].rfind("--prefer=", 0) == 0) {
      std::string message;
      if (!takePrefer(args, i, prefer, message)) return fail(console, message);
    } else {
      names.push_back(args[i]);
    }
  }
  if (names.size() != 3) return fail(console, "resolve takes CARDS.WFL and the two versions");
  try {
    const ResolveOutcome out = resolveConflict(names[0], names[1], names[2], prefer);
    // A conflict is reported but still returns 0, because a failure status would make vdirsyncer
    // stop.
    if (!out.conflicts.empty())
      std::fprintf(console.out, "conflict: %s: %s%s\n", printable(out.name).c_str(),
                   printable(out.conflicts).c_str(),
                   prefer == Prefer::neither ? ", the card's value kept, the phone's in the note"
                                             : "");
    return 0;
  } catch (const std::exception& e) {
    return fail(console, e.what());
  }
}

int runSync(const std::vector<std::string>& args, const Console& console, const Clock& clock) {
  SyncRequest request;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dry-run") {
      request.dryRun = true;
    } else if (a == "--force-delete") {
      request.forceDelete = true;
    } else if (a == "--prefer" || a.rfind("--prefer=", 0) == 0) {
      std::string message;
      if (!takePrefer(args, i, request.prefer, message)) return fail(console, message);
    } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
      // A mistyped option ends the run before any file is touched; a bare "--" is too short for
      // this test and counts as a name.
      return fail(console, "unknown option " + a);
    } else {
      names.push_back(a);
    }
  }
  if (names.size() != 2) return fail(console, "sync takes CARDS.WFL and VDIR");
  request.cardFile = names[0];
  request.vdir = names[1];
  if (!isCardFileName(request.cardFile))
    return fail(console, "the card file to sync must end in .WFL: " + request.cardFile);
  try {
    const SyncOutcome outcome = syncCards(request, clock);
    // The plan is printed before the refusal is looked at, so a refused run still shows what it
    // would have done.
    for (const std::string& line : outcome.plan)
      std::fprintf(console.out, "%s\n", printable(line).c_str());
    if (!outcome.refusal.empty()) {
      std::fprintf(console.err, "wflcards: %s\n", printable(outcome.refusal).c_str());
      return 1;
    }
    std::fprintf(console.out, "%s%s\n", request.dryRun ? "dry run, nothing changed; would be " : "",
                 syncSummaryLine(outcome).c_str());
    // Conflicts do not count here: two conflicts with nothing skipped give 0, one skipped card
    // gives 1.
    return outcome.skipped > 0 ? 1 : 0;
  } catch (const std::exception& e) {
    return fail(console, e.what());
  }
}

}  // namespace wren::contacts
