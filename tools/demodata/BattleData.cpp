// The battle pictures of the demo in their three sets (0 strong, 1 hurt, 2 beaten), each in its
// own colours: the status panel with the labels of its three rows, the digits 0-9 side by side,
// the command window (its corners in the colour key), the four command labels side by side, the
// cursor marker, the figure beside the window and the battle form of the message window.
#include "tools/demodata/DemoData.h"

#include <cstdio>

namespace DemoData {

namespace {

constexpr int kSets = 3;
constexpr int kPanelWidth = 170, kPanelHeight = 150;
constexpr int kBattleDigitWidth = 16, kBattleDigitHeight = 24;
// The window stands at (80, 504); its commands from y 558, 32 apart: the fourth ends at 686,
// inside the border.
constexpr int kWindowWidth = 300, kWindowHeight = 196;
constexpr int kCommands = 4, kCommandWidth = 240, kCommandHeight = 32;
constexpr int kMarkerSize = 24;
constexpr int kFigureWidth = 200, kFigureHeight = 180;
constexpr int kMessageWidth = 1232, kMessageHeight = 190;

struct SetColours {
  uint32_t edge, deep, ink;
};
constexpr SetColours kSetColours[kSets] = {
    {0xFFC8D8F0, 0xFF1A2850, 0xFFFFFFFF},
    {0xFFF0C060, 0xFF402810, 0xFFF4A200},
    // The beaten set's text is a pure red, which reads only on a ground near black.
    {0xFFF06050, 0xFF060404, 0xFFF40011},
};
// The rows show battle value 1 (the bell keeper's strength, which the party's blows lower), battle
// value 2 (the party's, which the keeper's blows lower) and a fixed 25, the party's level.
constexpr const char* kRowLabels[3] = {"鐘守り", "二人", "レベル"};
// Fight, guard, run, and the special command.
constexpr const char* kCommandLabels[kCommands] = {"たたかう", "まもる", "にげる", "いのる"};

std::string Name(int set, int group, int index) {
  char name[40];
  std::snprintf(name, sizeof name, "obj\\rpg\\rpg%d%02d_%03d.bmp", set, group, index);
  return name;
}

CDemoImage Plate(int width, int height, const SetColours& c, uint32_t ground) {
  CDemoImage image(width, height, ground);
  image.FillRoundRect(0, 0, width, height, 12, c.edge);
  image.FillRoundRect(3, 3, width - 3, height - 3, 9, c.deep);
  return image;
}

// The panel: a label before each of the three rows of digits (y 52, 84, 116 in the panel; the
// digits stand from x 92).
CDemoImage Panel(const SetColours& c) {
  CDemoImage panel = Plate(kPanelWidth, kPanelHeight, c, 0x00000000);
  panel.Text("ステータス", 12, 12, kPanelWidth - 12, 40, {c.ink, 22});
  panel.FillRect(12, 42, kPanelWidth - 12, 45, c.edge);
  for (int row = 0; row < 3; ++row)
    panel.Text(kRowLabels[row], 12, 50 + row * 32, 88, 78 + row * 32, {c.ink, 24, TextStyle::kGothic, TextStyle::kLeft});
  return panel;
}

CDemoImage Digits(const SetColours& c) {
  CDemoImage digits(kBattleDigitWidth * 10, kBattleDigitHeight, 0x00000000);
  for (int d = 0; d < 10; ++d)
    digits.Digit(d * kBattleDigitWidth + 2, 2, (d + 1) * kBattleDigitWidth - 2, kBattleDigitHeight - 2, d, 3, c.ink);
  return digits;
}

CDemoImage Labels(const SetColours& c) {
  CDemoImage labels(kCommands * kCommandWidth, kCommandHeight, 0x00000000);
  for (int command = 0; command < kCommands; ++command)
    labels.Text(kCommandLabels[command], command * kCommandWidth + 8, 0, (command + 1) * kCommandWidth - 8, kCommandHeight,
                {c.ink, 28, TextStyle::kGothic, TextStyle::kLeft});
  return labels;
}

CDemoImage Marker(const SetColours& c) {
  CDemoImage marker(kMarkerSize, kMarkerSize, 0x00000000);
  marker.Arrow(4, 2, kMarkerSize - 4, kMarkerSize - 2, c.edge);
  return marker;
}

// A figure that stands taller the stronger the set.
CDemoImage BattleFigure(int set, const SetColours& c) {
  CDemoImage figure(kFigureWidth, kFigureHeight, 0x00000000);
  const int head = 40 + set * 20;
  figure.FillEllipse(kFigureWidth / 2, kFigureHeight - 40, 60, 50, c.edge);
  figure.FillCircle(float(kFigureWidth / 2), float(head), 26.0f, c.edge);
  figure.FillCircle(float(kFigureWidth / 2), float(head), 22.0f, c.deep);
  return figure;
}

}  // namespace

void WriteBattleData(CDemoDataWriter& writer) {
  for (int set = 0; set < kSets; ++set) {
    const SetColours& c = kSetColours[set];
    writer.WriteImage(Name(set, 0, 0), Panel(c));
    writer.WriteImage(Name(set, 0, 1), Digits(c));
    writer.WriteImage(Name(set, 1, 0), Plate(kWindowWidth, kWindowHeight, c, kClear));
    writer.WriteImage(Name(set, 1, 1), Labels(c));
    writer.WriteImage(Name(set, 1, 2), Marker(c));
    writer.WriteImage(Name(set, 2, 0), BattleFigure(set, c));
    writer.WriteImage(Name(set, 3, 0), Plate(kMessageWidth, kMessageHeight, c, kClear));
  }
}

}  // namespace DemoData
