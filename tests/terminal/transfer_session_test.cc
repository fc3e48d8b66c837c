// The transfer menu reached from a call, through the terminal's on-line loop.
#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "support/call_session.h"

namespace wren {
namespace {

using test::CallSession;

// The menu's selected row is recognised by colour alone, so a cell counts only when its attribute
// equals this one exactly.
constexpr std::uint8_t highlighted = attributeOf(0, 7);

// The rows of the menu highlighted in a frame.
std::vector<int> highlightedRows(const Page& page) {
  std::vector<int> rows;
  // Screen rows count from 1 and the page is a flat array of 80 cells a row. One cell, column 35,
  // stands for the whole row: row 4 is read at index 3 * 80 + 34 = 274.
  for (int r = 4; r <= 11; ++r)
    if (page[static_cast<std::size_t>((r - 1) * 80 + 34)].attr == highlighted) rows.push_back(r);
  return rows;
}

TEST(TransferFromACall, TheMenuOpensOnTheCardsProtocolAndAgainWhereItWasLeft) {
  CallSession s;  // the demo note: Pro=Z
  s.modem.reply("ATD", "CONNECT");
  std::vector<std::vector<int>> seen;
  auto look = [&] { seen.push_back(highlightedRows(s.frames.frames.back())); };
  // The first look sees row 11. Up moves to row 10 before Esc, and PgUp then opens on row 10, so
  // the row left in one direction carries over to the other.
  s.calls.key(keys::alt('d')).idle(3).remote("Welcome\r\nMenu> ")
      .key(keys::pgDn).then(look).key(keys::up).key(keys::esc)
      .key(keys::pgUp).then(look).key(keys::esc)
      .idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{11}, {10}}));
  // Esc put the call's text back, and neither PgUp nor PgDn went to the remote side.
  EXPECT_EQ(s.row(1, 1, 7), "Welcome");
  EXPECT_EQ(s.row(2, 1, 6), "Menu> ");
  EXPECT_EQ(s.sent().find(std::string("\0I", 2)), std::string::npos);
  EXPECT_EQ(s.sent().find(std::string("\0Q", 2)), std::string::npos);
}

TEST(TransferFromACall, AnAsciiCaptureKeepsTheTextFromTheLogAndTheCallGoesOn) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('l'))
      .key(keys::pgDn).key(keys::down).key(keys::enter).text("CAP.TXT").key(keys::enter)
      .remote("captured line\r\n").remote("\r")
      .key(Key::character('y'))
      .key(keys::esc)
      .remote("after the capture")
      .idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  // Compared byte for byte: the remote sends CR LF and then a lone CR, while the file holds CR CR
  // LF.
  EXPECT_EQ(readWholeFile("CAP.TXT"), "captured line\r\r\n");
  const std::string log = readWholeFile("FW.LOG");
  EXPECT_EQ(log.find("captured"), std::string::npos);
  EXPECT_NE(log.find("after the capture"), std::string::npos);
  EXPECT_NE(s.sent().find('y'), std::string::npos);
}

TEST(TransferFromACall, ASendFileThatIsMissingShowsOnTheErrorLineAndTheCallGoesOn) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3)
      .key(keys::pgUp).key(keys::down).key(keys::enter).text("MISSING.TXT").key(keys::enter)
      .idle(0.2).key(Key::character(' '))
      .remote("still here")
      .idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.frames.saw(24, 12, "FILE NOT FOUND"));
  // The error line leaves the cursor at its end, row 24 column 77, where the call's text goes on.
  EXPECT_EQ(s.row(23, 77, 80), "stil");
  // Four characters fit in columns 77 to 80 of the last row. The wrap scrolls the screen up,
  // leaving "stil" on row 23 and the other six characters here.
  EXPECT_EQ(s.row(24, 1, 6), "l here");
}

TEST(TransferFromACall, AnEmptyFileNameRunsNothingAndTheNextKeyGoesToTheRemote) {
  struct Case {
    const char* what;
    Key opens;
    int downs;  // from the card's ZMODEM row
  };
  const Case cases[] = {
      {"ASCII send", keys::pgUp, 1},
      {"1K XMODEM receive", keys::pgDn, 2},
      {"ZMODEM send", keys::pgUp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new session, since the menu reopens on the row last left and downs counts
    // from the ZMODEM row.
    CallSession s;
    s.modem.reply("ATD", "CONNECT");
    s.calls.key(keys::alt('d')).idle(3).remote("board text").key(c.opens);
    for (int i = 0; i < c.downs; ++i) s.calls.key(keys::down);
    // The first Enter picks the protocol, the second accepts the name while it is still empty.
    s.calls.key(keys::enter).key(keys::enter).idle(0.2).text("z").idle(0.2).key(keys::alt('x'));
    s.run();
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.frames.saw(24, 12, "BAD FILE NAME"));
    EXPECT_EQ(s.row(1, 1, 10), "board text") << "the call's text came back";
    const std::string sent = s.sent();
    // Dialling has already sent bytes, so only the last one is compared.
    EXPECT_EQ(sent.substr(sent.size() - 1), "z");
  }
}

}  // namespace
}  // namespace wren
