// The shared program state: settings, the open card file and the card buffer, the main
// screen's flags, and the host devices. Procedures take it by reference; there are no globals.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cardfile/card_file.h"
#include "cardfile/card_record.h"
#include "core/settings.h"
#include "screen/snapshot.h"

namespace wren {

struct Host;

// What is left to do in the card directory once a main screen is shown.
struct DirectoryUpkeep {
  // What programs that were stopped left behind: looked for once, at the start.
  bool leftovers = false;
  // The opened card file's abandoned deletion file (its .TMP), after every opening.
  bool abandonedRewrite = false;
  // The file list WRENFILE made again.
  bool fileList = false;

  bool any() const { return leftovers || abandonedRewrite || fileList; }
};

struct Program {
  explicit Program(Host& h) : host(h) {}

  Host& host;
  Settings settings;

  CardFile cardFile;
  std::string cardFileName;
  int cardCount = 0;
  int currentCard = 1;
  // The card buffer: between commands it holds the current card.
  CardRecord card;

  bool keysDisplay = true;
  int helpPanelShown = 0;
  // The exported card's eight fields at full width; empty texts when nothing waits.
  std::array<std::string, 8> importBuffer;

  int formField = 1;
  int formFieldCount = 1;

  std::string shellCommand;
  // Columns of row 25 from column 1 that a notice holds until the next key (the file a print
  // job left), 0 for none.
  int rowNoticeWidth = 0;
  // Set when the notepad saved its note, examined when it closes.
  bool noteSaved = false;

  // The terminal's snapshot, kept from one call to the next.
  CaptureStore capture;
  // The card (name and number) whose call is up, kept while Alt-X leaves the call up, so that
  // the terminal started from another card can say whose call it takes up again; empty when
  // no call is known to be up.
  std::string callCard;
  // The directory's upkeep that waits until a main screen is out: a directory that holds a
  // note per card takes a while to read, and nothing of it is needed to show a card.
  DirectoryUpkeep upkeepDue;
};

}  // namespace wren
