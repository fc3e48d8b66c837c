/*
 * Checks the telnet layer between a raw connection and the terminal, as a pure exchange of strings
 * without a socket. decode() splits received bytes into data for the terminal and replies for the
 * remote, appending to both; encode() prepares data for sending, and offer() gives the bytes of a
 * request of our own. The codec keeps option states and half-received commands between calls, so
 * the order of calls matters and each case starts with a fresh codec.
 */
#include "platform/line/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace wren {
namespace {

// Builds a string from byte values, so that 0 and 255 can stand in the middle; a plain literal
// turned into a string would end at its first 0.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// A request is IAC, a verb and an option number; SB up to IAC SE encloses details of an option.
// The options used below are 0 binary, 1 echo, 3 suppress go-ahead, 24 terminal type and 31 window
// size.
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

TEST(Telnet, AnswersOptionsOnceAndStripsCommands) {
  struct Case {
    const char* what;
    std::string received, data, replies;
  };
  // Echo is one-sided: the remote's offer to echo is accepted, its request that we echo is
  // refused. In the size reply, 0 80 0 24 is two 16-bit numbers, 80 columns and 24 rows. The
  // literal "abc\xff" "d" is split because the d would otherwise be read as another hex digit, and
  // the CR NUL row gives its length 8 because of the NUL inside it.
  const Case cases[] = {
      {"binary and no go-ahead we do", bytes({IAC, DO, 0, IAC, DO, 3}),
       "", bytes({IAC, WILL, 0, IAC, WILL, 3})},
      {"the remote's echo, binary and no go-ahead accepted",
       bytes({IAC, WILL, 1, IAC, WILL, 0, IAC, WILL, 3}), "",
       bytes({IAC, DO, 1, IAC, DO, 0, IAC, DO, 3})},
      {"the rest refused", bytes({IAC, DO, 39, IAC, WILL, 31, IAC, DO, 1}), "",
       bytes({IAC, WONT, 39, IAC, DONT, 31, IAC, WONT, 1})},
      {"the terminal type agreed and told when asked; the size with its agreement",
       bytes({IAC, DO, 24, IAC, SB, 24, 1, IAC, SE, IAC, DO, 31}), "",
       bytes({IAC, WILL, 24, IAC, SB, 24, 0}) + "DUMB" +
           bytes({IAC, SE, IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE})},
      {"the type is not told before it was agreed, nor for a malformed request",
       bytes({IAC, SB, 24, 1, IAC, SE, IAC, DO, 24, IAC, SB, 24, IAC, SE, IAC, SB, 24, 0, IAC, SE}),
       "", bytes({IAC, WILL, 24})},
      {"a request for what holds already is not answered",
       bytes({IAC, DO, 0, IAC, DO, 0, IAC, WILL, 1, IAC, WILL, 1}), "",
       bytes({IAC, WILL, 0, IAC, DO, 1})},
      {"turning off what is off is not answered", bytes({IAC, DONT, 0, IAC, WONT, 1}), "", ""},
      {"turned off after on", bytes({IAC, DO, 3, IAC, DONT, 3, IAC, WILL, 1, IAC, WONT, 1}), "",
       bytes({IAC, WILL, 3, IAC, WONT, 3, IAC, DO, 1, IAC, DONT, 1})},
      {"data around commands, doubled IAC is one byte",
       "ab" + bytes({IAC, 241, IAC, 249}) + "c" + bytes({IAC, IAC}) + "d", "abc\xff" "d", ""},
      {"subnegotiation skipped, IAC IAC inside it too",
       "x" + bytes({IAC, SB, 24, 1, IAC, IAC, 7, IAC, SE}) + "y", "xy", ""},
      {"outside binary CR NUL is a return, CR LF stays",
       std::string("a\r\0b\r\nc\r", 8) + bytes({IAC, IAC}), "a\rb\r\nc\r\xff", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetCodec whole;
    std::string data, replies;
    whole.decode(c.received, data, replies);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(replies, c.replies);
    // Cut anywhere, byte by byte, it decodes the same.
    TelnetCodec split;
    std::string data2, replies2;
    // The view covers a single byte that is gone after the call, so whatever part of a command has
    // arrived must live on in the codec. The outputs add up over all the calls.
    for (char b : c.received) split.decode(std::string_view(&b, 1), data2, replies2);
    EXPECT_EQ(data2, c.data);
    EXPECT_EQ(replies2, c.replies);
  }
}

TEST(Telnet, FollowsRfc1143SoNoRequestDrawsMoreThanOneAnswer) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> offers;  // (verb, option) we ask for first
    std::string received, replies;
  };
  // A request that merely confirms our own must stay unanswered, or two such sides would answer
  // each other for ever. In the last row five requests bring three replies, since the second DONT
  // and the last DO change nothing.
  const Case cases[] = {
      {"our request agreed to is not answered", {{WILL, 0}, {DO, 1}},
       bytes({IAC, DO, 0, IAC, WILL, 1}), ""},
      {"our request refused is not answered either", {{WILL, 0}, {DO, 1}},
       bytes({IAC, DONT, 0, IAC, WONT, 1}), ""},
      {"refused, then asked for by the remote: agreed", {{WILL, 0}},
       bytes({IAC, DONT, 0, IAC, DO, 0}), bytes({IAC, WILL, 0})},
      {"the same request a thousand times: one answer", {}, [] {
         // Six bytes a round, 6000 in all, yet one reply for each of the two options is expected.
         std::string flood;
         for (int i = 0; i < 1000; ++i) flood += bytes({IAC, DO, 3, IAC, WILL, 1});
         return flood;
       }(),
       bytes({IAC, WILL, 3, IAC, DO, 1})},
      {"on and off again: each change answered once", {},
       bytes({IAC, DO, 3, IAC, DONT, 3, IAC, DONT, 3, IAC, DO, 3, IAC, DO, 3}),
       bytes({IAC, WILL, 3, IAC, WONT, 3, IAC, WILL, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetCodec codec;
    // The offers have to come before decode(): they leave the codec waiting for an answer, which
    // is how it tells an agreement from a new request.
    for (const auto& [verb, option] : c.offers)
      EXPECT_EQ(codec.offer(static_cast<unsigned char>(verb), static_cast<unsigned char>(option)),
                bytes({IAC, verb, option}));
    std::string data, replies;
    codec.decode(c.received, data, replies);
    EXPECT_EQ(replies, c.replies);
  }
  // Asked for twice, an option is asked for once.
  TelnetCodec codec;
  EXPECT_EQ(codec.offer(WILL, 0), bytes({IAC, WILL, 0}));
  EXPECT_EQ(codec.offer(WILL, 0), "");
  EXPECT_TRUE(codec.sendsBinary()) << "in force from the request on, until refused";
  std::string data, replies;
  // The remote's refusal ends binary sending, which had been assumed since the request.
  codec.decode(bytes({IAC, DONT, 0}), data, replies);
  EXPECT_FALSE(codec.sendsBinary());
}

TEST(Telnet, TheTerminalTypeIsToldAFewTimesACallAtMost) {
  TelnetCodec codec;
  std::string data, replies;
  codec.decode(bytes({IAC, DO, 24}), data, replies);
  // Drops the WILL 24 that agreed to the option, so that only the type answers are left to
  // compare.
  replies.clear();
  const std::string send = bytes({IAC, SB, 24, 1, IAC, SE});
  // Each 6-byte request could draw a 10-byte answer, so without a limit the remote could make us
  // send more than it sends. Past typeAnswers the requests are still consumed but bring no reply.
  for (int i = 0; i < 100000; ++i) codec.decode(send, data, replies);
  const std::string told = bytes({IAC, SB, 24, 0}) + "DUMB" + bytes({IAC, SE});
  std::string expected;
  for (int i = 0; i < TelnetCodec::typeAnswers; ++i) expected += told;
  EXPECT_EQ(replies, expected);
}

TEST(Telnet, ASubnegotiationPastItsBoundIsDroppedAndTheDataGoesOn) {
  // Whole, up to the bound, it is still a request and answered.
  {
    TelnetCodec codec;
    std::string data, replies;
    codec.decode(bytes({IAC, DO, 24}), data, replies);
    replies.clear();
    // Option byte, request byte and subBound - 2 bytes of padding make a body of exactly subBound
    // bytes, the longest still accepted. The padding does not spoil the request.
    const std::string padded = bytes({IAC, SB, 24, 1}) +
                               std::string(TelnetCodec::subBound - 2, 'p') + bytes({IAC, SE}) +
                               "after";
    codec.decode(padded, data, replies);
    EXPECT_EQ(data, "after");
    EXPECT_EQ(replies, bytes({IAC, SB, 24, 0}) + "DUMB" + bytes({IAC, SE}));
  }
  // Without its SE it ends at the bound, answered by nothing, and what follows is data.
  TelnetCodec codec;
  std::string data, replies;
  // Here the body is subBound + 2 bytes long, two over the bound, and no IAC SE follows.
  const std::string endless = bytes({IAC, SB, 24, 1}) + std::string(TelnetCodec::subBound, 'p');
  for (char b : endless) codec.decode(std::string_view(&b, 1), data, replies);
  codec.decode("the call goes on", data, replies);
  EXPECT_EQ(replies, "");
  // With less data, size() - 16 below would wrap round to a huge position and substr() would
  // throw.
  ASSERT_GE(data.size(), 16u);
  EXPECT_EQ(data.substr(data.size() - 16), "the call goes on");
  // At most the two bytes beyond the bound may show up as data before the 16 of the text.
  EXPECT_LE(data.size(), 16u + 2);
}

TEST(Telnet, TheTerminalTypeIsTheOneSet) {
  TelnetCodec codec;
  codec.setTerminalType("ANSI");
  std::string data, replies;
  // Agreement and request arrive in one call, so the option must already be in force when the
  // second command is reached.
  codec.decode(bytes({IAC, DO, 24, IAC, SB, 24, 1, IAC, SE}), data, replies);
  EXPECT_EQ(replies, bytes({IAC, WILL, 24, IAC, SB, 24, 0}) + "ANSI" + bytes({IAC, SE}));
}

TEST(Telnet, EveryByteValueSurvivesBothWaysInBinary) {
  TelnetCodec codec;
  std::string data, replies;
  // Binary is agreed for each direction separately: DO 0 lets us send it, WILL 0 lets the remote.
  codec.decode(bytes({IAC, DO, 0, IAC, WILL, 0}), data, replies);
  ASSERT_TRUE(codec.sendsBinary());
  ASSERT_TRUE(codec.receivesBinary());
  std::string all;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  all += "\r\0\r\r\xff\xff"[0];
  std::string wire;
  codec.encode(all, wire);
  // 769 bytes go in, and the byte 255, which occurs once in each of the three rounds, is doubled:
  // 772 go out. A return gets no NUL in binary.
  EXPECT_EQ(wire.size(), all.size() + 3 + 0);
  // What we send, the remote's decoder reads back whole; and the same for what it sends.
  TelnetCodec remote;
  // Seen from the other end, our sending is its receiving, so this codec needs the WILL 0 alone.
  remote.decode(bytes({IAC, WILL, 0}), data, replies);
  std::string back;
  remote.decode(wire, back, replies);
  EXPECT_EQ(back, all);
}

TEST(Telnet, OutsideBinaryAReturnGoesOutWithNul) {
  TelnetCodec codec;
  std::string wire;
  codec.encode("ATDT\r\xff", wire);
  // Four letters, CR with its NUL and the doubled 255 make 8 bytes. Doubling is needed outside
  // binary as well, since a lone 255 would start a command.
  EXPECT_EQ(wire, std::string("ATDT\r\0\xff\xff", 8));
}

}  // namespace
}  // namespace wren
