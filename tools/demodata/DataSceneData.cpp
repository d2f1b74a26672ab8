// The pictures of the save and load screens and of the settings screen in the demo: backgrounds,
// panels, buttons in their five state rows, captions, slider parts and digits; and the settings'
// four test sounds. Flat colours, each picture its own, so a misplaced one shows at once.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoSound.h"

namespace DemoData {

namespace {

// The menus load their pictures without a colour key: clear pixels carry alpha 0 (an .alp file).
constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kStateRows[5] = {0xFF304878, 0xFF5078C0, 0xFFC08838, 0xFFE0B058, 0xFF505050};

// Five state cells stacked per column, column c marked c + 1 times so the buttons differ; a
// hollow cell is a frame of the state's colour around a clear inside (drawn over text).
CDemoImage StateCells(int columns, int width, int height, bool hollow = false) {
  CDemoImage image(columns * width, 5 * height, hollow ? kTransparent : 0xFF000000);
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < 5; ++row) {
      const int left = column * width, top = row * height;
      image.FillRect(left, top, left + width, top + height, kStateRows[row]);
      if (hollow) image.FillRect(left + 2, top + 2, left + width - 2, top + height - 2, kTransparent);
      // c + 1 marks, so page i shows its number's count.
      for (int mark = 0; mark <= column && columns > 1; ++mark)
        image.FillRect(left + 4 + mark * 5, top + height - 8, left + 7 + mark * 5, top + height - 4, 0xFFF0F0F0);
    }
  return image;
}

// Ten seven-segment digit cells over a dark cell.
CDemoImage DigitCells(int width, int height) {
  CDemoImage image(10 * width, height, 0xFF101820);
  DrawSevenSegmentDigits(image, width, height, 0xFFE8E8E8);
  return image;
}

// The panel is a full-screen picture, clear but for the two columns of slot plates.
CDemoImage SlotPanel(uint32_t color) {
  CDemoImage image(1280, 720, kTransparent);
  for (int i = 0; i < 10; ++i) {
    const int left = 50 + 510 * (i % 2), top = 100 + 119 * (i / 2);
    image.FillRect(left, top, left + 500, top + 112, color);
  }
  return image;
}

// A frame with a clear inside: the slider track, over its fill.
CDemoImage Outline(int width, int height, uint32_t color) {
  CDemoImage image(width, height, kTransparent);
  image.FillRect(0, 0, width, 2, color);
  image.FillRect(0, height - 2, width, height, color);
  image.FillRect(0, 0, 2, height, color);
  image.FillRect(width - 2, 0, width, height, color);
  return image;
}

// `count` caption cells, each a flat plate with count-many marks of its index.
CDemoImage CaptionCells(int count, int width, int height, uint32_t color) {
  CDemoImage image(count * width, height, color);
  for (int cell = 0; cell < count; ++cell)
    for (int mark = 0; mark <= cell; ++mark)
      image.FillRect(cell * width + 6 + mark * 8, 6, cell * width + 10 + mark * 8, height - 6, 0xFFF0F0F0);
  return image;
}

// A looping test tone: a few notes of one pitch family.
std::vector<short> TestTone(double frequency, double seconds) {
  std::vector<DemoNote> notes;
  for (double t = 0; t + 0.4 <= seconds; t += 0.5) notes.push_back(DemoNote{t, 0.4, frequency, 0.25, 0, 0, 3});
  return SynthesizeNotes(notes, seconds);
}

// The frame every menu screen draws over its background: clear inside a border.
CDemoImage MenuFrame() {
  CDemoImage image(1280, 720, kTransparent);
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
  writer.WriteImage("obj\\e003_003.bmp", StateCells(1, 200, 24, true));
  writer.WriteImage("obj\\n000_000.bmp", CDemoImage(1280, 240, 0xFF202020));
}

void WriteConfigSceneData(CDemoDataWriter& writer) {
  writer.WriteImage("obj\\e000_000.bmp", CDemoImage(1280, 720, 0xFF302830));
  writer.WriteImage("obj\\h000_000.bmp", Outline(1280, 720, 0xFFA08060));
  writer.WriteImage("obj\\h001_000.bmp", CDemoImage(520, 350, 0xA0203050));
  writer.WriteImage("obj\\h003_000.bmp", CDemoImage(520, 240, 0xA0205030));
  writer.WriteImage("obj\\h004_000.bmp", CDemoImage(520, 160, 0xA0502030));
  writer.WriteImage("obj\\h005_000.bmp", CDemoImage(520, 340, 0xA0504020));
  writer.WriteImage("obj\\o000_100.bmp", CDemoImage(520, 50, 0xA0405050));
  writer.WriteImage("obj\\h006_000.bmp", CaptionCells(3, 150, 48, 0xFF404868));
  writer.WriteImage("obj\\h007_004.bmp", CaptionCells(3, 300, 30, 0xFF283848));
  writer.WriteImage("obj\\h001_001.bmp", StateCells(12, 100, 24));
  writer.WriteImage("obj\\h004_001.bmp", StateCells(9, 100, 24));
  writer.WriteImage("obj\\h005_002.bmp", StateCells(6, 100, 24));
  writer.WriteImage("obj\\h005_001.bmp", StateCells(1, 50, 40));
  writer.WriteImage("obj\\h002_003.bmp", StateCells(2, 22, 22));
  writer.WriteImage("obj\\a001_004.bmp", StateCells(1, 30, 30));
  writer.WriteImage("obj\\o000_101.bmp", StateCells(2, 100, 24));
  writer.WriteImage("obj\\o000_102.bmp", CDemoImage(400, 60, 0xFF385058));
  const int captionCells[4] = {8, 3, 3, 7};
  const uint32_t captionColors[4] = {0xFF283850, 0xFF285038, 0xFF502838, 0xFF504028};
  for (int i = 0; i < 4; ++i)
    writer.WriteImage("obj\\h007_00" + std::to_string(i) + ".bmp", CaptionCells(captionCells[i], 220, 24, captionColors[i]));
  writer.WriteImage("obj\\h002_001.bmp", Outline(410, 16, 0xFFD0D0D0));
  writer.WriteImage("obj\\h002_002.bmp", CDemoImage(400, 8, 0xFF40C060));
  writer.WriteImage("obj\\h002_000.bmp", CDemoImage(16, 24, 0xFFE0E040));
  writer.WriteImage("obj\\h002_004.bmp", DigitCells(16, 20));
  writer.WriteBytes("bgm\\m01.ogg", OggBytes(TestTone(262, 4)));
  writer.WriteBytes("se\\se_114b.ogg", OggBytes(TestTone(784, 1)));
  writer.WriteBytes("voice\\qul0_0253.ogg", OggBytes(TestTone(330, 2)));
  writer.WriteBytes("voice\\qul9_0000.ogg", OggBytes(TestTone(392, 2)));
}

}  // namespace DemoData
