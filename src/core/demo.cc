/*
 * Sets up a directory for trying the program out, with settings, a card file of made-up contacts
 * and a phone book. makeDemoDirectory enters the directory before it writes anything, because the
 * file names it uses are relative. demoCards turns the contact table into records that are written
 * as cards 1 upwards, and demoPhoneBook supplies the dialling text. Settings and cards already
 * there are kept, so a second run loses no changes made to them.
 */
#include "core/demo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cardfile/card_file.h"
#include "core/settings.h"
#include "platform/error.h"
#include "platform/files/files.h"

namespace wren {

namespace {

// The table's rows fill these by position, so a new member needs its value at the same place in
// each row. In the table, a hex escape before a letter that is also a hex digit needs the literal
// split in two, or the letter would be read into the escape.
struct Contact {
  const char* name;
  const char* address;
  const char* city;
  const char* state;
  const char* zip;
  const char* phone1;
  const char* phone2;
  const char* note;
};

// Invented people and places; the note of a bulletin board carries its line settings at the
// columns the terminal reads them from.
constexpr Contact contacts[] = {
    {"Abernathy, Rosalind", "14 Quarry Lane", "Millbrook", "NY", "12545", "914-555-0143", "",
     "Book club, first Tuesday"},
    {"Brightwater BBS", "PO Box 77", "Tallow Creek", "OR", "97401", "503-555-0190", "",
     "Baud=2400 Parity=N,8,1 Duplex=F Pro=Z"},
    {"Calloway, Dexter", "902 Fenwick Ave", "Harlan", "KY", "40831", "606-555-0117",
     "606-555-0188", "Fishing trip in May"},
    {"Dumont, Ren\x82" "e", "3 Rue Verte", "Lakeport", "MI", "48059", "810-555-0126", "",
     "Sends the best pastries"},
    {"Eastgate Hardware", "2200 Route 9", "Kingsford", "NJ", "07640", "201-555-0164",
     "201-555-0165", "Ask for Marty at the counter"},
    {"Fairweather, Olive", "77 Birch Hollow Rd", "Sayre", "PA", "18840", "717-555-0102", "",
     "Birthday 04-11"},
    {"Greystone Dental", "410 Main St Suite 2", "Millbrook", "NY", "12545", "914-555-0177", "",
     "Cleaning every six months"},
    {"Holloway, Jasper", "18 Elm Court", "Dunmore", "TX", "75601", "903-555-0139", "9~555-0140",
     "Works nights; call after noon"},
    {"Ingersoll, Mae", "5 Lighthouse Point", "Port Ellery", "ME", "04011", "207-555-0155", "",
     "Summer cottage number"},
    {"Juniper Valley Co-op", "1 Granary Row", "Ashby", "NE", "68713", "402-555-0181", "",
     "Orders due on Fridays"},
    {"Kowalczyk, Stan", "640 Ridge Blvd", "Parma", "OH", "44129", "216-555-0122", "216-555-0123",
     "Plays the accordion"},
    {"Lindqvist, Petra", "29 Harbor View", "Sitka Falls", "WA", "98201", "206-555-0199", "",
     "Translator, Swedish & Finnish"},
};

}  // namespace

// Nothing is sorted here, so the table itself must stay in name order.
std::vector<CardRecord> demoCards() {
  std::vector<CardRecord> cards;
  for (const Contact& c : contacts) {
    CardRecord r;
    r.set(CardField::name, c.name);
    r.set(CardField::address, c.address);
    r.set(CardField::city, c.city);
    r.set(CardField::state, c.state);
    r.set(CardField::zip, c.zip);
    r.set(CardField::phone1, c.phone1);
    r.set(CardField::phone2, c.phone2);
    r.set(CardField::note, c.note);
    cards.push_back(r);
  }
  return cards;
}

// The port goes into both entries of the demo system without a range check. The first entry must
// keep the digits of the bulletin board's phone1 in the contacts, or a call from that card would
// match no entry.
std::string demoPhoneBook(int remotePort) {
  const std::string port = std::to_string(remotePort);
  return "# Wrenfold's phone book: the built-in modem dials the system of the entry whose\n"
         "# number has the same digits. A number, blanks, host[:port] (23 when omitted), and\n"
         "# \"raw\" for plain TCP without telnet, \"ansi\" for a system whose screens are drawn\n"
         "# with ANSI control sequences. Numbers not listed ring and go unanswered.\n"
         "503-555-0190     127.0.0.1:" + port + " ansi    # Brightwater BBS, the demo system\n"
         "(503) 555-0191   localhost:" + port + "    # the same system, by name, in glyph mode\n"
         "555-0100         127.0.0.1:1 raw    # nothing answers here: BUSY\n";
}

// A remotePort of 4000 rewrites the phone book even when one exists; 0 or less writes it only when
// it is missing, with port 2323.
bool makeDemoDirectory(const std::string& path, int remotePort) {
  // An existing name passes, so the demo can be started again; if it is a plain file, the chdir
  // below fails instead. Missing parent directories are not created.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // The process stays in this directory after the return, even when a later write fails. A second
  // call with the same relative path would therefore make a directory inside the first.
  if (::chdir(path.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  try {
    // Factory values, but tone dialling: a call to the demo system is up in seconds.
    if (!fileExists(settingsFileName)) {
      Settings settings;
      settings.dialMode = "T";
      saveSettings(settings);
    }
    if (!fileExists("WREN.WFL")) {
      CardFile file;
      file.open("WREN.WFL");
      int n = 0;
      for (const CardRecord& card : demoCards()) file.writeCard(++n, card);
      file.close();
    }
    // The phone book follows the demo system to whatever port it was started on.
    if (remotePort > 0 || !fileExists("WRENDIAL.TXT"))
      writeWholeFile("WRENDIAL.TXT", demoPhoneBook(remotePort > 0 ? remotePort : 2323));
  } catch (const PlatformError& e) {
    std::fprintf(stderr, "cannot write the demo files: %s\n", e.what());
    return false;
  }
  return true;
}

}  // namespace wren
