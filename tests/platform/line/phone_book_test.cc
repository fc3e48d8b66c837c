/*
 * Checks how phone-book text becomes entries and how a dial string turns into a host, port,
 * protocol and user. parsePhoneBook takes the text and leaves out the lines it cannot use;
 * dialTarget looks a number up in that book by its digits, or takes the string itself as an
 * address, and returns an empty optional when it leads nowhere. readPhoneBook gives the book from
 * the file named by WRENFOLD_PHONEBOOK, or from WRENDIAL.TXT when that is unset. The tests run
 * over tables of cases, apart from the last, which writes its files in a temporary directory.
 */
#include "platform/line/phone_book.h"

#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

// SSH entries and dial strings: the user, the port 22 when none is given, and text that is
// no address (or a user name that could be read as an option) taken for nothing.
TEST(PhoneBook, SshEntriesAndDialStrings) {
  const std::vector<PhoneBookEntry> book = parsePhoneBook(
      "555-0300  bbs.example.org:22  ssh ansi\n"
      "555-0301  sysop@bbs.example.org  SSH\n"
      "555-0302  a.b_c-d@[::1]:2222  ssh\n"
      "555-0303  [::1]  ssh\n"
      "555-0304  -oProxyCommand=x@bbs.example.org  ssh\n"
      "555-0305  me@  ssh\n"
      "555-0306  bbs.example.org  ssh telnet\n");
  struct Expected {
    const char* dial;
    const char* host;
    int port;
    const char* user;
    bool ansi;
  };
  const Expected expected[] = {
      {"555-0300", "bbs.example.org", 22, "", true},
      {"5550301", "bbs.example.org", 22, "sysop", false},
      {"555 0302", "::1", 2222, "a.b_c-d", false},
      {"555-0303", "::1", 22, "", false},
      {"ssh://bbs.example.org", "bbs.example.org", 22, "", false},
      {"SSH://guest@127.0.0.1:2200", "127.0.0.1", 2200, "guest", false},
      // The digits of an ssh:// string are no phone-book number.
      {"ssh://localhost:5550300", "", 0, "", false},
      {"ssh://localhost:555", "localhost", 555, "", false},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.dial);
    const std::optional<DialTarget> target = dialTarget(e.dial, book);
    // An empty host in the table stands for no target. The row ends here because the checks below
    // dereference the optional.
    if (!*e.host) {
      EXPECT_FALSE(target);
      continue;
    }
    ASSERT_TRUE(target);
    EXPECT_EQ(target->protocol, LineProtocol::ssh);
    EXPECT_EQ(target->host, e.host);
    EXPECT_EQ(target->port, e.port);
    EXPECT_EQ(target->user, e.user);
    EXPECT_EQ(target->ansi, e.ansi);
  }
  // Not entries: a user that could be an option, an empty host, two protocols.
  for (const char* number : {"555-0304", "555-0305", "555-0306"}) {
    SCOPED_TRACE(number);
    const std::optional<DialTarget> target = dialTarget(number, book);
    // Some other reading of these lines is allowed, as long as it does not come out as ssh.
    EXPECT_TRUE(!target || target->protocol != LineProtocol::ssh);
  }
  // In turn: no host at all, a user starting with a dash, port 0, and a space in the host.
  for (const char* dial : {"ssh://", "ssh://-l@host", "ssh://user@host:0", "ssh://a b"})
    EXPECT_FALSE(dialTarget(dial, book)) << dial;
}

TEST(PhoneBook, EntriesOddLinesAndComments) {
  // Good and bad lines are mixed, so a bad one must be skipped without losing those after it. The
  // second entry's number contains spaces, so its host is not simply the second word, and that
  // line ends in CR LF. Ports 0 and 65536 lie just outside the valid range at either end.
  const std::string text =
      "# the demo's systems\n"
      "555-0190   bbs.example.org:2323\n"
      "(503) 555 0191\tlocalhost            raw   # plain TCP\r\n"
      "5550192 127.0.0.1:6400 telnet\n"
      "5550193 [::1]:2300\n"
      "5550202 ansi.example.org:2300 telnet ansi\n"
      "5550203 ansi.example.org ANSI raw\n"
      "5550204 ansi.example.org ansi ansi\n"  // a word twice is no option
      "\n"
      "   # only a comment\n"
      "5550194\n"                         // no host
      "5550195 bbs.example.org extra\n"   // unknown word after the host
      "5550196 bbs.example.org raw more\n"
      "no-digits bbs.example.org\n"
      "5550197 -rf\n"                     // no host name
      "5550198 bbs.example.org:0\n"
      "5550199 bbs.example.org:65536\n"
      "5550200 host:\n"
      "\x01\xff\x80 \xfe\n"
      "5550201 last.example.org";         // no line end
  const std::vector<PhoneBookEntry> book = parsePhoneBook(text);
  struct Expected {
    const char* digits;
    const char* host;
    int port;
    LineProtocol protocol;
    // Rows that leave this out expect no ansi.
    bool ansi = false;
  };
  // These stand in the order of the text. An entry without a port gets 23, under raw too, and one
  // without a protocol word gets automatic.
  const Expected expected[] = {
      {"5550190", "bbs.example.org", 2323, LineProtocol::automatic},
      {"5035550191", "localhost", 23, LineProtocol::raw},
      {"5550192", "127.0.0.1", 6400, LineProtocol::telnet},
      {"5550193", "::1", 2300, LineProtocol::automatic},
      {"5550202", "ansi.example.org", 2300, LineProtocol::telnet, true},
      {"5550203", "ansi.example.org", 23, LineProtocol::raw, true},
      {"5550201", "last.example.org", 23, LineProtocol::automatic},
  };
  // The loop below runs to the size of book but also indexes expected, so a wrong count has to
  // stop the test here.
  ASSERT_EQ(book.size(), std::size(expected));
  for (std::size_t i = 0; i < book.size(); ++i) {
    EXPECT_EQ(book[i].digits, expected[i].digits);
    EXPECT_EQ(book[i].target.host, expected[i].host);
    EXPECT_EQ(book[i].target.port, expected[i].port);
    EXPECT_EQ(book[i].target.protocol, expected[i].protocol);
    EXPECT_EQ(book[i].target.ansi, expected[i].ansi);
  }
}

TEST(PhoneBook, WhereADialStringLeads) {
  const auto book = parsePhoneBook("555-1234 one.example.org\n1 800 555 0000 [::1]:99 raw\n");
  struct Case {
    const char* dial;
    const char* host;  // nullptr: nowhere
    int port;
  };
  const Case cases[] = {
      // Numbers match by their digits alone.
      {"5551234", "one.example.org", 23},
      {"(555) 1234", "one.example.org", 23},
      {"9,555-1234;", nullptr, 0},
      {"18005550000", "::1", 99},
      // Host names and addresses.
      {"bbs.example.org:2323", "bbs.example.org", 2323},
      {"localhost", "localhost", 23},
      {"127.0.0.1:6400", "127.0.0.1", 6400},
      {"[::1]", "::1", 23},
      {"a.invalid", "a.invalid", 23},
      // Voice numbers and everything else.
      {"555-9999", nullptr, 0},
      {"1.5551234", nullptr, 0},
      {"555.9876", nullptr, 0},
      {"256.1.1.1", nullptr, 0},
      {"host:port", nullptr, 0},
      {"host name", nullptr, 0},
      {"$(reboot)", nullptr, 0},
      {"../../etc/passwd", nullptr, 0},
      {"-oProxyCommand=x", nullptr, 0},
      {"a..b", nullptr, 0},
      {"[::1", nullptr, 0},
      {"[zz]:23", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const Case& c : cases) {
    auto target = dialTarget(c.dial, book);
    if (!c.host) {
      EXPECT_FALSE(target) << "[" << c.dial << "]";
      continue;
    }
    ASSERT_TRUE(target) << c.dial;
    EXPECT_EQ(target->host, c.host) << c.dial;
    EXPECT_EQ(target->port, c.port) << c.dial;
  }
}

TEST(PhoneBook, ReadFromTheNamedFileOrTheDefault) {
  test::TempDir dir;
  test::ScopedEnv unnamed("WRENFOLD_PHONEBOOK", nullptr);
  // With neither the variable nor the default file there is an empty book and no error.
  EXPECT_TRUE(readPhoneBook().empty());
  writeWholeFile("WRENDIAL.TXT", "5551234 here.example.org\n");
  writeWholeFile("other.txt", "5551234 there.example.org\n5550000 more.example.org\n");
  ASSERT_EQ(readPhoneBook().size(), 1u);
  EXPECT_EQ(readPhoneBook()[0].target.host, "here.example.org");
  test::ScopedEnv named("WRENFOLD_PHONEBOOK", "other.txt");
  // The named file replaces the default one: two entries, not the three that both files hold
  // together.
  EXPECT_EQ(readPhoneBook().size(), 2u);
  test::ScopedEnv missing("WRENFOLD_PHONEBOOK", "nowhere/none.txt");
  // WRENDIAL.TXT still exists here, so the empty result shows that a named file that is missing
  // does not fall back to it.
  EXPECT_TRUE(readPhoneBook().empty());
  test::ScopedEnv folder("WRENFOLD_PHONEBOOK", dir.path().c_str());
  EXPECT_TRUE(readPhoneBook().empty());
}

}  // namespace
}  // namespace wren
