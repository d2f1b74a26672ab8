#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/debug/HeldTraces.h"
#include "sdk/base/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

using VostGameSDK4th::Base::Auxiliary::CHeldTraces;

namespace {

using Lines = std::vector<std::string>;

// Traces wait for the end of their hold and come out in order; a dropped hold loses its own, an
// inner hold hands its lines to the outer one; log lines and other threads' traces pass at once.
TEST(HeldTraces, HoldTracesOfTheirThreadUntilTheyEndOrAreDropped) {
  LogCapture log;
  {
    CHeldTraces outer;
    DebugTrace("one");
    DebugLog("logged");
    {
      CHeldTraces inner;
      DebugTrace("two");
    }
    {
      CHeldTraces dropped;
      DebugTrace("lost");
      dropped.Drop();
    }
    std::thread([] { DebugTrace("other thread"); }).join();
    EXPECT_EQ((Lines{"logged", "other thread"}), log.lines);
  }
  EXPECT_EQ((Lines{"logged", "other thread", "one", "two"}), log.lines);
  DebugTrace("after");
  EXPECT_EQ("after", log.lines.back());
}

}  // namespace
