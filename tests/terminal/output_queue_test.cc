/*
 * Checks the two ways bytes leave for the remote. Typed keys wait in a bounded queue that releases
 * them at a steady pace and takes a key whole or not at all. Answers to report requests go out at
 * once while the line takes them, and otherwise shrink to the newest of each kind. Times are
 * passed in as plain numbers, so no test really waits.
 */
#include "terminal/output_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/report_answers.h"

namespace wren {
namespace {

TEST(OutputQueue, EachByteWaitsItsPaceAndABusyMomentCatchesUpOnlyAFew) {
  OutputQueue q;
  ASSERT_TRUE(q.add("abc", 100.0));
  EXPECT_EQ(q.takeDue(100.005, 16), "") << "the first byte waits too";
  EXPECT_NEAR(q.secondsToNext(100.005), 0.005, 1e-9);
  EXPECT_EQ(q.takeDue(100.01, 16), "a");
  EXPECT_EQ(q.takeDue(100.03, 16), "bc");
  EXPECT_TRUE(q.empty());

  ASSERT_TRUE(q.add(std::string(100, 'x'), 200.0));
  const std::string burst = q.takeDue(260.0, 100);
  EXPECT_GE(burst.size(), 1u);
  EXPECT_LE(burst.size(), 6u) << "a minute's wait is no licence for a burst";
  EXPECT_EQ(q.takeDue(260.0, 100), "");
  EXPECT_EQ(q.takeDue(260.01, 100).size(), 1u);
  // Across midnight the time of day starts again at 0.
  OutputQueue night;
  // Due 0.01 s after 86399.995, which is 0.005 past midnight, so at 0.006 the byte has to leave.
  ASSERT_TRUE(night.add("z", 86399.995));
  EXPECT_EQ(night.takeDue(0.006, 16), "z");
}

TEST(OutputQueue, FillsToTheBoundAndRefusesWholeKeysPastIt) {
  OutputQueue q;
  for (std::size_t i = 0; i + 1 < OutputQueue::bound; ++i) ASSERT_TRUE(q.add("k", 1.0));
  EXPECT_FALSE(q.add(std::string("\x1b[A"), 1.0)) << "a key goes whole or not at all";
  EXPECT_TRUE(q.add("k", 1.0));
  EXPECT_FALSE(q.add("k", 1.0));
  EXPECT_EQ(q.size(), OutputQueue::bound);
  q.takeDue(1.05, 16);
  EXPECT_TRUE(q.add("k", 1.05)) << "what left makes room";
  // Five bytes fell due between 1.01 and 1.05 and one was added since: bound - 5 + 1.
  EXPECT_EQ(q.takeAll().size(), OutputQueue::bound - 4);
  EXPECT_TRUE(q.empty());
}

TEST(OutputQueue, TellsWhenAKeysSequenceIsCutSoNothingGoesBetween) {
  OutputQueue q;
  ASSERT_TRUE(q.add("\x1b[A", 0));
  ASSERT_TRUE(q.add("q", 0));
  EXPECT_TRUE(q.betweenKeys());
  std::vector<bool> between;
  // One byte is taken at a time: after Esc and after [ the sequence is still cut, after A it is
  // whole, and q is a key by itself.
  for (double at = 0.01; !q.empty(); at += 0.01) {
    ASSERT_EQ(q.takeDue(at, 1).size(), 1u);
    between.push_back(q.betweenKeys());
  }
  EXPECT_EQ(between, (std::vector<bool>{false, false, true, true}));
}

// Stands in for the line. The lambdas refer to this object, so a change of takes counts from the
// next call, and the object must outlive them.
struct FakeLine {
  bool takes = true;
  std::vector<std::string> sent;
  auto ready() {
    return [this] { return takes; };
  }
  auto send() {
    return [this](const std::string& a) { sent.push_back(a); };
  }
};

TEST(ReportAnswers, EveryRequestIsAnsweredWhileTheLineTakesMore) {
  ReportAnswers answers;
  FakeLine line;
  std::string replies;
  for (int i = 0; i < 1000; ++i) replies += "\x1b[3;" + std::to_string(i % 80 + 1) + "R";
  answers.offer(replies, line.ready(), line.send());
  ASSERT_EQ(line.sent.size(), 1000u);
  EXPECT_EQ(line.sent[7], "\x1b[3;8R");
  EXPECT_EQ(answers.waiting(), 0u);
}

TEST(ReportAnswers, ALineThatTakesNoneKeepsOnlyTheNewestOfEachKind) {
  ReportAnswers answers;
  FakeLine line;
  line.takes = false;
  for (int round = 0; round < 10000; ++round)
    answers.offer("\x1b[?1;0c\x1b[0n\x1b[" + std::to_string(round % 24 + 1) + ";5R",
                  line.ready(), line.send());
  EXPECT_TRUE(line.sent.empty());
  EXPECT_EQ(answers.waiting(), 3u);
  line.takes = true;
  answers.flush(line.ready(), line.send());
  // The last round is 9999, and 9999 % 24 + 1 is 16, so of all the cursor reports the one for row
  // 16 is left.
  EXPECT_EQ(line.sent, (std::vector<std::string>{"\x1b[?1;0c", "\x1b[0n", "\x1b[16;5R"}));
  EXPECT_EQ(answers.waiting(), 0u);
}

TEST(ReportAnswers, SplitsTheParsersAnswersAndNamesTheirKinds) {
  std::string_view replies = "\x1b[?1;0c\x1b[0n\x1b[24;80Rtail\x1b[";
  std::vector<std::string> parts, kinds;
  while (!replies.empty()) {
    const std::string_view a = ReportAnswers::next(replies);
    parts.emplace_back(a);
    kinds.push_back(ReportAnswers::kindOf(a));
  }
  EXPECT_EQ(parts, (std::vector<std::string>{"\x1b[?1;0c", "\x1b[0n", "\x1b[24;80R", "tail",
                                             "\x1b["}));
  // A kind is the final letter, with the ? in front where there is one. Plain text and a sequence
  // cut short have an empty kind.
  EXPECT_EQ(kinds, (std::vector<std::string>{"?c", "n", "R", "", ""}));
}

}  // namespace
}  // namespace wren
