// The pictures of the save and load screens in the demo: title backgrounds, the slot panel, the
// page, slot and comment buttons in their five state rows, the digits and the last-saved mark.
// Flat colours, each picture its own, so a misplaced one shows at once.
#include "tools/demodata/DemoData.h"

namespace DemoData {

namespace {

constexpr uint32_t kStateRows[5] = {0xFF304878, 0xFF5078C0, 0xFFC08838, 0xFFE0B058, 0xFF505050};

// Five state cells stacked per column, column c tinted by c so the page buttons differ.
CDemoImage StateCells(int columns, int width, int height) {
  CDemoImage image(columns * width, 5 * height, 0xFF000000);
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < 5; ++row) {
      const int left = column * width, top = row * height;
      image.FillRect(left, top, left + width, top + height, kStateRows[row]);
      // c + 1 marks, so page i shows its number's count.
      for (int mark = 0; mark <= column && columns > 1; ++mark)
        image.FillRect(left + 4 + mark * 5, top + height - 8, left + 7 + mark * 5, top + height - 4, 0xFFF0F0F0);
    }
  return image;
}

// Ten digit cells, digit d as d + 1 short bars over a dark cell.
CDemoImage DigitCells(int width, int height) {
  CDemoImage image(10 * width, height, 0xFF101820);
  for (int digit = 0; digit < 10; ++digit) {
    const int left = digit * width;
    image.FillRect(left + 2, 2, left + width - 2, 4, 0xFFE8E8E8);
    for (int bar = 0; bar < digit; ++bar)
      image.FillRect(left + 2 + (bar % 5) * 3, 6 + (bar / 5) * 6, left + 4 + (bar % 5) * 3, 10 + (bar / 5) * 6,
                     0xFFE8E8E8);
  }
  return image;
}

// The panel is a full-screen picture, clear but for the two columns of slot plates.
CDemoImage SlotPanel(uint32_t color) {
  CDemoImage image(1280, 720);
  for (int i = 0; i < 10; ++i) {
    const int left = 50 + 510 * (i % 2), top = 100 + 119 * (i / 2);
    image.FillRect(left, top, left + 500, top + 112, color);
  }
  return image;
}

// The frame every menu screen draws over its background: clear inside a border.
CDemoImage MenuFrame() {
  CDemoImage image(1280, 720);
  image.FillRect(0, 0, 1280, 6, 0xFF8898D0);
  image.FillRect(0, 714, 1280, 720, 0xFF8898D0);
  image.FillRect(0, 0, 6, 720, 0xFF8898D0);
  image.FillRect(1274, 0, 1280, 720, 0xFF8898D0);
  return image;
}

}  // namespace

void WriteDataSceneData(CDemoDataWriter& writer) {
  writer.WriteImage("obj\\e000_100.bmp", CDemoImage(1280, 720, 0xFF283C28));
  writer.WriteImage("obj\\e000_101.bmp", CDemoImage(1280, 720, 0xFF28283C));
  writer.WriteImage("obj\\d000_002.bmp", MenuFrame());
  writer.WriteImage("obj\\e001_000.bmp", SlotPanel(0x80406040));
  writer.WriteImage("obj\\e001_001.bmp", SlotPanel(0x80404060));
  writer.WriteImage("obj\\e002_000.bmp", StateCells(10, 56, 40));
  writer.WriteImage("obj\\e003_000.bmp", StateCells(1, 480, 105));
  writer.WriteImage("obj\\e003_001.bmp", DigitCells(16, 20));
  writer.WriteImage("obj\\e003_002.bmp", CDemoImage(40, 20, 0xFFE03030));
  writer.WriteImage("obj\\e003_003.bmp", StateCells(1, 200, 24));
  writer.WriteImage("obj\\n000_000.bmp", CDemoImage(1280, 240, 0xFF202020));
}

}  // namespace DemoData
