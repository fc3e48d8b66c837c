#include <gtest/gtest.h>

#include "support/session.h"

namespace wren {
namespace {

TEST(HostBell, BellsPrintedBetweenTwoFramesRingOnce) {
  test::Session s;
  s.host.video.printControl(std::string(500, '\a'));
  s.host.flush();
  EXPECT_EQ(s.frames.bells, 1);
  s.host.flush();
  EXPECT_EQ(s.frames.bells, 1) << "nothing rang since";
  s.host.video.printControl("\a");
  s.host.flush();
  EXPECT_EQ(s.frames.bells, 2);
}

}  // namespace
}  // namespace wren
