// The CG layers' demo pictures: a room and a character, each with the picture its glasses
// companion shows (the same shapes in cold tones, with what the glasses reveal drawn in), a
// lamp whose flame flickers over six frames, and a sparkle described by an animation text.
#include "tools/demodata/DemoData.h"

#include <cmath>
#include <string>

namespace DemoData {

namespace {

constexpr int kSmall = 8;  // thumbnails are an eighth of the picture

// The picture at an eighth of its size, a pixel of each 8 x 8 block.
CDemoImage Small(const CDemoImage& image) {
  CDemoImage small(image.Width() / kSmall, image.Height() / kSmall);
  for (int y = 0; y < small.Height(); ++y)
    for (int x = 0; x < small.Width(); ++x) small.Set(x, y, image.At(x * kSmall + kSmall / 2, y * kSmall + kSmall / 2));
  return small;
}

void WriteWithSmall(CDemoDataWriter& writer, const std::string& gamePath, const CDemoImage& image) {
  writer.WriteImage(gamePath, image);
  writer.WriteImage("obj\\small\\" + gamePath, Small(image));
}

CDemoImage Room(bool glasses) {
  CDemoImage image(1280, 720);
  image.Gradient(0, 0, 1280, 480, glasses ? 0xFF102040 : 0xFF6080B0, glasses ? 0xFF203860 : 0xFFC0C8D8);
  image.Gradient(0, 480, 1280, 720, glasses ? 0xFF182030 : 0xFF806040, glasses ? 0xFF101820 : 0xFF504030);
  image.FillRect(120, 120, 420, 400, glasses ? 0xFF304878 : 0xFFE8E0C8);  // a window
  image.FillRect(260, 120, 280, 400, glasses ? 0xFF203050 : 0xFF806040);
  image.FillRoundRect(760, 300, 1160, 560, 24, glasses ? 0xFF283858 : 0xFF905830);  // a cupboard
  if (glasses) image.Ring(960.0f, 420.0f, 40.0f, 56.0f, 0xFF60E0FF, 6);            // what it hides
  return image;
}

CDemoImage Character(bool glasses) {
  CDemoImage image(320, 480, glasses ? 0xFF203048 : 0xFFF0E8E0);
  image.FillRoundRect(70, 200, 250, 480, 40, glasses ? 0xFF405880 : 0xFF4060A0);  // body
  image.FillCircle(160.0f, 130.0f, 80.0f, glasses ? 0xFF8098C0 : 0xFFF8D0B0);      // head
  image.FillRect(0, 0, 320, 6, 0xFF303030);
  image.FillRect(0, 474, 320, 480, 0xFF303030);
  if (glasses) image.Ring(160.0f, 320.0f, 20.0f, 28.0f, 0xFF60E0FF);  // a charm under the coat
  return image;
}

// A wall lamp in its niche, opaque: thumbnails are read without a colour key.
CDemoImage Lamp() {
  constexpr int kFrame = 160;
  CDemoImage image(CgLayerFiles::kStripFrames * kFrame, kFrame);
  for (int i = 0; i < CgLayerFiles::kStripFrames; ++i) {
    const int left = i * kFrame, cx = left + kFrame / 2;
    image.FillRect(left, 0, left + kFrame, kFrame, 0xFF806850);
    image.FillRoundRect(left + 20, 20, left + kFrame - 20, kFrame - 4, 30, 0xFF302018);
    image.FillRect(cx - 10, 100, cx + 10, 150, 0xFF604020);
    const float flame = 22.0f + 8.0f * std::sin(float(i) * 1.05f);
    image.FillCircle(float(cx), 80.0f, flame, 0xFFFFA030);
    image.FillCircle(float(cx), 84.0f, flame * 0.5f, 0xFFFFF0A0);
  }
  return image;
}

CDemoImage Sparkle() {
  constexpr int kCell = 64;
  CDemoImage image(4 * kCell, 2 * kCell, 0xFF000000);
  for (int cell = 0; cell < 8; ++cell) {
    const float cx = float(cell % 4 * kCell + kCell / 2), cy = float(cell / 4 * kCell + kCell / 2);
    const float size = 6.0f + 3.0f * float(cell < 4 ? cell : 7 - cell);
    image.FillRect(int(cx - size), int(cy - 2), int(cx + size), int(cy + 2), 0xFFFFFFC0);
    image.FillRect(int(cx - 2), int(cy - size), int(cx + 2), int(cy + size), 0xFFFFFFC0);
    image.FillCircle(cx, cy, size * 0.4f, 0xFFFFE080);
  }
  return image;
}

std::string SparkleText() {
  std::string text = "#anime_text\n// a sparkle that grows, turns over and fades\n";
  text += std::string("#init ") + CgLayerFiles::kAnimeSheet + " 4 2\n";
  for (int frame = 0; frame < 8; ++frame) {
    const int alpha = frame < 6 ? 255 : 255 - 80 * (frame - 5);
    text += "#frame 0 " + std::to_string(frame % 4) + " " + std::to_string(frame / 4) + " " + std::to_string(frame * 6) +
            " 0 " + std::to_string(alpha) + " 4\n";
  }
  return text;
}

}  // namespace

void WriteCgLayerData(CDemoDataWriter& writer) {
  WriteWithSmall(writer, CgLayerFiles::kBackground, Room(false));
  WriteWithSmall(writer, CgLayerFiles::kBackgroundGlasses, Room(true));
  WriteWithSmall(writer, CgLayerFiles::kCharacter, Character(false));
  WriteWithSmall(writer, CgLayerFiles::kCharacterGlasses, Character(true));
  WriteWithSmall(writer, CgLayerFiles::kStrip, Lamp());
  writer.WriteImage(CgLayerFiles::kAnimeSheet, Sparkle());
  writer.WriteText(CgLayerFiles::kAnimeText, SparkleText());
}

}  // namespace DemoData
