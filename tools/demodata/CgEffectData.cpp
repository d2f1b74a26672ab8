// The talk effects of the demo: the slash pictures ("zan\") and their parts ("zanobj\"), the two
// spark glows, the cut-ins' sounds ("se\"), two particle pictures, a figure with a sheet of four
// eye cells and its blink file, and a short movie. The movie stays a loose file: a movie inside
// an archive cannot play.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "sdk/multimedia/tests/MovieWriter.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"
#include "tools/demodata/DemoSound.h"

namespace DemoData {

namespace {

constexpr uint32_t kBlack = 0xFF000000;

// A stroke of round stamps from (x0, y0) to (x1, y1), brighter along its middle.
void Stroke(CDemoImage& image, float x0, float y0, float x1, float y1, float radius, uint32_t edge, uint32_t core) {
  const float length = std::hypot(x1 - x0, y1 - y0);
  for (float t = 0; t <= length; t += 3.0f) {
    const float x = x0 + (x1 - x0) * t / length, y = y0 + (y1 - y0) * t / length;
    image.FillCircle(x, y, radius, edge);
  }
  for (float t = 0; t <= length; t += 3.0f) {
    const float x = x0 + (x1 - x0) * t / length, y = y0 + (y1 - y0) * t / length;
    image.FillCircle(x, y, radius / 3, core);
  }
}

CDemoImage Slash(float x0, float y0, float x1, float y1, uint32_t edge) {
  CDemoImage image(800, 600, kSeeThrough);
  Stroke(image, x0, y0, x1, y1, 14.0f, edge, 0xFFFFFFFF);
  return image;
}

// Rings from dark at the rim to bright in the middle: added onto the picture, a glow.
CDemoImage Glow(int width, int height, int r, int g, int b) {
  CDemoImage image(width, height, kBlack);
  const float radius = float(std::min(width, height)) / 2;
  for (int step = 0; step < 16; ++step) {
    const float f = float(step + 1) / 16.0f;
    const uint32_t color = 0xFF000000 | uint32_t(r * f * f) << 16 | uint32_t(g * f * f) << 8 | uint32_t(b * f * f);
    image.FillCircle(float(width) / 2, float(height) / 2, radius * (1.0f - float(step) / 16.0f), color);
  }
  return image;
}

// A figure: a face and shoulders, 256 x 512.
CDemoImage EyeFigure() {
  CDemoImage image(256, 512, kSeeThrough);
  image.FillRoundRect(28, 210, 228, 512, 40, 0xFF3C3C78);
  image.FillCircle(128, 120, 96, 0xFFE6BE96);
  image.FillRect(40, 30, 216, 70, 0xFF402818);
  return image;
}

// Four eye cells of 96 x 32, open to closed, on the face's colour.
CDemoImage EyeSheet() {
  CDemoImage image(4 * 96, 32, 0xFFE6BE96);
  for (int cell = 0; cell < 4; ++cell) {
    const int open = 12 - cell * 4;
    for (int eye : {24, 72}) {
      const int x = cell * 96 + eye;
      if (open > 0) {
        image.FillRect(x - 14, 16 - open, x + 14, 16 + open, 0xFFFAFAFA);
        image.FillRect(x - 6, 16 - open, x + 6, 16 + open, 0xFF503020);
      }
      image.FillRect(x - 15, 15 - open, x + 15, 17 - open, 0xFF402818);
    }
  }
  return image;
}

}  // namespace

void WriteCgEffectData(CDemoDataWriter& writer) {
  const char* slashes[12] = {"zan000-000", "zan000-001", "zan000-002", "zan000-003", "zan000-004", "zan000-005",
                             "zan000-006", "zan000-007", "zan000-008", "zan000-009", "zan004-000", "zan004-001"};
  for (int i = 0; i < 12; ++i)
    writer.WriteImage(std::string("zan\\") + slashes[i] + ".bmp",
                      Slash(float(80 + i * 50), 20, float(720 - i * 40), 580, 0xFF80A0FF - uint32_t(i) * 0x080400));
  const struct {
    const char* name;
    int width, height;
    float x0, y0, x1, y1;
  } parts[] = {
      {"zan005-000", 500, 250, 10, 10, 490, 240}, {"zan005-001", 280, 500, 10, 490, 270, 10},
      {"zan005-002", 300, 400, 10, 10, 290, 390}, {"zan007-000", 800, 600, 0, 300, 800, 300},
      {"zan003-000", 800, 600, 0, 0, 800, 600},   {"zan002-000", 800, 600, 100, 0, 700, 600},
      {"zan002-001", 800, 600, 700, 0, 100, 600}, {"zan002-002", 800, 600, 0, 300, 800, 300},
      {"zan002-003", 800, 600, 400, 0, 400, 600}, {"zan001-003", 800, 600, 0, 600, 800, 0},
  };
  for (const auto& part : parts) {
    CDemoImage image(part.width, part.height, kSeeThrough);
    Stroke(image, part.x0, part.y0, part.x1, part.y1, 12.0f, 0xFFFF7830, 0xFFFFF0C0);
    writer.WriteImage(std::string("zanobj\\") + part.name + ".bmp", image);
  }
  writer.WriteImage("zanobj\\zan006-000.bmp", Glow(128, 96, 255, 220, 140));
  writer.WriteImage("zanobj\\zan006-001.bmp", Glow(128, 96, 160, 200, 255));
  writer.WriteImage("particle\\star.bmp", Glow(32, 32, 255, 200, 120));
  writer.WriteImage("particle\\snow.bmp", Glow(16, 16, 220, 230, 255));
  writer.WriteImage("chara\\eye_body.bmp", EyeFigure());
  writer.WriteImage("chara\\eye_sheet.bmp", EyeSheet());
  writer.WriteText("chara\\eye_blink.txt",
                   "#eye_anime_sc\n#base chara\\eye_body.bmp\n#eye chara\\eye_sheet.bmp 4 1 80 104\n#blank 40 120\n"
                   "#anime\n0 0 2\n1 0 2\n3 0 3\n1 0 2\n0 0 1\n##\n#anime\n1 0 3\n2 0 3\n1 0 3\n##\n");
  const char* sounds[] = {"se_kin01", "se_kin02", "se_bun01", "se_bun02", "se_nuke25", "se_gusya", "se_bakin"};
  // Each sound a short falling ring of its own pitch.
  double pitch = 330.0;
  for (const char* sound : sounds) {
    const std::vector<DemoNote> notes = {{0.0, 0.35, pitch, 0.5, 0.0, 0.02, 4},
                                         {0.05, 0.3, pitch * 0.75, 0.3, 0.0, 0.0, 2}};
    writer.WriteBytes(std::string("se\\") + sound + ".ogg", OggBytes(SynthesizeNotes(notes, 0.4)));
    pitch *= 1.2;
  }
  writer.WriteFile("mov\\demo.wmv", [](const std::string& path) {
    MultimediaTesting::MovieRecipe movie;
    movie.format = "asf";
    movie.videoCodec = "wmv2";
    movie.width = 320;
    movie.height = 180;
    movie.framesPerSecond = 30;
    movie.ramp = true;
    movie.colours = {0xC04020, 0x20A040, 0x2040C0};
    movie.framesPerColour = 20;
    return MultimediaTesting::WriteMovie(path, movie);
  });
}

}  // namespace DemoData
