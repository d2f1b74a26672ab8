// The front scenes of the demo: the first-start screen (panel, six size buttons, OK label, the
// check box and the backgrounds behind the size question), the two logos, the title (background,
// intro layers, prompt, mark, logo, menu buttons with captions and notes); the three system
// sounds and the title music. The menus' frame and the band under 4:3 windows, which every menu
// shows, come with the save screen's data.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"
#include "tools/demodata/DemoSound.h"

#include <algorithm>
#include <string>
#include <vector>

namespace DemoData {

namespace {

constexpr uint32_t kDusk = 0xFF30386A;
constexpr uint32_t kFrontStates[5] = {0xFF34447C, 0xFF6078D8, 0xFFD89040, 0xFFF0B060, 0xFF505050};

constexpr uint32_t kDisabledInk = 0xFF9098A8;
// The start prompt stands at design x 597; its picture ends 8 short of the right edge.
constexpr int kPromptX = 597, kPromptWidth = kDesignWidth - 8 - kPromptX;

// A button's five state cells stacked (normal, over, checked, checked and over, disabled), one
// column a label; an empty label leaves a frame for a caption drawn over it.
CDemoImage FramedStateCells(const std::vector<std::string>& labels, int width, int height) {
  CDemoImage image(int(labels.size()) * width, 5 * height, kNight);
  for (int row = 0; row < 5; ++row)
    for (size_t col = 0; col < labels.size(); ++col) {
      const int left = int(col) * width, top = row * height;
      image.FillRoundRect(left, top, left + width, top + height, 6, kFrontStates[row]);
      image.FillRoundRect(left + 3, top + 3, left + width - 3, top + height - 3, 5, kNight);
      if (!labels[col].empty())
        image.Text(labels[col], left + 8, top + 3, left + width - 8, top + height - 3,
                   {row == 4 ? kDisabledInk : kInk, height - 10});
    }
  return image;
}

// Labels on a see-through ground, one cell each.
CDemoImage Captions(const std::vector<std::string>& labels, int width, int height, uint32_t ink) {
  CDemoImage image(int(labels.size()) * width, height, kSeeThrough);
  for (size_t cell = 0; cell < labels.size(); ++cell)
    image.Text(labels[cell], int(cell) * width + 16, 0, int(cell + 1) * width - 16, height,
               {ink, height * 2 / 3, TextStyle::kGothic, TextStyle::kCentre, 0xFF000000});
  return image;
}

// The title's hints, one a cell: the game draws a cell at design x 314 over the hint plate, which
// spans the screen; every hint stands centred on the screen's middle (x 640), in one size.
constexpr int kHintX = 314, kHintCell = 900, kHintHeight = 60, kHintBox = 620;
// The hint plate, drawn from design x 12, ends before the notes' words (from x 330).
constexpr int kHintPlateWidth = 300;
CDemoImage Hints(const std::vector<std::string>& hints) {
  CDemoImage image(int(hints.size()) * kHintCell, kHintHeight, kSeeThrough);
  TextStyle style{kInk, kHintHeight * 2 / 3, TextStyle::kGothic, TextStyle::kCentre, 0xFF000000};
  for (const std::string& hint : hints) style.height = std::min(style.height, FittingTextHeight(hint, style, kHintBox, kHintHeight));
  const int middle = kDesignWidth / 2 - kHintX;
  for (size_t cell = 0; cell < hints.size(); ++cell) {
    const int left = int(cell) * kHintCell + middle - kHintBox / 2;
    image.Text(hints[cell], left, 0, left + kHintBox, kHintHeight, style);
  }
  return image;
}

// The check box of the first-start screen (and of the settings): a box, ticked in the checked
// states, before its words.
CDemoImage CheckBox(int width, int height) {
  CDemoImage image = FramedStateCells({""}, width, height);
  for (int row = 0; row < 5; ++row) {
    const int top = row * height;
    const uint32_t ink = row == 4 ? kDisabledInk : kInk;
    image.FillRect(12, top + 7, 12 + height - 14, top + height - 7, ink);
    image.FillRect(14, top + 9, 10 + height - 14, top + height - 9, kNight);
    if (row == 2 || row == 3) image.FillRect(16, top + 11, 8 + height - 14, top + height - 11, kGold);
    image.Text("次回も表示する", height + 8, top + 3, width - 8, top + height - 3, {ink, height - 8, TextStyle::kGothic, TextStyle::kLeft});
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
  for (int i = 0; i < 40; ++i) background.FillCircle(float(37 * i % 800), float(23 * i % 180), 1.5f, kInk);
  w.WriteImage("obj\\a000_000.bmp", background);
  CDemoImage panel(602, 436, kGold);
  panel.FillRoundRect(3, 3, 599, 433, 10, 0xFF1A2448);
  panel.Text("ウィンドウの大きさを選んでください", 30, 8, 572, 42, {kInk, 26});
  panel.FillRect(40, 44, 562, 47, kGold);
  w.WriteImage("obj\\a001_000.bmp", panel);
  // In the order of the window kinds: the wide sizes, then the 4:3 ones.
  w.WriteImage("obj\\a001_001.bmp", FramedStateCells({"1280×720", "1024×576", "800×450", "1280×960", "1024×768", "800×600"}, 170, 36));
  CDemoImage ok(kCommandLabelWidth, kCommandLabelHeight, kSeeThrough);
  ok.Text("OK", 0, 0, kCommandLabelWidth, kCommandLabelHeight, {kInk, 32, TextStyle::kGothic, TextStyle::kCentre, 0xFF000000});
  w.WriteImage("obj\\a001_002.bmp", ok);
  // At (174, 453) on this panel (to x 701) and at (112, 407) on the settings' left panel (to 542).
  w.WriteImage("obj\\a001_004.bmp", CheckBox(300, 30));
  w.WriteImage("obj\\a002_000.bmp", Sky(1280, 720, kNight, 0xFF283868));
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
  emblem.Ring(182, 182, 150, 180, kInk, 6);
  emblem.FillCircle(182, 182, 90, 0xFF6078D8);
  w.WriteImage("obj\\c000_001.bmp", emblem);
  // Bold strokes in a light gold: the name stands out on the dark sky at every size.
  CDemoImage word(340, 100, kSeeThrough);
  word.Text("Tolbin", 0, 0, 340, 100, {0xFFF8E098, 72, TextStyle::kGothic, TextStyle::kCentre, 0xFF302010});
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
  // Large enough to read in the smallest window. The prompt's place is fixed at x 597, right of
  // the middle: its words stand centred under the moon, in the column where the menu follows,
  // the picture ending short of the right edge.
  CDemoImage prompt(kPromptWidth, 54, kSeeThrough);
  prompt.Text("クリックしてください", 0, 0, kPromptWidth, 54, {kInk, 36, TextStyle::kGothic, TextStyle::kCentre, 0xFF000000});
  w.WriteImage("obj\\d001_000.bmp", prompt);
  CDemoImage mark(160, 40, kSeeThrough);
  mark.FillRoundRect(0, 8, 160, 32, 8, 0xC0A0A8C8);
  w.WriteImage("obj\\d000_003.bmp", mark);
  CDemoImage logo(620, 150, kSeeThrough);
  logo.FillRoundRect(0, 20, 620, 130, 24, 0xE0182048);
  logo.Text("ヴェルモラ", 30, 24, 590, 102, {kGold, 72, TextStyle::kMincho});
  logo.Text("VELMORA", 30, 98, 590, 128, {kInk, 24, TextStyle::kMincho});
  w.WriteImage("obj\\d000_006.bmp", logo);
  // The hint plate stands under the menus whether or not their notes are shown, left of the
  // notes: no empty bar, but how a menu is left (the extras have no button for it).
  // Words alone, outlined, with no frame that would read as a button.
  CDemoImage plate(kHintPlateWidth, kHintHeight, kSeeThrough);
  plate.Text("右クリックで戻る", 12, 3, kHintPlateWidth - 12, kHintHeight - 3,
             {kInk, 28, TextStyle::kGothic, TextStyle::kLeft, 0xFF000000});
  w.WriteImage("obj\\d003_003.bmp", plate);
  // The buttons' frames; their words are the captions drawn over them.
  w.WriteImage("obj\\d002_000.bmp", FramedStateCells(std::vector<std::string>(6), 300, 50));
  w.WriteImage("obj\\d002_002.bmp", FramedStateCells(std::vector<std::string>(3), 300, 50));
  w.WriteImage("obj\\d002_003.bmp", Captions({"はじめから", "つづきから", "おまけ", "設定", "ホームページ", "終了"}, 300, 50, kGold));
  w.WriteImage("obj\\d002_005.bmp", Captions({"CGギャラリー", "シーン回想", "音楽鑑賞"}, 300, 50, kGold));
  w.WriteImage("obj\\d003_000.bmp", Hints({"物語を最初から始めます", "セーブしたところから続きを遊びます", "ギャラリー、回想、音楽を見ます",
                                             "画面や音の設定を変えます", "ホームページをブラウザで開きます", "ゲームを終了します"}));
  w.WriteImage("obj\\d003_002.bmp", Hints({"見たイベント絵を眺めます", "見た場面をもう一度再生します", "ゲームの音楽を聴きます"}));
}

// Click, cancel and cursor sounds; a looping title tune of 8 seconds, recorded louder than the
// story's music by what the title's lower playing volume takes away, so the two sound alike.
void WriteFrontSounds(CDemoDataWriter& w) {
  w.WriteBytes("sys\\001.ogg", OggBytes(SynthesizeNotes({{0, 0.12, 880, 0.3}, {0.06, 0.12, 1320, 0.25}}, 0.25)));
  w.WriteBytes("sys\\002.ogg", OggBytes(SynthesizeNotes({{0, 0.15, 440, 0.3}, {0.07, 0.15, 330, 0.25}}, 0.3)));
  w.WriteBytes("sys\\004.ogg", OggBytes(SynthesizeNotes({{0, 0.05, 1760, 0.15}}, 0.08)));
  static const double kTune[8] = {392, 440, 494, 587, 494, 440, 392, 330};
  std::vector<DemoNote> notes;
  for (int i = 0; i < 8; ++i) {
    notes.push_back({i * 1.0, 1.1, kTune[i], 0.44, -0.3, 0.004, 4});
    notes.push_back({i * 1.0, 1.0, kTune[i] / 2, 0.30, 0.3, 0, 2});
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
