#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contacts/import.h"
#include "contacts/parts_reading.h"
#include "platform/files/files.h"
#include "support/session.h"

namespace wren::contacts {
namespace {

// A source read in parts must come to what it gives read whole, wherever the cuts fall:
// between cards and inside them, after a soft break of quoted-printable that joins the next
// line, inside a card that never ends, among lines not understood, with duplicates across
// the parts, a card inside another, and notes long enough for note files.
std::string awkwardSource(int lead, int junk) {
  std::string text(static_cast<std::size_t>(lead), '#');
  text += "\n";
  for (int i = 0; i < 240; ++i) {
    const std::string end = i % 4 == 0 ? "\r\n" : "\n";
    const std::string n = std::to_string(i % 97);
    switch (i % 9) {
      case 0:  // a note joined over its line ends, the last one right before a BEGIN
        text += "BEGIN:VCARD" + end + "N:Soft;" + n + end +
                "NOTE;ENCODING=QUOTED-PRINTABLE:first=" + end + "second=" + end;
        break;
      case 1:  // a card that never ends
        text += "BEGIN:VCARD" + end + "FN:Open " + n + end + "TEL:555-" + n + end;
        break;
      case 2:  // lines between cards, and a soft break outside any card
        for (int k = 0; k < junk; ++k) text += "stray line " + n + end;
        text += "X-NOTE;QUOTED-PRINTABLE:dangling=" + end;
        break;
      case 3:  // nothing in it
        text += "BEGIN:VCARD" + end + "VERSION:3.0" + end + "END:VCARD" + end;
        break;
      case 4:  // a card inside another, which is not one of the cards
        text += "BEGIN:VCARD" + end + "FN:Boss " + n + end + "AGENT:" + end + "BEGIN:VCARD" +
                end + "FN:Agent " + n + end + "END:VCARD" + end + "END:VCARD" + end;
        break;
      default:
        text += "BEGIN:VCARD" + end + "VERSION:4.0" + end + "FN:Person " + n + " M\xC3\xBCller" +
                end + "ADR;TYPE=home:;;" + n + " Main\r\n  Street;K\xC3\xB6ln;;;" + end +
                "TEL;TYPE=voice:555-" + n + end + "NOTE:" + std::string(i % 5 == 0 ? 60 : 10, 'x') +
                " " + n + end + "END:VCARD" + end;
    }
  }
  return text;
}

struct Imported {
  std::string cards;
  std::string summary;
  std::vector<std::string> files;
};

Imported import(const std::string& dir, int threads) {
  ::mkdir(dir.c_str(), 0777);
  ImportRequest request;
  request.sources = {"people.vcf"};
  request.target = dir + "/NEW.WFL";
  request.partBytes = 1;
  request.readingThreads = threads;
  Imported out;
  // Into an empty file, then again into the same, where every card is one it holds.
  for (const int second : {0, 1})
    out.summary += summaryLine(importContacts(request, Clock::simulated(Date{2026, 2, 10}, 36000 + second))) + "\n";
  out.cards = readWholeFile(request.target);
  ::chdir(dir.c_str());
  for (const std::string& name : listDirectory()) out.files.push_back(name + ":" + readWholeFile(name));
  ::chdir("..");
  return out;
}

// Whether the source's parts read as it does whole, so that they are taken.
bool partsTaken(int threads) {
  const std::int64_t size = fileLength("people.vcf");
  const std::vector<std::int64_t> beginnings = partBeginnings("people.vcf", size, threads);
  if (beginnings.empty()) return false;
  std::vector<PartRead> parts = partsOf(beginnings, size);
  readParts("people.vcf", parts, [](long) {});
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    if (!parts[i].endedBetweenCards) return false;
  return true;
}

TEST(ImportInParts, GivesWhatTheWholeSourceGives) {
  test::TempDir dir;
  int taken = 0;
  for (const int junk : {1, 700}) {
    for (int lead = 0; lead < 400; lead += 37) {
      writeWholeFile("people.vcf", awkwardSource(lead, junk));
      for (const int threads : {2, 3, 5, 8}) taken += partsTaken(threads) ? 1 : 0;
      const Imported whole = import("whole", 1);
      ASSERT_FALSE(whole.cards.empty());
      for (const int threads : {2, 3, 5, 8}) {
        const std::string name = "parts" + std::to_string(threads);
        const Imported parts = import(name, threads);
        EXPECT_EQ(parts.summary, whole.summary) << lead << " " << threads;
        EXPECT_TRUE(parts.cards == whole.cards) << lead << " " << threads;
        EXPECT_TRUE(parts.files == whole.files) << lead << " " << threads;
        std::filesystem::remove_all(name);
      }
      std::filesystem::remove_all("whole");
    }
  }
  // Most cuts fall where the parts can be taken: the test meets the parts, not only the
  // whole source read again.
  EXPECT_GT(taken, 12);
}

}  // namespace
}  // namespace wren::contacts
