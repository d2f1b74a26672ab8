// The pictures of the save and load screens and of the settings screen in the demo: backgrounds,
// panels, buttons in their five state rows, captions, slider parts and digits; and the settings'
// four test sounds. Flat colours, each picture its own, so a misplaced one shows at once; every
// label and caption written in Japanese.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"
#include "tools/demodata/DemoSound.h"

#include <algorithm>
#include <string>
#include <vector>

namespace DemoData {

namespace {

constexpr uint32_t kDataStateRows[5] = {0xFF304878, 0xFF5078C0, 0xFFC08838, 0xFFE0B058, 0xFF505050};

// Five state cells stacked per column, a column's label written in each at `textHeight` (the
// cell's height less 6 when 0); a hollow cell is a frame of the state's colour around a clear
// inside (drawn over text).
CDemoImage StateCells(const std::vector<std::string>& labels, int width, int height, bool hollow = false,
                      int textHeight = 0) {
  const int columns = int(labels.size());
  CDemoImage image(columns * width, 5 * height, hollow ? kSeeThrough : 0xFF000000);
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < 5; ++row) {
      const int left = column * width, top = row * height;
      image.FillRect(left, top, left + width, top + height, kDataStateRows[row]);
      if (hollow) image.FillRect(left + 2, top + 2, left + width - 2, top + height - 2, kSeeThrough);
      // Wide cells keep a margin of 6: the proportional face's digits draw a little wider than it
      // measures them. A long label narrows rather than shrinks, so it reads in the smallest window.
      const int margin = width >= 60 ? 6 : 2;
      image.Text(labels[size_t(column)], left + margin, top, left + width - margin, top + height,
                 {kLabelInk, textHeight > 0 ? textHeight : height - 6, TextStyle::kGothic, TextStyle::kCentre, 0xFF000000, true});
    }
  return image;
}

constexpr uint32_t kDigitInk = 0xFFE8E8E8;

// Ten seven-segment digit cells, clear around their strokes: a number stands on the ground the
// screen shows under it (a slot, a panel), never on boxes of its own.
CDemoImage DigitCells(int width, int height) {
  CDemoImage image(10 * width, height, kSeeThrough);
  DrawSevenSegmentDigits(image, width, height, kDigitInk);
  return image;
}

// A save slot's frame (the slot at design (59, 109)) with the marks of its save time written on
// the slot's own ground in the gap after each number, on the digits' rows (the date's at y 140,
// the time's at y 162). A two-digit number stands from x 409 or 468, its tens only from 10 on,
// so 05:07 reads "5時 7分".
CDemoImage SlotFrame() {
  constexpr int kWidth = 480, kHeight = 105, kSlotX = 59, kSlotY = 109;
  CDemoImage image = StateCells({""}, kWidth, kHeight);
  for (int row = 0; row < 5; ++row)
    for (const SAVE_TIME_MARK& mark : kSaveTimeMarks) {
      const int left = mark.x - kSlotX, top = row * kHeight + mark.y - kSlotY;
      image.Text(mark.word, left, top, left + kSaveTimeMarkSize, top + kSaveTimeMarkSize, {kDigitInk, kSaveTimeMarkSize});
    }
  return image;
}

// The panel is a full-screen picture, clear but for the two columns of slot plates.
CDemoImage SlotPanel(uint32_t color) {
  CDemoImage image(1280, 720, kSeeThrough);
  for (int i = 0; i < 10; ++i) {
    const int left = 50 + 510 * (i % 2), top = 100 + 119 * (i / 2);
    image.FillRect(left, top, left + 500, top + 112, color);
  }
  return image;
}

// A frame with a clear inside: the slider track, over its fill.
CDemoImage TrackOutline(int width, int height, uint32_t color) {
  CDemoImage image(width, height, kSeeThrough);
  image.FillRect(0, 0, width, 2, color);
  image.FillRect(0, height - 2, width, height, color);
  image.FillRect(0, 0, 2, height, color);
  image.FillRect(width - 2, 0, width, height, color);
  return image;
}

// Caption cells side by side, each a flat plate with its words, all of one height: the largest
// at which the longest caption fits its cell.
CDemoImage CaptionCells(const std::vector<std::string>& captions, int width, int height, uint32_t color,
                        TextStyle::Align align = TextStyle::kLeft) {
  CDemoImage image(int(captions.size()) * width, height, color);
  TextStyle style{kLabelInk, height - 6, TextStyle::kGothic, align};
  for (const std::string& caption : captions) style.height = std::min(style.height, FittingTextHeight(caption, style, width - 12, height));
  for (size_t cell = 0; cell < captions.size(); ++cell)
    image.Text(captions[cell], int(cell) * width + 6, 0, int(cell + 1) * width - 6, height, style);
  return image;
}

// A settings row's title: its words, the design top of its hover caption (-1: none), the design
// top of the row it names and the design x where the row's first button or track starts.
struct ROW_TITLE {
  const char* words;
  int captionY, rowY, right;
};
// The titles over the cells of one caption sheet, whose cells the game shows at captionX.
struct TITLE_SHEET {
  int captionX;
  std::vector<ROW_TITLE> rows;
};
constexpr int kTitleHeight = 26, kTitleInset = 6, kCaptionCellWidth = 220;
constexpr uint32_t kTitleInk = 0xFFD8E0F0;
// Sheets 0-3 are the pictures "obj\h007_000.bmp" to "obj\h007_003.bmp"; the last holds the
// CG-variant row, which has no caption of its own.
const TITLE_SHEET kTitleSheets[5] = {
    {24, {{"画面モード", 8, 127, 250}, {"全画面の表示", 35, 155, 250}, {"画面の大きさ", 63, 183, 205},
          {"画面効果", 119, 239, 250}, {"演出の待ち", 147, 267, 250}, {"ウィンドウの濃さ", 175, 296, 420},
          {"確認の表示", 231, 351, 250}, {"説明の表示", 259, 379, 250}}},
    {24, {{"文字の速さ", 373, 494, 420}, {"オートの速さ", 429, 550, 420}, {"演出の待ち時間", 485, 606, 420}}},
    {560, {{"スキップ", 7, 127, 785}, {"右クリック", 35, 155, 735}, {"キーの配置", 91, 211, 785}}},
    {560, {{"音楽の音量", 177, 296, 885}, {"効果音の音量", 233, 352, 885}, {"声の音量", 289, 408, 885},
           {"ほかの声の音量", 345, 464, 885}, {"声の切り替え", 373, 519, 785}, {"クリックで声停止", 401, 547, 785},
           {"声を消す", 429, 575, 660}}},
    {560, {{"CGの差分", -1, 623, 785}}},
};

// A panel of the settings page: where the game draws it, its size and colour. The right panels
// end at x 1094, past the last voice button (to 1090) and before the menu bar (from 1095).
struct SETTINGS_PANEL {
  const char* file;
  int x, y, width, height;
  uint32_t color;
};
const SETTINGS_PANEL kSettingsPanels[] = {
    {"obj\\h001_000.bmp", 22, 94, 520, 350, 0xA0203050},  {"obj\\h003_000.bmp", 22, 459, 520, 240, 0xA0205030},
    {"obj\\h004_000.bmp", 557, 94, 537, 160, 0xA0502030}, {"obj\\h005_000.bmp", 558, 266, 536, 340, 0xA0504020},
    {"obj\\o000_100.bmp", 558, 612, 536, 50, 0xA0405050},
};

// Each panel with the titles of the rows on it, so every row says what it sets at rest.
void WriteSettingsPanels(CDemoDataWriter& writer) {
  for (const SETTINGS_PANEL& panel : kSettingsPanels) {
    CDemoImage image(panel.width, panel.height, panel.color);
    for (const TITLE_SHEET& sheet : kTitleSheets)
      for (const ROW_TITLE& row : sheet.rows) {
        const int left = sheet.captionX + kTitleInset - panel.x, top = row.rowY - panel.y;
        if (left < 0 || top < 0 || left >= panel.width || top >= panel.height) continue;
        image.Text(row.words, left, top, row.right - kTitleInset - panel.x, top + kTitleHeight,
                   {kTitleInk, kTitleHeight - 2, TextStyle::kGothic, TextStyle::kLeft});
      }
    writer.WriteImage(panel.file, image);
  }
}

// The hover captions of one sheet: cell k, drawn at its caption position, lights the title of
// its row where the panel shows it, in a band that ends before the row's buttons; clear above.
CDemoImage TitleCaptions(const TITLE_SHEET& sheet, uint32_t band) {
  int height = 0;
  for (const ROW_TITLE& row : sheet.rows) height = std::max(height, row.rowY - row.captionY + kTitleHeight);
  CDemoImage image(int(sheet.rows.size()) * kCaptionCellWidth, height, kSeeThrough);
  for (size_t cell = 0; cell < sheet.rows.size(); ++cell) {
    const ROW_TITLE& row = sheet.rows[cell];
    const int left = int(cell) * kCaptionCellWidth, top = row.rowY - row.captionY;
    const int right = left + std::min(kCaptionCellWidth, row.right - sheet.captionX - 2);
    image.FillRoundRect(left, top, right, top + kTitleHeight, 6, band);
    image.Text(row.words, left + kTitleInset, top, right - 2, top + kTitleHeight,
               {kLabelInk, kTitleHeight - 2, TextStyle::kGothic, TextStyle::kLeft, 0xFF000000});
  }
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
  CDemoImage image(1280, 720, kSeeThrough);
  image.FillRect(0, 0, 1280, 6, kEdge);
  image.FillRect(0, 714, 1280, 720, kEdge);
  image.FillRect(0, 0, 6, 720, kEdge);
  image.FillRect(1274, 0, 1280, 720, kEdge);
  return image;
}

// The rows a 4:3 window shows under the 16:9 picture (the title, the menus and the first-start
// and logo screens draw it at design y 720): a night landscape under a starry sky, framed at the
// sides and the bottom as the menus' frame is, so the window reads as one composed screen down to
// its last row. It holds no words or bright shapes: the screens above it carry the game's name and
// their own controls, and the CG viewer's controls stand over it.
CDemoImage LowerBand() {
  CDemoImage band(1280, 240);
  band.Gradient(0, 0, 1280, 240, 0xFF1C2858, 0xFF080C1E);
  for (int i = 0; i < 70; ++i)
    band.FillCircle(float(8 + 173 * i % 1264), float(14 + 37 * i % 120), i % 5 == 0 ? 2.0f : 1.2f, 0xFFD8E0FF);
  band.FillEllipse(240, 262, 420, 96, 0xFF1A2A20);
  band.FillEllipse(1010, 270, 470, 104, 0xFF142018);
  for (int i = 0; i < 48; ++i) {  // grass on the hills, lighter where the sky lights it
    const int x = 12 + 26 * i, top = 206 + 11 * i % 22;
    band.FillRect(x, top, x + 3, top + 8, i % 3 ? 0xFF2A4030 : 0xFF3A5840);
  }
  band.FillRect(1128, 120, 1158, 240, 0xFF221E30);  // a tower on the far hill, one window lit
  band.FillRect(1140, 140, 1146, 148, kGold);
  band.FillRect(0, 0, 6, 240, kEdge);
  band.FillRect(1274, 0, 1280, 240, kEdge);
  band.FillRect(0, 234, 1280, 240, kEdge);
  return band;
}

}  // namespace

CDemoImage SettingsButtonCells(const std::vector<std::string>& labels, int width) {
  return StateCells(labels, width, kTitleHeight, false, kTitleHeight - 2);
}

CDemoImage SettingsCommandCaptions(const std::vector<std::string>& captions) {
  return CaptionCells(captions, 300, 30, 0xFF283848);
}

void WriteDataSceneData(CDemoDataWriter& writer) {
  writer.WriteImage("obj\\e000_100.bmp", CDemoImage(1280, 720, 0xFF283C28));
  writer.WriteImage("obj\\e000_101.bmp", CDemoImage(1280, 720, 0xFF28283C));
  writer.WriteImage("obj\\d000_002.bmp", MenuFrame());
  writer.WriteImage("obj\\e001_000.bmp", SlotPanel(0x80406040));
  writer.WriteImage("obj\\e001_001.bmp", SlotPanel(0x80404060));
  std::vector<std::string> pages;
  for (int page = 1; page <= 10; ++page) pages.push_back(std::to_string(page));
  writer.WriteImage("obj\\e002_000.bmp", StateCells(pages, 56, 40));
  writer.WriteImage("obj\\e003_000.bmp", SlotFrame());
  writer.WriteImage("obj\\e003_001.bmp", DigitCells(16, 20));
  CDemoImage newest(40, 20, 0xFFE03030);
  newest.Text("NEW", 0, 0, 40, 20, {kLabelInk, 16});
  writer.WriteImage("obj\\e003_002.bmp", newest);
  // The comment button ends before the hour and minute digits (from x 409 of the slot's row) and
  // above the comment text (from y 189); its word as tall as that allows.
  writer.WriteImage("obj\\e003_003.bmp", StateCells({"コメント"}, 120, 28, false, 26));
  writer.WriteImage("obj\\n000_000.bmp", LowerBand());
}

void WriteConfigSceneData(CDemoDataWriter& writer) {
  writer.WriteImage("obj\\e000_000.bmp", CDemoImage(1280, 720, 0xFF302830));
  writer.WriteImage("obj\\h000_000.bmp", TrackOutline(1280, 720, 0xFFA08060));
  WriteSettingsPanels(writer);
  // The three command buttons' words, centred on their buttons.
  writer.WriteImage("obj\\h006_000.bmp", CaptionCells({"初期設定", "キャンセル", "決定"}, kCommandLabelWidth, kCommandLabelHeight, 0xFF404868, TextStyle::kCentre));
  // Cancel puts back the settings the screen opened with and stays on it.
  writer.WriteImage("obj\\h007_004.bmp",
                    SettingsCommandCaptions({"設定をはじめの値に戻します", "開いたときの設定に戻します", "設定を保存して戻ります"}));
  // Window or full screen, the two full-screen kinds, the six window sizes, then on and off.
  writer.WriteImage("obj\\h001_001.bmp", SettingsButtonCells({"ウィンドウ", "全画面", "比率維持", "全体拡大", "1280×720",
                                                               "1024×576", "800×450", "1280×960", "1024×768", "800×600", "オン", "オフ"}, 104));
  // The skip kinds, what a right click does (in the buttons' order: hide the message window, skip,
  // the settings, save or load screen), then the key layouts.
  writer.WriteImage("obj\\h004_001.bmp", SettingsButtonCells({"既読のみ", "すべて", "窓を消す", "スキップ", "設定", "セーブ",
                                                               "ロード", "標準", "入れ替え"}, 104));
  writer.WriteImage("obj\\h005_002.bmp", SettingsButtonCells({"オン", "オフ", "全員", "ミナト", "カイ", "その他"}, 104));
  // Above the slider tracks, which start 27 pixels below the button's top.
  writer.WriteImage("obj\\h005_001.bmp", SettingsButtonCells({"試聴"}, 56));
  writer.WriteImage("obj\\h002_003.bmp", StateCells({"－", "＋"}, 22, 22));
  writer.WriteImage("obj\\o000_101.bmp", SettingsButtonCells({"オン", "オフ"}, 104));
  CDemoImage variantCaption(400, 60, 0xFF385058);
  variantCaption.Text("イベント絵の差分を切り替えます", 10, 0, 390, 60, {kLabelInk, 26});
  writer.WriteImage("obj\\o000_102.bmp", variantCaption);
  const uint32_t captionBands[4] = {0xFFC08838, 0xFF38A060, 0xFFC05068, 0xFFB08030};
  for (int i = 0; i < 4; ++i)
    writer.WriteImage("obj\\h007_00" + std::to_string(i) + ".bmp", TitleCaptions(kTitleSheets[i], captionBands[i]));
  writer.WriteImage("obj\\h002_001.bmp", TrackOutline(410, 16, 0xFFD0D0D0));
  writer.WriteImage("obj\\h002_002.bmp", CDemoImage(400, 8, 0xFF40C060));
  writer.WriteImage("obj\\h002_000.bmp", CDemoImage(16, 24, 0xFFE0E040));
  writer.WriteImage("obj\\h002_004.bmp", DigitCells(16, 20));
  writer.WriteBytes("se\\se_114b.ogg", OggBytes(TestTone(784, 1)));
  writer.WriteBytes("voice\\qul0_0253.ogg", OggBytes(TestTone(330, 2)));
  writer.WriteBytes("voice\\qul9_0000.ogg", OggBytes(TestTone(392, 2)));
}

}  // namespace DemoData
