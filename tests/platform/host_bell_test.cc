#include <gtest/gtest.h>

#include "support/session.h"

namespace wren {
namespace {

TEST(HostBell, BellsPrintedBetweenTwoFramesRingOnce) {
  test::Session s;
  s.host.video.printControl(std::string(500, '\a'));
  s.host.flush();
  EXPECT_EQ(s.frames.bells, 1);
  s.host.clock.sleep(1);
  s.host.flush();
  EXPECT_EQ(s.frames.bells, 1) << "nothing rang since";
  s.host.video.printControl("\a");
  s.host.flush();
  EXPECT_EQ(s.frames.bells, 2);
}

TEST(HostBell, AtMostTwoBellsASecondAndTheRestAreDropped) {
  test::Session s;
  // A bell in every frame for two seconds, a frame every twentieth of a second.
  for (int frame = 0; frame < 40; ++frame) {
    s.host.video.printControl("\a");
    s.host.flush();
    s.host.clock.sleep(0.05);
  }
  EXPECT_EQ(s.frames.bells, 4);
  // Quiet afterwards: what was dropped does not ring later.
  s.host.clock.sleep(5);
  s.host.flush();
  EXPECT_EQ(s.frames.bells, 4);
  s.host.video.printControl("\a");
  s.host.flush();
  EXPECT_EQ(s.frames.bells, 5);
}

}  // namespace
}  // namespace wren
