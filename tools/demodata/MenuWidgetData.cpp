// The pictures of the menus' widgets in the demo: the menu bar with its labels, captions and
// plate, the yes/no question, the window-size preview with its digits, the scrolling strip, and
// the staff roll's two flames. The menus load them without a colour key, so every pixel is
// opaque; labels, captions and questions are written in Japanese.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"

namespace DemoData {

void DrawSevenSegmentDigits(CDemoImage& image, int cellWidth, int cellHeight, uint32_t ink) {
  static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const int w = cellWidth - 4, h = (cellHeight - 4) / 2;
  for (int digit = 0; digit < 10; ++digit) {
    // A "1" stands in the middle of its cell: lit on the right, as a segment display shows it, its
    // empty cell read as one more place before the number.
    const int x = digit * cellWidth + 2 - (digit == 1 ? (w - 2) / 2 : 0), y = 2;
    const int s = kSegments[digit];
    if (s & 0x01) image.FillRect(x, y, x + w, y + 2, ink);
    if (s & 0x02) image.FillRect(x + w - 2, y, x + w, y + h, ink);
    if (s & 0x04) image.FillRect(x + w - 2, y + h, x + w, y + 2 * h, ink);
    if (s & 0x08) image.FillRect(x, y + 2 * h - 2, x + w, y + 2 * h, ink);
    if (s & 0x10) image.FillRect(x, y + h, x + 2, y + 2 * h, ink);
    if (s & 0x20) image.FillRect(x, y, x + 2, y + h, ink);
    if (s & 0x40) image.FillRect(x, y + h - 1, x + w, y + h + 1, ink);
  }
}

namespace {

constexpr uint32_t kWidgetStateRows[5] = {0xFF2A3A70, 0xFF6078D8, 0xFFD89040, 0xFFF0B060, 0xFF505050};

// Design sizes of the 1280 x 720 picture.
constexpr int kMenuBarWidth = 185;
constexpr int kCaptionWidth = 600, kCaptionHeight = 56;
// The caption plate at rest from x 1170 stops short of the window's right edge.
constexpr int kCaptionPlateRestX = 1170, kCaptionPlateWidth = 1280 - kCaptionPlateRestX - 6;
constexpr int kQuestionWidth = 552, kQuestionRow = 90, kAnswerRowHeight = 100;
constexpr int kPreviewDigitWidth = 12, kPreviewDigitHeight = 16;

// Frames stand out right of and below their opaque labels, so the state shows.
constexpr int kFrameMargin = kCommandFrameMargin;

// Five state cells stacked, each a rounded frame of the state's colour.
CDemoImage StateFrames(int width, int height) {
  CDemoImage image(width, 5 * height, kDeep);
  for (int row = 0; row < 5; ++row) {
    const int top = row * height;
    image.FillRoundRect(0, top, width, top + height, 8, kWidgetStateRows[row]);
    image.FillRoundRect(3, top + 3, width - 3, top + height - 3, 6, kDeep);
  }
  return image;
}

// Cells side by side, one a label, a line under each.
CDemoImage LabelCells(const std::vector<std::string>& labels, int width, int height, uint32_t background,
                      TextStyle::Align align = TextStyle::kCentre) {
  CDemoImage image(int(labels.size()) * width, height, background);
  for (size_t cell = 0; cell < labels.size(); ++cell) {
    const int left = int(cell) * width;
    image.FillRect(left + 2, height - 4, left + width - 2, height - 2, kEdge);
    image.Text(labels[cell], left + 12, 2, left + width - 12, height - 4, {kInk, height * 3 / 5, TextStyle::kGothic, align});
  }
  return image;
}

// Seven-segment digits 0-9, then the "x" between width and height.
CDemoImage PreviewDigits() {
  CDemoImage image(11 * kPreviewDigitWidth, kPreviewDigitHeight, kDeep);
  DrawSevenSegmentDigits(image, kPreviewDigitWidth, kPreviewDigitHeight, kInk);
  for (int i = 0; i < 8; ++i) {  // the "x"
    const int x = 10 * kPreviewDigitWidth + 2 + i;
    image.FillRect(x, 4 + i, x + 1, 5 + i, kInk);
    image.FillRect(x, 11 - i, x + 1, 12 - i, kInk);
  }
  return image;
}

// A hollow frame of the given colour, the inside dark.
CDemoImage HollowFrame(int width, int height, uint32_t color) {
  CDemoImage image(width, height, color);
  image.FillRect(3, 3, width - 3, height - 3, kDeep);
  return image;
}

// A soft round flame on black: the game draws it additively, so black adds nothing.
CDemoImage Flame(int size) {
  CDemoImage image(size, size, 0xFF000000);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = float(x) + 0.5f - size / 2.0f, dy = (float(y) + 0.5f - size / 2.0f) * 0.8f;
      const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / (size / 2.0f));
      const auto channel = [t](float peak) { return uint32_t(std::min(255.0f, peak * t * t)); };
      image.Set(x, y, 0xFF000000 | channel(255) << 16 | channel(150) << 8 | channel(40));
    }
  return image;
}

void WriteMenuBar(CDemoDataWriter& writer) {
  CDemoImage bar(kMenuBarWidth, 720, kShallow);
  bar.Gradient(0, 0, kMenuBarWidth, 720, kShallow, kDeep);
  bar.FillRect(0, 0, 3, 720, kEdge);
  writer.WriteImage("obj\\e000_102.bmp", bar);
  writer.WriteImage("obj\\a001_003.bmp", StateFrames(kCommandLabelWidth + kFrameMargin, kCommandLabelHeight + kFrameMargin));
  // Buttons 0-7: save, load, CG gallery, scene replay, music room, settings, title, exit.
  writer.WriteImage("obj\\e004_001.bmp", LabelCells({"セーブ", "ロード", "CG", "回想", "音楽", "設定", "タイトル", "終了"},
                                                     kCommandLabelWidth, kCommandLabelHeight, kShallow));
  writer.WriteImage("obj\\e004_000.bmp", LabelCells({"戻る"}, kCommandLabelWidth, kCommandLabelHeight, kShallow));
  writer.WriteImage("obj\\e005_001.bmp",
                    LabelCells({"いまの物語をセーブします", "セーブしたデータを読み込みます", "見たイベント絵を眺めます",
                                "見た場面をもう一度再生します", "ゲームの音楽を聴きます", "画面や音の設定を変えます",
                                "タイトル画面に戻ります", "ゲームを終了します"},
                               kCaptionWidth, kCaptionHeight, 0xFF202C50, TextStyle::kLeft));
  writer.WriteImage("obj\\e005_000.bmp", LabelCells({"前の画面に戻ります"}, kCaptionWidth, kCaptionHeight, 0xFF202C50, TextStyle::kLeft));
  // The plate rests at x 1170 of 1280, whole inside the window, and slides out to the captions'
  // place, where the caption covers it. It is the captions' note, no control: it shows ruled
  // lines, no word that reads as a button.
  CDemoImage plate(kCaptionPlateWidth, kCaptionHeight, kEdge);
  plate.FillRect(3, 3, kCaptionPlateWidth - 3, kCaptionHeight - 3, 0xFF202C50);
  for (int line = 1; line <= 3; ++line) {
    const int y = line * kCaptionHeight / 4;
    plate.FillRect(12, y - 1, kCaptionPlateWidth - 12, y + 1, 0xFF3A4A78);
  }
  writer.WriteImage("obj\\e005_002.bmp", plate);
}

void WriteQuestion(CDemoDataWriter& writer) {
  // From (341, 70) to below the lower answer (from y 300, 108 high) and above the message window
  // (from y 490), whose buttons stay in sight under a story question.
  CDemoImage plate(598, 350, kEdge);
  plate.FillRoundRect(3, 3, 595, 347, 14, kDeep);
  writer.WriteImage("obj\\a003_000.bmp", plate);
  // The six questions, one a row: save, load, overwrite, exit, title, back to the last choice.
  static const char* const kQuestions[6] = {"ここにセーブしますか？", "このデータをロードしますか？", "上書きしてもよろしいですか？",
                                            "ゲームを終了しますか？", "タイトル画面に戻りますか？", "前の選択肢まで戻りますか？"};
  CDemoImage questions(kQuestionWidth, 6 * kQuestionRow, kDeep);
  for (int row = 0; row < 6; ++row)
    questions.Text(kQuestions[row], 20, row * kQuestionRow, kQuestionWidth - 20, (row + 1) * kQuestionRow, {kInk, 36});
  writer.WriteImage("obj\\i000_000.bmp", questions);
  CDemoImage sizeQuestion(kQuestionWidth, kQuestionRow, kDeep);
  sizeQuestion.Text("このサイズでよろしいですか？", 20, 0, kQuestionWidth - 20, kQuestionRow, {kInk, 36});
  writer.WriteImage("obj\\a003_001.bmp", sizeQuestion);
  CDemoImage answers(2 * kQuestionWidth, kAnswerRowHeight, kShallow);
  answers.Text("はい", 0, 0, kQuestionWidth, kAnswerRowHeight, {kInk, 44});
  answers.Text("いいえ", kQuestionWidth, 0, 2 * kQuestionWidth, kAnswerRowHeight, {kInk, 44});
  writer.WriteImage("obj\\a003_002.bmp", answers);
  writer.WriteImage("obj\\a003_003.bmp", StateFrames(kQuestionWidth + kFrameMargin, kAnswerRowHeight + kFrameMargin));
}

void WriteSizePreview(CDemoDataWriter& writer) {
  // Wide enough for the width digits, narrow enough that the centred "x" comes before the height;
  // tall enough that the desktop miniature (at most 100 high, centred) starts below the digits'
  // row (y 34 to 50), so no frame line runs through them.
  writer.WriteImage("obj\\a004_000.bmp", HollowFrame(196, 212, kEdge));
  writer.WriteImage("obj\\a004_001.bmp", PreviewDigits());
  writer.WriteImage("obj\\a004_002.bmp", HollowFrame(160, 100, 0xFFD89040));
  writer.WriteImage("obj\\a004_003.bmp", HollowFrame(160, 100, kInk));
}

// The strip is drawn at y 0 and y 641: its band is its lowest 11 rows, so the upper copy runs
// between the page buttons (to y 68) and the lists, the lower one under the lists' last rows (to
// y 693); clear above it.
void WriteStrip(CDemoDataWriter& writer) {
  CDemoImage strip(1280, 79, kSeeThrough);
  strip.FillRect(0, 68, 1280, 79, kDeep);
  for (int x = 0; x < 1280; x += 80) strip.FillRoundRect(x + 8, 70, x + 72, 76, 3, kShallow);
  strip.FillRect(0, 77, 1280, 79, kEdge);
  writer.WriteImage("obj\\d000_205.bmp", strip);
}

}  // namespace

void WriteMenuWidgetData(CDemoDataWriter& writer) {
  WriteMenuBar(writer);
  WriteQuestion(writer);
  WriteSizePreview(writer);
  WriteStrip(writer);
  writer.WriteImage("effect\\_fireL.bmp", Flame(48));
  writer.WriteImage("effect\\_fireS.bmp", Flame(24));
}

}  // namespace DemoData
