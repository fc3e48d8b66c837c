#include "screen/menu_bar.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "screen/primitives.h"

namespace wren {

namespace {

// One line of a pull-down. A continuation line has no hot letter (hot < 0).
struct MenuItem {
  std::string_view line;
  int hot;      // index in the line of the letter shown in red
  char letter;  // the upper-case key that chooses the item
  Key result;
};

struct PullDown {
  int top, left, bottom, right;
  std::size_t imageBytes;
  std::span<const MenuItem> items;
};

struct MenuTitle {
  std::string_view highlight;  // printed white on red at `column` of row 1
  int column;
  int hotColumn;  // where the selection letter stands in the bar text
  char letter;
  Key direct;                // the command of a title without a pull-down
  const PullDown* pullDown;  // null for Farwire, Dial and Wilbox
};

constexpr std::array<MenuItem, 5> cardsItems = {{
    {" Add    ", 1, 'A', keys::alt('a')},
    {" Delete ", 1, 'D', keys::ctrl('d')},
    {" Export ", 1, 'E', keys::ctrl('e')},
    {" Import ", 1, 'I', keys::ctrl('i')},
    {" Modify ", 1, 'M', keys::alt('m')},
}};
constexpr std::array<MenuItem, 2> filesItems = {{
    {" Create ", 1, 'C', keys::alt('c')},
    {" Select ", 1, 'S', keys::alt('s')},
}};
constexpr std::array<MenuItem, 3> printItems = {{
    {" Current ", 1, 'C', keys::alt('p')},
    {"  Record ", -1, 0, Key::none()},
    {" All     ", 1, 'A', keys::alt('q')},
}};
// "Notes" shares its first letter with "Names", so its hot letter is the lower-case o.
constexpr std::array<MenuItem, 2> searchItems = {{
    {" Names ", 1, 'N', keys::alt('f')},
    {" Notes ", 2, 'O', keys::alt('n')},
}};
constexpr std::array<MenuItem, 8> utilitiesItems = {{
    {" AreaCodes   ", 1, 'A', keys::ctrl('r')},
    {" Calendar    ", 1, 'C', keys::ctrl('c')},
    {" Exit to DOS ", 1, 'E', keys::alt('e')},
    {" Keys On/Off ", 1, 'K', keys::ctrl('k')},
    {" NotePad     ", 1, 'N', keys::ctrl('n')},
    {" Operating   ", 1, 'O', keys::ctrl('o')},
    {"  Parameters ", -1, 0, Key::none()},
    {" Exit        ", 2, 'X', keys::alt('x')},
}};
constexpr std::array<MenuItem, 2> helpItems = {{
    {" Ctrl- ", 1, 'C', keys::alt('u')},
    {" Alt-  ", 1, 'A', keys::alt('h')},
}};

constexpr PullDown cardsMenu{2, 11, 8, 20, 180, cardsItems};
constexpr PullDown filesMenu{2, 26, 5, 35, 130, filesItems};
constexpr PullDown printMenu{2, 43, 6, 53, 150, printItems};
constexpr PullDown searchMenu{2, 51, 5, 59, 150, searchItems};
constexpr PullDown utilitiesMenu{2, 60, 11, 74, 800, utilitiesItems};
constexpr PullDown helpMenu{2, 72, 5, 80, 150, helpItems};

constexpr std::array<MenuTitle, 9> titles = {{
    {" Farwire ", 2, 4, 'A', keys::ctrl('a'), nullptr},
    {" Cards ", 12, 13, 'C', Key::none(), &cardsMenu},
    {" Dial ", 20, 21, 'D', keys::alt('d'), nullptr},
    {" Files ", 27, 28, 'F', Key::none(), &filesMenu},
    {" Wilbox ", 35, 38, 'L', keys::ctrl('l'), nullptr},
    {" Print ", 44, 45, 'P', Key::none(), &printMenu},
    {" Search ", 52, 53, 'S', Key::none(), &searchMenu},
    {" Utilities ", 61, 62, 'U', Key::none(), &utilitiesMenu},
    {" Help ", 73, 74, 'H', Key::none(), &helpMenu},
}};

constexpr std::string_view barText =
    " Farwire   Cards   Dial   Files   Wilbox   Print   Search   Utilities   Help ";
constexpr std::size_t rowImageBytes = 170;

// Every item line fills the inside of its box exactly, and the box fits in its image.
constexpr bool pullDownsConsistent() {
  for (const PullDown* menu : {&cardsMenu, &filesMenu, &printMenu, &searchMenu,
                               &utilitiesMenu, &helpMenu}) {
    const int width = menu->right - menu->left + 1;
    const int height = menu->bottom - menu->top + 1;
    if (static_cast<std::size_t>(width * height * 2) > menu->imageBytes) return false;
    if (static_cast<int>(menu->items.size()) != height - 2) return false;
    for (const MenuItem& item : menu->items)
      if (static_cast<int>(item.line.size()) != width - 2) return false;
  }
  return true;
}
static_assert(pullDownsConsistent());

// Only the letters a to z are folded: extended keys and other characters pass unchanged.
Key upperCase(Key key) {
  if (key.isNone() || key.isExtended()) return key;
  const std::uint8_t c = key.character();
  if (c >= 'a' && c <= 'z') return Key::character(static_cast<std::uint8_t>(c - 'a' + 'A'));
  return key;
}

Key letterKey(char letter) { return Key::character(static_cast<std::uint8_t>(letter)); }

CellImage buildBar() {
  CellImage bar = makeCellImage(rowImageBytes);
  writeCells(bar, std::string(screenCols, ' '), 0, 7, 0);
  writeCells(bar, barText, 0, 7, 1);
  for (const MenuTitle& title : titles) {
    const int cell = title.hotColumn - 1;
    writeCells(bar, std::string(1, bar[2 * static_cast<std::size_t>(cell)]), 4, 7, cell);
  }
  return bar;
}

// Draws the bar with the selected title lit. A title with a pull-down turns the key into its
// letter, which the bar loop then takes as a request to open that pull-down.
void highlight(Host& host, CellImage& bar, int selection, Key& key) {
  putRegion(host, 1, 1, 1, screenCols, bar);
  const MenuTitle& title = titles[static_cast<std::size_t>(selection - 1)];
  printAt(host, 1, title.column, title.highlight, 15, 4);
  if (title.pullDown) key = letterKey(title.letter);
}

CellImage buildBox(const PullDown& menu) {
  CellImage box = makeCellImage(menu.imageBytes);
  const int width = menu.right - menu.left + 1;
  const int height = menu.bottom - menu.top + 1;
  const auto inner = static_cast<std::size_t>(width - 2);
  std::string frame = "\xDA" + std::string(inner, '\xC4') + "\xBF";
  for (int row = 1; row < height - 1; ++row) frame += "\xB3" + std::string(inner, ' ') + "\xB3";
  frame += "\xC0" + std::string(inner, '\xC4') + "\xD9";
  writeCells(box, frame, 0, 7, 0);
  for (std::size_t i = 0; i < menu.items.size(); ++i)
    writeCells(box, menu.items[i].line, 0, 7, static_cast<int>(i + 1) * width + 1);
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& item = menu.items[i];
    if (item.hot < 0) continue;
    const auto hot = static_cast<std::size_t>(item.hot);
    writeCells(box, item.line.substr(hot, 1), 4, 7,
               static_cast<int>(i + 1) * width + 1 + item.hot);
  }
  return box;
}

// Shows a pull-down until a key arrives and removes it again. Returns true when the key chose
// an item (the key is then the item's command); otherwise the key goes back to the bar.
bool runPullDown(Host& host, const PullDown& menu, Key& key) {
  CellImage under = makeCellImage(menu.imageBytes);
  getRegion(host, menu.top, menu.left, menu.bottom, menu.right, under);
  key = Key::none();
  CellImage box = buildBox(menu);
  putRegion(host, menu.top, menu.left, menu.bottom, menu.right, box);
  key = upperCase(host.waitKey());
  putRegion(host, menu.top, menu.left, menu.bottom, menu.right, under);
  for (const MenuItem& item : menu.items) {
    if (item.hot >= 0 && key == letterKey(item.letter)) {
      key = item.result;
      return true;
    }
  }
  return false;
}

}  // namespace

void runMenuBar(Host& host, Key& key) {
  setColour(host, 11, 1);
  CellImage savedRow = makeCellImage(rowImageBytes);
  getRegion(host, 1, 1, 1, screenCols, savedRow);
  CellImage bar = buildBar();
  int selection = 1;
  key = Key::none();
  highlight(host, bar, selection, key);

  // A key left by a closed pull-down is tested again before the keyboard is polled.
  bool pending = false;
  for (;;) {
    if (!pending) key = host.waitKey();
    pending = false;
    key = upperCase(key);
    if (key == keys::esc) {
      key = Key::none();
      break;
    }
    if (key == keys::right) {
      selection = selection % 9 + 1;
      highlight(host, bar, selection, key);
    }
    if (key == keys::left) {
      selection = selection == 1 ? 9 : selection - 1;
      highlight(host, bar, selection, key);
    }
    if (key == letterKey('A')) {
      selection = 1;
      highlight(host, bar, selection, key);
    }
    for (int n = 2; n <= 9; ++n) {
      if (key == letterKey(titles[static_cast<std::size_t>(n - 1)].letter)) {
        selection = n;
        key = keys::enter;
        break;
      }
    }
    if (key == keys::enter) {
      highlight(host, bar, selection, key);
      const MenuTitle& title = titles[static_cast<std::size_t>(selection - 1)];
      if (!title.pullDown) {
        key = title.direct;
        break;
      }
      if (runPullDown(host, *title.pullDown, key)) break;
      pending = true;
    }
  }
  putRegion(host, 1, 1, 1, screenCols, savedRow);
}

}  // namespace wren
