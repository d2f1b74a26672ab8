// The message window of the demo: a dark rounded window across the bottom of the 1280 x 720
// screen, a button plate that slides up at its bottom right with six buttons (Save, Load,
// BackSelection, Config, Title, Exit), seven buttons on the window itself (HideWin, Voice, Skip,
// Auto, Grass, BackText, NextText), the wait mark, the indicator, the glasses frames and the square
// band. The replay form declares the same thirteen; its scene disables those a replay has no use
// for. The story scene gives QuickSave, QuickLoad, GotoSystem and ReturnSystem nothing to do, so
// the demo offers no button for them.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <utility>

#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"

namespace DemoData {

namespace {

constexpr int kButtonWidth = 96, kButtonHeight = 40;
constexpr int kWinX = 24, kWinY = 490, kWinWidth = 1232, kWinHeight = 190;
constexpr int kButtonStep = 104;

// The mark cells, one per action, in this column order.
enum Mark {
  kSave, kLoad, kConfig, kHideWin, kVoice, kSkip, kAuto, kBackText, kNextText, kBackSelection, kTitle, kExit, kGrass,
  kMarkCount
};

// The plate's buttons, and the plate ending where the window does, 20 pixels around them.
constexpr int kUnderCount = 6;
constexpr int kUnderPlateWidth = kUnderCount * kButtonStep + 32, kUnderPlateHeight = 56;
constexpr int kUnderPlateX = kWinX + kWinWidth - kUnderPlateWidth, kUnderPlateY = 664;

CDemoImage Window() {
  CDemoImage image(kWinWidth, kWinHeight);
  image.FillRoundRect(0, 0, kWinWidth, kWinHeight, 18, kEdge);
  image.FillRoundRect(3, 3, kWinWidth - 3, kWinHeight - 3, 15, kDeep);
  for (int y = 3; y < kWinHeight - 3; ++y)
    for (int x = 3; x < kWinWidth - 3; ++x)
      if (image.At(x, y) == kDeep) image.Set(x, y, y < kWinHeight / 2 ? kShallow : kDeep);
  image.FillRect(24, 44, kWinWidth - 24, 46, kEdge);  // under the speaker's name
  return image;
}

CDemoImage UnderPlate() {
  CDemoImage image(kUnderPlateWidth, kUnderPlateHeight);
  image.FillRoundRect(0, 0, kUnderPlateWidth, kUnderPlateHeight + 20, 14, kEdge);
  image.FillRoundRect(3, 3, kUnderPlateWidth - 3, kUnderPlateHeight + 20, 11, 0xFF202C50);
  return image;
}

// Five state rows: normal, over, checked, checked and over, disabled.
CDemoImage ButtonFrames(uint32_t tint) {
  const uint32_t rows[5] = {tint, 0xFF6078D8, 0xFFD89040, 0xFFF0B060, 0xFF505050};
  CDemoImage image(kButtonWidth, 5 * kButtonHeight, kShallow);  // no colour key on button frames
  for (int row = 0; row < 5; ++row) {
    const int top = row * kButtonHeight;
    image.FillRoundRect(0, top, kButtonWidth, top + kButtonHeight, 8, rows[row]);
    image.FillRoundRect(3, top + 3, kButtonWidth - 3, top + kButtonHeight - 3, 6, 0xFF101830);
  }
  return image;
}

// An icon per action on the colour key, so the frame shows around it.
CDemoImage Marks() {
  CDemoImage image(kMarkCount * kButtonWidth, kButtonHeight);
  for (int mark = 0; mark < kMarkCount; ++mark) {
    const int left = mark * kButtonWidth, cx = left + kButtonWidth / 2, cy = kButtonHeight / 2;
    switch (Mark(mark)) {
      case kSave: image.FillRect(cx - 10, cy - 10, cx + 10, cy + 10, kInk), image.FillRect(cx - 6, cy - 10, cx + 6, cy - 3, 0xFF303850); break;
      case kLoad: image.FillRect(cx - 12, cy - 8, cx + 12, cy + 10, kInk), image.FillRect(cx - 12, cy - 12, cx - 2, cy - 8, kInk); break;
      case kConfig: image.Ring(float(cx), float(cy), 5.0f, 11.0f, kInk, 8); break;
      case kHideWin: image.FillRect(cx - 14, cy - 3, cx + 14, cy + 3, kInk); break;
      case kVoice: image.FillRect(cx - 12, cy - 5, cx - 4, cy + 5, kInk), image.Ring(float(cx), float(cy), 7.0f, 9.0f, kInk, 4); break;
      case kSkip: image.Arrow(cx - 14, cy - 9, cx, cy + 9, kInk), image.Arrow(cx, cy - 9, cx + 14, cy + 9, kInk); break;
      case kAuto: image.Ring(float(cx), float(cy), 8.0f, 11.0f, kInk), image.Arrow(cx - 3, cy - 5, cx + 5, cy + 5, kInk); break;
      case kBackText: image.Arrow(cx - 2, cy - 9, cx + 12, cy + 9, kInk), image.FillRect(cx - 12, cy - 9, cx - 6, cy + 9, kInk); break;
      case kNextText: image.Arrow(cx - 8, cy - 9, cx + 8, cy + 9, kInk); break;
      case kBackSelection:
        image.FillRect(cx - 12, cy - 2, cx + 4, cy + 2, kInk), image.FillRect(cx + 2, cy - 10, cx + 6, cy + 10, kInk);
        image.Arrow(cx + 6, cy - 12, cx + 14, cy - 4, kInk), image.Arrow(cx + 6, cy + 4, cx + 14, cy + 12, kInk);
        break;
      case kTitle:
        for (int row = 0; row < 9; ++row) image.FillRect(cx - row - 2, cy - 10 + row, cx + row + 2, cy - 9 + row, kInk);
        image.FillRect(cx - 9, cy - 1, cx + 9, cy + 11, kInk), image.FillRect(cx - 3, cy + 4, cx + 3, cy + 11, 0xFF303850);
        break;
      case kExit:
        for (int d = -9; d <= 9; ++d) image.FillRect(cx + d - 2, cy + d - 1, cx + d + 2, cy + d + 1, kInk), image.FillRect(cx + d - 2, cy - d - 1, cx + d + 2, cy - d + 1, kInk);
        break;
      case kGrass:
        image.Ring(float(cx - 9), float(cy), 4.0f, 7.0f, kInk), image.Ring(float(cx + 9), float(cy), 4.0f, 7.0f, kInk);
        image.FillRect(cx - 3, cy - 2, cx + 3, cy + 1, kInk);
        break;
      case kMarkCount: break;
    }
  }
  return image;
}

// A ring growing through the cells on the window's colour (these pictures have no colour key):
// the plate's animated item and the indicator's strip.
CDemoImage Pulse(int cells, int size, uint32_t color) {
  CDemoImage image(cells * size, size, kDeep);
  for (int cell = 0; cell < cells; ++cell) {
    const float r = float(size) * (0.15f + 0.3f * float(cell) / float(cells));
    image.Ring(float(cell * size + size / 2), float(size / 2), r - 3.0f, r, color);
  }
  return image;
}

// A dot going round in eight cells.
CDemoImage WaitMark() {
  constexpr int kCell = 24;
  CDemoImage image(8 * kCell, kCell);
  for (int cell = 0; cell < 8; ++cell) {
    const float angle = float(cell) * 3.14159265f / 4.0f;
    image.Ring(float(cell * kCell + kCell / 2), float(kCell / 2), 8.0f, 10.0f, kEdge);
    image.FillCircle(float(cell * kCell + kCell / 2) + 8.0f * std::cos(angle), float(kCell / 2) + 8.0f * std::sin(angle),
                     3.5f, kInk);
  }
  return image;
}

CDemoImage Frame(int size, float thickness, int gaps, uint32_t color) {
  CDemoImage image(size, size);
  image.Ring(float(size) / 2, float(size) / 2, float(size) / 2 - thickness, float(size) / 2 - 1, color, gaps);
  return image;
}

// The glasses' lens: the story lights a square of kLitSquare whose lower right corner is the
// pointer and darkens the rest. The lens frame is placed kLensMargin above and left of the
// pointer, so a picture of twice that is centred on the pointer. In its upper left quarter the
// lens is that square, its rim on the square's edge: what the glasses light is what the rim holds,
// the companion layer's picture there, with no corners of another darkness round it (what the
// rounded rim leaves of the corners is darkened as the story darkens the screen). A handle runs
// from the rim's corner at the pointer on, so the pointer holds the lens by it.
constexpr int kLensMargin = 110, kLitSquare = 108, kLitFrom = kLensMargin - kLitSquare;
constexpr int kLensRound = 10, kLensRimWidth = 5;
constexpr uint32_t kLensRim = 0xFF80E0F0, kLensGrip = 0xFF2A4858;
CDemoImage Lens() {
  constexpr int kSize = 2 * kLensMargin;
  CDemoImage image(kSize, kSize, 0x00000000);
  image.FillRect(kLitFrom, kLitFrom, kLensMargin, kLensMargin, uint32_t(kGlassesBlackAlpha) << 24);
  image.FillRoundRect(kLitFrom, kLitFrom, kLensMargin, kLensMargin, kLensRound, kLensRim);
  constexpr int kHoleFrom = kLitFrom + kLensRimWidth, kHoleTo = kLensMargin - kLensRimWidth;
  image.FillRoundRect(kHoleFrom, kHoleFrom, kHoleTo, kHoleTo, kLensRound - kLensRimWidth, 0x00000000);
  // The handle on the diagonal: a rimmed grip from the rim's corner on, so that the pointer's
  // tip rests where it begins.
  constexpr float kGripStart = float(kLensMargin) - 6.0f, kGripEnd = float(kSize) - 24.0f;
  for (const auto& [radius, color] : {std::pair{10.0f, kLensRim}, std::pair{8.0f, kLensGrip}})
    for (float at = kGripStart; at <= kGripEnd; at += 1.0f) image.FillCircle(at, at, radius, color);
  return image;
}

// The turning frames: a dashed ring round the lens (turning about the lit square's middle, 55
// above and left of the pointer: wide enough to pass outside the square's corners) and a small
// hinge ring turning about a point 115 left of and 5 above the pointer, 9 from the lens's lower
// left corner, over which it lies.
constexpr int kHaloSize = 166, kHingeSize = 32;

// How a click treats a button: a push button unchecks itself, a switch stays until clicked again.
enum ButtonKind { kPush = 1, kSwitch = 2 };

struct Button {
  const char* action;
  Mark mark;
  const char* tip;  // shown over the button while the cursor is on it
  ButtonKind kind = kPush;
};

// Tips are wider than their buttons and centred over them, so their words read in the smallest
// window; near the right edge they rest a margin inside the screen.
constexpr int kTipWidth = 184, kTipHeight = 36, kTipMargin = 8;
int TipX(int buttonX) { return std::min(buttonX + kButtonWidth / 2 - kTipWidth / 2, 1280 - kTipMargin - kTipWidth); }
std::string TipFile(const Button& button) { return std::string("sys\\msgtip_") + button.action + ".bmp"; }

// One record of the declaration file: the button at (x, y) showing its mark column.
std::string Record(const char* layer, const Button& button, int x, int y, const char* frames, int hoverX, int hoverY,
                   const std::string& hover, int hoverMotion) {
  std::ostringstream r;
  r << layer << ' ' << button.action << '\n'
    << "sys\\msgbtn_marks.bmp\n" << kMarkCount << " 1\n" << int(button.mark) << " 0\n" << int(button.kind) << "\n"
    << x << ' ' << y << '\n' << frames << "\n1 5\n"
    << "sys\\msgplate_item.bmp\n" << x << ' ' << y << "\n6 1\n0 0\n1\n"
    << hover << '\n' << hoverX << ' ' << hoverY << "\n1 1\n0 0\n" << hoverMotion << "\n##\n";
  return r.str();
}

const Button kUnder[kUnderCount] = {{"Save", kSave, "セーブ"},
                                    {"Load", kLoad, "ロード"},
                                    {"BackSelection", kBackSelection, "前の選択肢へ"},
                                    {"Config", kConfig, "設定"},
                                    {"Title", kTitle, "タイトルへ"},
                                    {"Exit", kExit, "終了"}};
// The fifth window button is shown only with the glasses content installed: it is the glasses'.
const Button kInner[] = {{"HideWin", kHideWin, "窓を消す", kSwitch}, {"Voice", kVoice, "声をもう一度"},
                         {"Skip", kSkip, "スキップ", kSwitch},       {"Auto", kAuto, "オート", kSwitch},
                         {"Grass", kGrass, "メガネ", kSwitch},       {"BackText", kBackText, "ログ"},
                         {"NextText", kNextText, "次へ"}};

// Both forms declare the same actions; hiding the window, skipping, auto mode and the glasses are
// switches. Each button's tip stands above it, clear of its icon.
std::string Declarations() {
  std::string text = "// Message-window buttons of the demo: \"#under\" on the plate, \"#inner\" on the window.\n";
  int i = 0;
  for (const Button& b : kUnder) {
    const int x = kUnderPlateX + 20 + kButtonStep * i++, y = kUnderPlateY + 10;
    text += Record("#under", b, x, y, "sys\\msgbtn_under.bmp", TipX(x), y - kTipHeight, TipFile(b), 1);
  }
  i = 0;
  constexpr int kInnerCount = int(std::size(kInner));
  for (const Button& b : kInner) {
    const int x = kWinX + kWinWidth - kInnerCount * kButtonStep - 8 + kButtonStep * i++, y = kWinY + 8;
    text += Record("#inner", b, x, y, "sys\\msgbtn_inner.bmp", TipX(x), y - kTipHeight, TipFile(b), 1);
  }
  return text;
}

// A button's tip: its words on a small plate with a gold line under them.
CDemoImage Tip(const Button& button) {
  CDemoImage image(kTipWidth, kTipHeight, 0xFF101830);
  image.FillRect(0, kTipHeight - 3, kTipWidth, kTipHeight, 0xFFF0C060);
  image.Text(button.tip, 4, 0, kTipWidth - 4, kTipHeight - 3, {kInk, kTipHeight - 6});
  return image;
}

void SetKeys(CDemoDataWriter& w) {
  w.SetKey("MsgWaitMarkFilename", "sys\\waitmark.bmp");
  w.SetKey("MsgWaitMarkPattern", 8);
  w.SetKey("MsgWaitMarkSpeed", "0.250000");
  w.SetKey("MsgWaitMarkPosX", kWinX + kWinWidth - 48);
  w.SetKey("MsgWaitMarkPosY", kWinY + kWinHeight - 44);
  w.SetKey("MsgWinFilename", "sys\\msgwin.bmp");
  w.SetKey("MsgWinPosX", kWinX);
  w.SetKey("MsgWinPosY", kWinY);
  for (const char* plate : {"MsgWinButtonPlate", "MsgWinButtonPlatePlayView"}) {
    const std::string key = plate;
    w.SetKey(key + "Disable", 0);
    w.SetKey(key + "Filename", "sys\\msgplate.bmp");
    w.SetKey(key + "PosX", kUnderPlateX);
    w.SetKey(key + "PosY", kUnderPlateY);
  }
  w.SetKey("MsgWinButtonPlateBottomPosX", kUnderPlateX);
  w.SetKey("MsgWinButtonPlateBottomPosY", 720);
  w.SetKey("MsgWinShowType", 2);
  w.SetKey("MsgWinButtonShowType", 2);
  w.SetKey("MsgWinSquareFilename", "sys\\msgwin_square.bmp");
  w.SetKey("MsgWinSquarePosX", 0);
  w.SetKey("MsgWinSquarePosY", 720);
  w.SetKey("MsgWinSquareMovement", 240);
  w.SetKey("MsgNamePosX", kWinX + 36);
  w.SetKey("MsgNamePosY", kWinY + 12);
  w.SetKey("MsgStringPosX", kWinX + 56);
  w.SetKey("MsgStringPosY", kWinY + 62);
  w.SetKey("MsgFont", 0);
  w.SetKey("MsgFontQuality", 2);
  w.SetKey("MsgFontType", 2);
  w.SetKey("MsgFontSize", 28);
  struct Colour {
    const char* key;
    int rgb[3];
  };
  const Colour colours[] = {{"MsgColor", {255, 255, 255}}, {"MsgNameColor", {255, 220, 140}},
                            {"MsgLogColor", {190, 210, 255}}};
  for (const Colour& colour : colours)
    for (int c = 0; c < 3; ++c) w.SetKey(std::string(colour.key) + "RGB"[c], colour.rgb[c]);
  w.SetKey("MsgCharInterval", 0);
  w.SetKey("MsgLineInterval", 10);
  w.SetKey("MsgMaxCharNum", 68);
  w.SetKey("MsgMaxLineNum", 3);
  for (int i = 0; i < 3; ++i) w.SetKey("GlassesFrameName" + std::to_string(i), "sys\\glasses" + std::to_string(i) + ".bmp");
  // The battle window where the story's stands, under the speaker's name; the status panel keeps
  // the top left corner.
  w.SetKey("RpgMsgWinPosX", 24);
  w.SetKey("RpgMsgWinPosY", 500);
  w.SetKey("RpgMsgStringPosX", 80);
  w.SetKey("RpgMsgStringPosY", 560);
  w.SetKey("RpgMsgFontSize", 24);
  w.SetKey("RpgMsgMaxCharNum", 80);
  w.SetKey("RpgMsgMaxLineNum", 3);
  w.SetKey("MsgButtonDeclFilename", "cfg\\msgbutton.txt");
  w.SetKey("MsgButtonPlayViewDeclFilename", "cfg\\msgbutton_playview.txt");
}

}  // namespace

void WriteTalkWindowData(CDemoDataWriter& w) {
  SetKeys(w);
  w.WriteText("cfg\\msgbutton.txt", Declarations());
  w.WriteText("cfg\\msgbutton_playview.txt", Declarations());
  w.WriteImage("sys\\msgwin.bmp", Window());
  w.WriteImage("sys\\msgplate.bmp", UnderPlate());
  w.WriteImage("sys\\msgbtn_under.bmp", ButtonFrames(0xFF34448A));
  w.WriteImage("sys\\msgbtn_inner.bmp", ButtonFrames(0xFF2A3868));
  w.WriteImage("sys\\msgbtn_marks.bmp", Marks());
  w.WriteImage("sys\\msgplate_item.bmp", Pulse(6, 40, 0xFF90C0FF));
  for (const Button& b : kUnder) w.WriteImage(TipFile(b), Tip(b));
  for (const Button& b : kInner) w.WriteImage(TipFile(b), Tip(b));
  w.WriteImage("sys\\waitmark.bmp", WaitMark());
  // The lens with its handle, a turning ring round it and a turning hinge on its lower left
  // corner.
  w.WriteImage("sys\\glasses0.bmp", Lens());
  w.WriteImage("sys\\glasses1.bmp", Frame(kHaloSize, 3.0f, 6, 0xFFA0F0FF));
  w.WriteImage("sys\\glasses2.bmp", Frame(kHingeSize, 5.0f, 4, kLensRim));
  CDemoImage square(1280, 240, 0xFF080810);
  square.FillRect(0, 0, 1280, 2, kEdge);
  w.WriteImage("sys\\msgwin_square.bmp", square);
  CDemoImage indicator = Pulse(5, 40, 0xFFF0C060);
  indicator.Arrow(12, 12, 28, 28, 0xFFF0C060);
  w.WriteImage("obj\\l002_002.bmp", indicator);
}

}  // namespace DemoData
