// The pictures of the story's questions in the demo: the banner laid on the question plate and,
// for each of the route's 23 questions, its two option labels side by side. A label reads as a
// line of writing after one or two dots (the option), with the question's number at its end.
#include "tools/demodata/DemoData.h"

#include <cstdio>

namespace DemoData {

namespace {

constexpr uint32_t kInk = 0xFFF0F4FF, kEdge = 0xFF8898D0, kDeep = 0xFF0C1228, kShallow = 0xFF1C2A58;
// The option cells match the question plate's frames (552 x 100, the frame 8 larger).
constexpr int kLabelWidth = 552, kLabelHeight = 100;
constexpr int kBannerWidth = 552, kBannerHeight = 80;

CDemoImage Banner() {
  CDemoImage banner(kBannerWidth, kBannerHeight, kDeep);
  banner.Gradient(0, 0, kBannerWidth, kBannerHeight, kShallow, kDeep);
  banner.FillRect(0, kBannerHeight - 3, kBannerWidth, kBannerHeight, kEdge);
  banner.Ring(40.0f, 34.0f, 10.0f, 16.0f, kInk);  // a question mark: its hook and dot
  banner.FillRect(24, 30, 56, 38, kDeep);
  banner.FillCircle(40.0f, 64.0f, 4.0f, kInk);
  for (int g = 0; g < 8; ++g) banner.Glyph(80 + g * 26, 30, g * 3 + 1, kInk);
  return banner;
}

CDemoImage Labels(int question) {
  CDemoImage labels(2 * kLabelWidth, kLabelHeight, kDeep);
  for (int option = 0; option < 2; ++option) {
    const int left = option * kLabelWidth;
    labels.FillRoundRect(left + 4, 4, left + kLabelWidth - 4, kLabelHeight - 4, 10, kShallow);
    for (int dot = 0; dot <= option; ++dot) labels.FillCircle(float(left + 30 + dot * 16), 50.0f, 5.0f, kEdge);
    const int glyphs = 5 + (question + option) % 4;
    for (int g = 0; g < glyphs; ++g) labels.Glyph(left + 80 + g * 26, 40, question * 5 + option * 2 + g, kInk);
    labels.Digit(left + kLabelWidth - 70, 36, left + kLabelWidth - 54, 64, question / 10, 3, kEdge);
    labels.Digit(left + kLabelWidth - 46, 36, left + kLabelWidth - 30, 64, question % 10, 3, kEdge);
  }
  return labels;
}

}  // namespace

void WriteChoicePictureData(CDemoDataWriter& w) {
  w.WriteImage("obj\\k000_000.bmp", Banner());
  for (int question = 0; question < kChoicePictureCount; ++question) {
    char name[32];
    std::snprintf(name, sizeof name, "obj\\k001_%03d.bmp", question);
    w.WriteImage(name, Labels(question));
  }
}

}  // namespace DemoData
