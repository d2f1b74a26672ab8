#include "sdk/base/debug/StartUpTimes.h"
#include "sdk/base/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using VostGameSDK4th::Base::Auxiliary::CStartUpTimes;

namespace {

// The moments in the order they passed, with the process's age at each; all logged once, one line
// each with its age to the millisecond; nothing noted or logged after that.
TEST(StartUpTimes, MomentsInOrderLoggedOnceWithTheirAges) {
  CStartUpTimes times;
  const double before = double(VostProcessAgeMicroseconds()) / 1e6;
  times.Mark("main()");
  usleep(3000);
  times.Mark("window");
  const auto moments = times.GetMoments();
  ASSERT_EQ(moments.size(), 2u);
  EXPECT_EQ(moments[0].first, "main()");
  EXPECT_EQ(moments[1].first, "window");
  EXPECT_GE(moments[0].second, before);
  EXPECT_GE(moments[1].second, moments[0].second + 0.003);

  LogCapture log;
  times.Log();
  times.Mark("later");
  times.Log();
  ASSERT_EQ(log.lines.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    char age[32];
    std::snprintf(age, sizeof age, "%.3f", moments[i].second);
    EXPECT_NE(log.lines[i].find(age), std::string::npos) << log.lines[i];
    EXPECT_NE(log.lines[i].find(moments[i].first), std::string::npos) << log.lines[i];
  }
  EXPECT_EQ(times.GetMoments().size(), 2u);
}

}  // namespace
