#include "contacts/sync_command.h"

#include <exception>

#include "contacts/sync.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

std::string printable(const std::string& text) {
  std::string out;
  for (const char c : text) out += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
  return out;
}

int fail(const Console& console, const std::string& message) {
  std::fprintf(console.err, "wflcards: %s\n", printable(message).c_str());
  return 2;
}

bool isCardFileName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return end == ".WFL";
}

}  // namespace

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
      std::string side;
      if (a == "--prefer") {
        if (i + 1 == args.size()) return fail(console, "--prefer needs wrenfold or vdir");
        side = args[++i];
      } else {
        side = a.substr(9);
      }
      if (side == "wrenfold")
        request.prefer = Prefer::wrenfold;
      else if (side == "vdir")
        request.prefer = Prefer::vdir;
      else
        return fail(console, "--prefer takes wrenfold or vdir, not " + side);
    } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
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
    for (const std::string& line : outcome.plan)
      std::fprintf(console.out, "%s\n", printable(line).c_str());
    if (!outcome.refusal.empty()) {
      std::fprintf(console.err,
                   "wflcards: %s; nothing was changed (--force-delete if that is meant)\n",
                   printable(outcome.refusal).c_str());
      return 1;
    }
    std::fprintf(console.out, "%s%s\n", request.dryRun ? "dry run, nothing changed; would be " : "",
                 syncSummaryLine(outcome).c_str());
    return outcome.skipped > 0 ? 1 : 0;
  } catch (const std::exception& e) {
    return fail(console, e.what());
  }
}

}  // namespace wren::contacts
