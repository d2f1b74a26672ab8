// The glasses content: a character whose picture under "sys_1" has a companion in the "sys_3"
// archive, what the glasses show of her, and the loose "check" file that, with that archive,
// tells the game the content is installed.
#include "tools/demodata/DemoData.h"

namespace DemoData {

namespace {

constexpr int kGlassesFigureWidth = 360, kGlassesFigureHeight = 640;

// Drawn with alpha, as the other characters.
CDemoImage GlassesFigure() {
  CDemoImage figure(kGlassesFigureWidth, kGlassesFigureHeight, 0x00000000);
  figure.FillEllipse(180, 470, 140, 180, 0xFF6A2C3C);  // dress
  figure.FillEllipse(180, 195, 96, 118, 0xFF20242C);   // hair
  figure.FillEllipse(180, 222, 72, 86, 0xFFF4DCC8);    // face
  figure.FillEllipse(152, 212, 8, 11, 0xFF3A2020);
  figure.FillEllipse(208, 212, 8, 11, 0xFF3A2020);
  return figure;
}

// What the glasses see: the same outline, her dress gone pale and a glowing core at the chest.
CDemoImage FigureThroughGlasses() {
  CDemoImage figure(kGlassesFigureWidth, kGlassesFigureHeight, 0x00000000);
  figure.FillEllipse(180, 470, 140, 180, 0xFF7FB8D0);
  figure.Ring(180.0f, 470.0f, 120.0f, 132.0f, 0xFFE8FCFF, 16);
  figure.FillCircle(180.0f, 400.0f, 34.0f, 0xFFFFF4A0);
  figure.Ring(180.0f, 400.0f, 40.0f, 48.0f, 0xFFFFD060, 8);
  figure.FillEllipse(180, 195, 96, 118, 0xFF20242C);
  figure.FillEllipse(180, 222, 72, 86, 0xFFF4DCC8);
  figure.FillEllipse(152, 212, 8, 11, 0xFF40C8F0);
  figure.FillEllipse(208, 212, 8, 11, 0xFF40C8F0);
  return figure;
}

}  // namespace

void WriteGlassesData(CDemoDataWriter& w) {
  w.SetKey("GlassesBlackAlpha", kGlassesBlackAlpha);
  w.WriteLayerImage(kGlassesCharacter, GlassesFigure());
  w.WriteImage("sys_3\\sc\\a101_100.bmp", FigureThroughGlasses());
  w.WriteText("check", "glasses\n");
}

}  // namespace DemoData
