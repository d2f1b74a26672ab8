// The front scenes of the demo: the first-start screen (panel, six size buttons, OK label, the
// check box and the backgrounds behind the size question), the two logos, the title (background,
// intro layers, prompt, mark, logo, menu buttons with captions and notes); the three system
// sounds and the title music. The menus' frame and the band under 4:3 windows, which every menu
// shows, come with the save screen's data.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoSound.h"

namespace DemoData {

namespace {

constexpr uint32_t kNight = 0xFF101830, kDusk = 0xFF30386A, kGold = 0xFFE0C070, kPale = 0xFFF0F4FF;
constexpr uint32_t kStates[5] = {0xFF34447C, 0xFF6078D8, 0xFFD89040, 0xFFF0B060, 0xFF505050};
constexpr uint32_t kSeeThrough = 0x00000000;

// Cells side by side (`cols`) and stacked by state (`rows` of kStates); cell c shows c + 1 marks.
CDemoImage StateCells(int cols, int rows, int width, int height) {
  CDemoImage image(cols * width, rows * height, kNight);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      const int left = col * width, top = row * height;
      image.FillRoundRect(left, top, left + width, top + height, 6, kStates[row % 5]);
      image.FillRoundRect(left + 3, top + 3, left + width - 3, top + height - 3, 5, kNight);
      for (int mark = 0; mark <= col; ++mark)
        image.FillRect(left + 12 + mark * 10, top + height / 3, left + 18 + mark * 10, top + height * 2 / 3, kPale);
    }
  return image;
}

// Labels on a see-through ground, one cell each: c + 1 dots, then a bar.
CDemoImage Captions(int count, int width, int height, uint32_t ink) {
  CDemoImage image(count * width, height, kSeeThrough);
  for (int cell = 0; cell < count; ++cell) {
    const int left = cell * width;
    image.FillRect(left + 70, height / 2 - 3, left + width - 20, height / 2 + 3, ink);
    for (int dot = 0; dot <= cell; ++dot) image.FillCircle(float(left + 16 + dot * 9), float(height / 2), 3.5f, ink);
  }
  return image;
}

CDemoImage Sky(int width, int height, uint32_t top, uint32_t bottom) {
  CDemoImage image(width, height);
  image.Gradient(0, 0, width, height, top, bottom);
  return image;
}

void WriteFirstStart(CDemoDataWriter& w) {
  CDemoImage background = Sky(800, 600, 0xFF182448, 0xFF384C80);
  for (int i = 0; i < 40; ++i) background.FillCircle(float(37 * i % 800), float(23 * i % 180), 1.5f, kPale);
  w.WriteImage("obj\\a000_000.bmp", background);
  CDemoImage panel(602, 436, kGold);
  panel.FillRoundRect(3, 3, 599, 433, 10, 0xFF1A2448);
  panel.FillRect(40, 40, 562, 46, kGold);  // where a heading would stand
  w.WriteImage("obj\\a001_000.bmp", panel);
  w.WriteImage("obj\\a001_001.bmp", StateCells(6, 5, 170, 36));
  CDemoImage ok(150, 48, kSeeThrough);
  ok.FillRoundRect(40, 12, 110, 36, 6, kPale);
  w.WriteImage("obj\\a001_002.bmp", ok);
  w.WriteImage("obj\\a001_004.bmp", StateCells(1, 5, 450, 30));
  w.WriteImage("obj\\a002_000.bmp", Sky(1280, 720, 0xFF101830, 0xFF283868));
  CDemoImage veil(1280, 720, kSeeThrough);
  veil.FillEllipse(640, 360, 520, 260, 0x40A0B0FF);
  w.WriteImage("obj\\a002_001.bmp", veil);
}

void WriteLogos(CDemoDataWriter& w) {
  w.WriteImage("obj\\b000_000.bmp", CDemoImage(1280, 720, 0xFF000000));
  // Five cells of one growing mark: the strip grows as it fades in.
  constexpr int kCell = 1280, kHeight = 156;
  CDemoImage strip(5 * kCell, kHeight, kSeeThrough);
  for (int cell = 0; cell < 5; ++cell)
    for (int ring = 0; ring <= cell; ++ring)
      strip.Ring(float(cell * kCell + 440 + ring * 100), kHeight / 2.0f, 40, 52, kGold, ring % 2 ? 3 : 0);
  w.WriteImage("obj\\b000_001.bmp", strip);
  w.WriteImage("obj\\c000_000.bmp", Sky(1280, 720, 0xFF000000, 0xFF182040));
  CDemoImage emblem(364, 364, kSeeThrough);
  emblem.Ring(182, 182, 150, 180, kPale, 6);
  emblem.FillCircle(182, 182, 90, 0xFF6078D8);
  w.WriteImage("obj\\c000_001.bmp", emblem);
  CDemoImage word(300, 60, kSeeThrough);
  for (int i = 0; i < 6; ++i) word.FillRoundRect(i * 50, 10, i * 50 + 40, 50, 8, kGold);
  w.WriteImage("obj\\c000_002.bmp", word);
}

void WriteTitle(CDemoDataWriter& w) {
  w.WriteImage("obj\\d000_000.bmp", Sky(1280, 720, 0xFF080C20, 0xFF202850));
  CDemoImage moon(1280, 720, kSeeThrough);
  moon.FillCircle(980, 200, 110, 0xFFF8F0D0);
  w.WriteImage("obj\\d000_200.bmp", moon);
  CDemoImage hills(1280, 593, kSeeThrough);
  hills.FillEllipse(300, 520, 600, 240, 0xFF203020);
  hills.FillEllipse(1000, 560, 560, 220, 0xFF182818);
  w.WriteImage("obj\\d000_201.bmp", hills);
  CDemoImage tower(300, 453, kSeeThrough);
  tower.FillRect(120, 60, 180, 453, 0xFF302838);
  tower.FillRect(138, 100, 162, 130, kGold);
  w.WriteImage("obj\\d000_202.bmp", tower);
  CDemoImage dusk = Sky(1280, 720, 0xFF302050, 0xFF905060);
  dusk.FillCircle(980, 200, 110, 0xFFFFE8C0);
  dusk.FillEllipse(300, 647, 600, 240, 0xFF203020);
  w.WriteImage("obj\\d000_203.bmp", dusk);
  w.WriteImage("obj\\d001_000.bmp", Captions(1, 240, 40, kPale));
  CDemoImage mark(160, 40, kSeeThrough);
  mark.FillRoundRect(0, 8, 160, 32, 8, 0xC0A0A8C8);
  w.WriteImage("obj\\d000_003.bmp", mark);
  CDemoImage logo(620, 150, kSeeThrough);
  logo.FillRoundRect(0, 20, 620, 130, 24, 0xE0182048);
  for (int i = 0; i < 7; ++i) logo.FillRoundRect(40 + i * 80, 45, 100 + i * 80, 105, 10, kGold);
  w.WriteImage("obj\\d000_006.bmp", logo);
  CDemoImage plate(1256, 80, 0xC0101830);
  plate.FillRect(0, 0, 1256, 3, kGold);
  w.WriteImage("obj\\d003_003.bmp", plate);
  w.WriteImage("obj\\d002_000.bmp", StateCells(6, 5, 300, 50));
  w.WriteImage("obj\\d002_002.bmp", StateCells(3, 5, 300, 50));
  w.WriteImage("obj\\d002_003.bmp", Captions(6, 300, 50, kGold));
  w.WriteImage("obj\\d002_005.bmp", Captions(3, 300, 50, kGold));
  w.WriteImage("obj\\d003_000.bmp", Captions(6, 900, 60, kPale));
  w.WriteImage("obj\\d003_002.bmp", Captions(3, 900, 60, kPale));
}

// Click, cancel and cursor sounds; a quiet looping title tune of 8 seconds.
void WriteFrontSounds(CDemoDataWriter& w) {
  w.WriteBytes("sys\\001.ogg", OggBytes(SynthesizeNotes({{0, 0.12, 880, 0.3}, {0.06, 0.12, 1320, 0.25}}, 0.25)));
  w.WriteBytes("sys\\002.ogg", OggBytes(SynthesizeNotes({{0, 0.15, 440, 0.3}, {0.07, 0.15, 330, 0.25}}, 0.3)));
  w.WriteBytes("sys\\004.ogg", OggBytes(SynthesizeNotes({{0, 0.05, 1760, 0.15}}, 0.08)));
  static const double kTune[8] = {392, 440, 494, 587, 494, 440, 392, 330};
  std::vector<DemoNote> notes;
  for (int i = 0; i < 8; ++i) {
    notes.push_back({i * 1.0, 1.1, kTune[i], 0.22, -0.3, 0.004, 4});
    notes.push_back({i * 1.0, 1.0, kTune[i] / 2, 0.15, 0.3, 0, 2});
  }
  w.WriteBytes("bgm\\m01.ogg", OggBytes(SynthesizeNotes(notes, 8.0)));
}

}  // namespace

void WriteFrontSceneData(CDemoDataWriter& writer) {
  WriteFirstStart(writer);
  WriteLogos(writer);
  WriteTitle(writer);
  WriteFrontSounds(writer);
  writer.SetKey("DownLoadURL", "www.example.com/velmora/");
}

}  // namespace DemoData
