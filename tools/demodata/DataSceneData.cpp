// The pictures of the save and load screens and of the settings screen in the demo: backgrounds,
// panels, buttons in their five state rows, captions, slider parts and digits; and the settings'
// four test sounds. Flat colours, each picture its own, so a misplaced one shows at once; every
// label and caption written in Japanese.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoSound.h"

#include <string>
#include <vector>

namespace DemoData {

namespace {

// The menus load their pictures without a colour key: clear pixels carry alpha 0 (an .alp file).
constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kStateRows[5] = {0xFF304878, 0xFF5078C0, 0xFFC08838, 0xFFE0B058, 0xFF505050};

constexpr uint32_t kLabelInk = 0xFFF0F0F0;

// Five state cells stacked per column, a column's label written in each; a hollow cell is a
// frame of the state's colour around a clear inside (drawn over text).
CDemoImage StateCells(const std::vector<std::string>& labels, int width, int height, bool hollow = false) {
  const int columns = int(labels.size());
  CDemoImage image(columns * width, 5 * height, hollow ? kTransparent : 0xFF000000);
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < 5; ++row) {
      const int left = column * width, top = row * height;
      image.FillRect(left, top, left + width, top + height, kStateRows[row]);
      if (hollow) image.FillRect(left + 2, top + 2, left + width - 2, top + height - 2, kTransparent);
      image.Text(labels[size_t(column)], left + 2, top + 1, left + width - 2, top + height - 1,
                 {kLabelInk, height - 6, TextStyle::kGothic, TextStyle::kCentre, 0xFF000000});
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

// Caption cells side by side, each a flat plate with its words.
CDemoImage CaptionCells(const std::vector<std::string>& captions, int width, int height, uint32_t color) {
  CDemoImage image(int(captions.size()) * width, height, color);
  for (size_t cell = 0; cell < captions.size(); ++cell)
    image.Text(captions[cell], int(cell) * width + 6, 0, int(cell + 1) * width - 6, height,
               {kLabelInk, height - 6, TextStyle::kGothic, TextStyle::kLeft});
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
  std::vector<std::string> pages;
  for (int page = 1; page <= 10; ++page) pages.push_back(std::to_string(page));
  writer.WriteImage("obj\\e002_000.bmp", StateCells(pages, 56, 40));
  writer.WriteImage("obj\\e003_000.bmp", StateCells({""}, 480, 105));
  writer.WriteImage("obj\\e003_001.bmp", DigitCells(16, 20));
  CDemoImage newest(40, 20, 0xFFE03030);
  newest.Text("NEW", 0, 0, 40, 20, {kLabelInk, 16});
  writer.WriteImage("obj\\e003_002.bmp", newest);
  // The comment button ends before the hour and minute digits (from x 409 of the slot's row).
  writer.WriteImage("obj\\e003_003.bmp", StateCells({"コメント"}, 120, 24));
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
  writer.WriteImage("obj\\h006_000.bmp", CaptionCells({"初期設定", "キャンセル", "決定"}, 150, 48, 0xFF404868));
  writer.WriteImage("obj\\h007_004.bmp", CaptionCells({"設定をはじめの値に戻します", "変更を取り消して戻ります", "設定を保存して戻ります"}, 300, 30, 0xFF283848));
  // Window or full screen, the two full-screen kinds, the six window sizes, then on and off.
  writer.WriteImage("obj\\h001_001.bmp", StateCells({"ウィンドウ", "全画面", "比率を保つ", "全体に広げる", "1280×720", "1024×576",
                                                      "800×450", "1280×960", "1024×768", "800×600", "オン", "オフ"}, 100, 24));
  writer.WriteImage("obj\\h004_001.bmp", StateCells({"既読のみ", "すべて", "メニュー", "窓を消す", "ログ", "オート", "スキップ",
                                                      "標準", "入れ替え"}, 100, 24));
  writer.WriteImage("obj\\h005_002.bmp", StateCells({"オン", "オフ", "全員", "ミナト", "カイ", "その他"}, 100, 24));
  // Above the slider tracks, which start 27 pixels below the button's top.
  writer.WriteImage("obj\\h005_001.bmp", StateCells({"試聴"}, 50, 24));
  writer.WriteImage("obj\\h002_003.bmp", StateCells({"－", "＋"}, 22, 22));
  writer.WriteImage("obj\\o000_101.bmp", StateCells({"オン", "オフ"}, 100, 24));
  CDemoImage extraCaption(400, 60, 0xFF385058);
  extraCaption.Text("おまけの内容を表示する", 10, 0, 390, 60, {kLabelInk, 26});
  writer.WriteImage("obj\\o000_102.bmp", extraCaption);
  // The captions of the rows, by the cells of the four panels.
  const std::vector<std::string> captions[4] = {
      {"画面モード", "全画面の表示", "ウィンドウの大きさ", "画面効果", "クリック待ちの印", "ウィンドウの濃さ", "確認の表示", "説明の表示"},
      {"文字の速さ", "オートの速さ", "スキップの速さ"},
      {"スキップ", "右クリック", "キーの配置"},
      {"音楽の音量", "効果音の音量", "声の音量", "ほかの声の音量", "声の切り替え", "クリックで声を止める", "声を消す"}};
  const uint32_t captionColors[4] = {0xFF283850, 0xFF285038, 0xFF502838, 0xFF504028};
  for (int i = 0; i < 4; ++i)
    writer.WriteImage("obj\\h007_00" + std::to_string(i) + ".bmp", CaptionCells(captions[i], 220, 24, captionColors[i]));
  writer.WriteImage("obj\\h002_001.bmp", Outline(410, 16, 0xFFD0D0D0));
  writer.WriteImage("obj\\h002_002.bmp", CDemoImage(400, 8, 0xFF40C060));
  writer.WriteImage("obj\\h002_000.bmp", CDemoImage(16, 24, 0xFFE0E040));
  writer.WriteImage("obj\\h002_004.bmp", DigitCells(16, 20));
  writer.WriteBytes("se\\se_114b.ogg", OggBytes(TestTone(784, 1)));
  writer.WriteBytes("voice\\qul0_0253.ogg", OggBytes(TestTone(330, 2)));
  writer.WriteBytes("voice\\qul9_0000.ogg", OggBytes(TestTone(392, 2)));
}

}  // namespace DemoData
