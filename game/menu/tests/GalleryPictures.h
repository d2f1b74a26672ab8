// The sheet scenes' pictures for the gallery, viewer and replay list tests (s = 0.5 on a
// 640 x 360 window): every cell of a known size and colour.
#pragma once

#include "game/menu/tests/SceneStackFixture.h"

namespace MenuTesting {

// Digit d's colour in the digit strips.
inline D3DCOLOR DigitColor(int d) { return 0xC00000 | D3DCOLOR(d * 0x14); }
constexpr D3DCOLOR kSlashColor = 0x00FF00, kThumbColor = 0x0000FF, kLockedFrame = 0x505050;

class SheetSceneTest : public SceneStackTest {
 protected:
  void WriteSheetPictures() {
    std::vector<D3DCOLOR> digits;
    for (int d = 0; d < 10; ++d) digits.push_back(DigitColor(d));
    Write({"obj/e000_000.bmp", 8, 8, {0x111111}});
    Write({"obj/f002_002.bmp", 120, 100, {0x203040}});
    Write({"obj/f002_000.bmp", 160, 100, {0x304050}});
    Write({"obj/f003_000.bmp", 200, 700, {0x404040, 0x414141, 0x424242, 0x434343, kLockedFrame}, true});
    Write({"obj/f003_002.bmp", 100, 12, digits});
    Write({"obj/f003_001.bmp", 8, 12, {kSlashColor}});
    Write({"obj/thumb.bmp", 100, 60, {kThumbColor}});
  }
  // The centre of a design rectangle's cell on screen at s = 0.5.
  uint32_t DesignPixel(int x, int y, int width, int height) { return Pixel((2 * x + width) / 4, (2 * y + height) / 4); }
  void ExpectDigit(int x, int y, int digit, const char* what) {
    EXPECT_EQ(DesignPixel(x, y, 10, 12), DigitColor(digit)) << what << " at " << x << "," << y;
  }
};

}  // namespace MenuTesting
