/*
 * Puts one of two fixed texts in a frame on page 0 and holds it until a key arrives. The caller's
 * kind picks the text, and a kind without one is written back as 0.
 */
#include "screen/modem_notice.h"

#include <array>
#include <string_view>

#include "platform/host.h"
#include "screen/primitives.h"

namespace wren {

namespace {

using NoticeText = std::array<std::string_view, 9>;

constexpr NoticeText noChannelNotice = {
    "Wrenfold was not successful opening", "a communication channel  with  your",
    "modem.  This usually indicates that", "an external modem is in use and has",
    "not been turned on.  If this is the", "case,  turn  it on and re-run Wren-",
    "fold so the port can be opened pro-", "perly.  If  this  is not the cause,",
    "please call the author for help.",
};

constexpr NoticeText noAnswerNotice = {
    "Your modem did not respond when the", "port was opened. This usually means",
    "your setting is incorrect. Wrenfold", "supports Com1 or Com2, and <Ctrl-O>",
    "is used to select  the proper port.", "When this message disappears please",
    "change the setting and re-run Wren-", "fold.  If there is still a problem,",
    "call the author for assistance.",
};

// Nine lines fill rows 8 to 16. At up to 35 characters from column 22 they end at column 56,
// inside the frame's right edge at 58.
void printNotice(Host& host, const NoticeText& text) {
  for (std::size_t i = 0; i < text.size(); ++i) printAt(host, 8 + static_cast<int>(i), 22, text[i]);
  printAt(host, 18, 26, " PRESS ANY KEY TO CONTINUE ");
}

}  // namespace

void showModemNotice(Host& host, int& kind) {
  host.video.setPages(0, 0);
  setColour(host, 11, 1);
  host.video.clearScreen();
  drawFrame(host, 7, 20, 19, 58);
  // An unknown kind still falls through to the key wait, with the frame left empty.
  if (kind == 1)
    printNotice(host, noChannelNotice);
  else if (kind == 2)
    printNotice(host, noAnswerNotice);
  else
    kind = 0;
  host.waitKey();
}

}  // namespace wren
