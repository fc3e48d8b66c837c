// The notepad on notes an import wrote: it shows them as they lie in their files, and saving
// one unchanged changes no byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contacts/command_line.h"
#include "cardfile/card_file.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"

namespace wren::contacts {
namespace {

// Joins words of differing lengths with single blanks, so that rows of the notepad break at many
// places. length must be at least 1, since back() below needs a character.
std::string words(std::size_t length) {
  static const char* const pool[] = {"the", "survey", "of", "1921", "maps", "and", "charts",
                                     "call", "before", "noon", "stall", "fair", "town", "hall"};
  std::string text;
  for (std::size_t i = 0; text.size() < length; ++i) {
    if (!text.empty()) text += ' ';
    // The index jumps about the pool: i = 0 to 4 picks 0, 7, 0, 8 and 1, so the text begins "the
    // call the before survey".
    text += pool[(i * 7 + i / 3) % 14];
  }
  // The cut may fall inside a word or just after a blank; that blank is then dropped, leaving the
  // text one character shorter than length.
  text.resize(length);
  while (text.back() == ' ') text.pop_back();
  return text;
}

TEST(NotepadOnImportedNotes, SavingUnchangedChangesNoByte) {
  // With the blank after them these fill 70 columns, so bbbbb would take columns 71 to 75, the
  // last of a row.
  const std::string sixtyNine(69, 'a');
  struct Case {
    const char* what;
    std::string properties;
  } cases[] = {
      {"a note of the notepad's whole capacity", "NOTE:" + words(880)},
      {"a word that would end in the last column", "NOTE:" + sixtyNine + " bbbbb more"},
      {"lines of a note and the labelled lines after them",
       "NOTE:First line\\nSecond line, " + words(100) + "\nEMAIL:kim@example.org\n"
       "ORG:Lee Maps\nTEL;TYPE=cell:1\nTEL;TYPE=fax:2\nTEL;TYPE=work:3"},
      {"a note longer than the notepad holds", "NOTE:" + words(1500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::MainScreenSession s({test::card("Aaron")});
    writeWholeFile("in.vcf", "BEGIN:VCARD\nN:Lee;Kim\n" + c.properties + "\nEND:VCARD\n");
    const char* argv[] = {"wflcards", "import", "in.vcf", "WREN.WFL"};
    Console console;
    console.out = std::tmpfile();
    console.err = std::tmpfile();
    EXPECT_NE(runCommand(4, argv, console, Clock::simulated(Date{2026, 2, 10}, 36000)), 2);
    std::fclose(console.out);
    std::fclose(console.err);
    CardFile file;
    file.open("WREN.WFL");
    ASSERT_EQ(file.countCards(), 2);
    std::string name = file.readCard(2).get(CardField::noteFile);
    file.close();
    // For a wholly blank field find_last_not_of gives npos, and npos + 1 is 0: the name becomes
    // empty and the check below stops the case.
    name.erase(name.find_last_not_of(' ') + 1);
    ASSERT_FALSE(name.empty());
    const std::string imported = readWholeFile(name);

    struct stat before {};
    ::stat(name.c_str(), &before);
    s.script.key(keys::down).key(keys::ctrl('n')).idle(0.1).key(keys::ctrl('s')).key(keys::esc);
    s.script.idle(0.1);
    s.run();
    // Shown as it lies in the file, row by row: the last frame of the notepad.
    const Page* shown = nullptr;
    for (const Page& frame : s.frames.frames)
      if (test::Session::rowOf(frame, 14, 55, 64) == "FileName: ") shown = &frame;
    ASSERT_NE(shown, nullptr);
    for (int row = 1; row <= 12; ++row) {
      // Row 2, for example, is bytes 75 to 149. min() keeps substr from throwing when the file
      // ends before the row begins.
      std::string stored = imported.substr(std::min(imported.size(), std::size_t(row - 1) * 75), 75);
      stored.resize(75, ' ');
      EXPECT_EQ(test::Session::rowOf(*shown, 1 + row, 3, 77), stored) << "row " << row;
    }
    struct stat after {};
    ::stat(name.c_str(), &after);
    // Without this check, the comparison of contents below would also pass if nothing had been
    // saved.
    EXPECT_NE(after.st_ino, before.st_ino);  // written anew by the save
    EXPECT_EQ(readWholeFile(name), imported);
  }
}

}  // namespace
}  // namespace wren::contacts
