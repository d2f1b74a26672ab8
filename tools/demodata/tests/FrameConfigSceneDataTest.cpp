#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/ReadableText.h"
#include "tools/demodata/tests/WrittenDataFixture.h"

namespace {

using FrameConfigSceneDataTest = DemoData::WrittenDataTest<DemoData::WriteFrameConfigSceneData>;
using DemoData::Readable::Bmp;
using DemoData::Readable::LightPixels;

// The script frame's settings scene draws each slider's frame, bar and knob over the background
// where its layout record puts them: each slider's name, written on the background, stands in
// its row left of the frame, never under it (the names were once cut off by the bars).
TEST_F(FrameConfigSceneDataTest, SliderNamesStandClearOfTheirBars) {
  Bmp background;
  ASSERT_TRUE(background.Open(DataFile("pg/cfg_back.bmp").string()));
  const LONG frameHeight = BmpSize("pg/cfg_meter_frame.bmp").cy;
  ASSERT_GT(frameHeight, 0);
  const std::string layout = Read("cfg/ConfigScene.ini");
  int sliders = 0;
  for (size_t at = layout.find("#mater_"); at != std::string::npos; at = layout.find("#mater_", at + 1), ++sliders) {
    // The key, the frame's, bar's and knob's pictures, then the frame's place.
    std::istringstream record(layout.substr(at));
    std::string line;
    for (int i = 0; i < 5; ++i) std::getline(record, line);
    LONG x = 0, y = 0;
    char comma = 0;
    ASSERT_TRUE(std::istringstream(line) >> x >> comma >> y) << line;
    SCOPED_TRACE(layout.substr(at, layout.find('\n', at) - at));
    EXPECT_GT(LightPixels(background, RECT{x - 160, y - 8, x, y + frameHeight + 8}), 0) << "its name left of it";
    EXPECT_EQ(LightPixels(background, RECT{x, y - 8, background.GetSize().cx, y + frameHeight + 8}), 0)
        << "nothing of it under the slider";
  }
  EXPECT_EQ(7, sliders);
}

}  // namespace
