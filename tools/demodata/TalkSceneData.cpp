// The first talk scene's own pictures: the street it moves to and the rule image of that change.
// The room, the character, the music and the voices are the choice and sound data's.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"

namespace DemoData {

namespace {

// A street at dusk: sky, a row of houses with lit windows, the road.
CDemoImage Street() {
  CDemoImage street(kDesignWidth, kDesignHeight, 0xFF302838);
  street.Gradient(0, 0, kDesignWidth, 430, 0xFF3A2850, 0xFFD08050);
  for (int house = 0; house < 8; ++house) {
    const int left = house * 160 + 10, top = 250 + (house % 3) * 40;
    street.FillRect(left, top, left + 140, 520, 0xFF2A2230 + uint32_t(house % 2) * 0x00080808);
    for (int row = 0; row < 3; ++row)
      street.FillRect(left + 30, top + 30 + row * 60, left + 60, top + 60 + row * 60,
                      (house + row) % 3 ? 0xFFF0C060 : 0xFF403848);
  }
  street.Gradient(0, 520, kDesignWidth, kDesignHeight, 0xFF504850, 0xFF202028);
  street.FillRect(0, 610, kDesignWidth, 618, 0xFFE0E0D0);
  return street;
}

// The rule of a wipe from the left with a soft diagonal edge: dark pixels change first.
CDemoImage WipeRule() {
  CDemoImage rule(kDesignWidth, kDesignHeight);
  for (int y = 0; y < kDesignHeight; ++y)
    for (int x = 0; x < kDesignWidth; ++x) {
      const int level = (x + y / 3) * 255 / (kDesignWidth + kDesignHeight / 3);
      rule.Set(x, y, 0xFF000000u | uint32_t(level) * 0x010101u);
    }
  return rule;
}

}  // namespace

void WriteTalkSceneData(CDemoDataWriter& w) {
  w.WriteLayerImage("bg\\bg_020_000.bmp", Street());
  w.WriteImage("rule\\rule_wipe_0001.bmp", WipeRule());
}

}  // namespace DemoData
