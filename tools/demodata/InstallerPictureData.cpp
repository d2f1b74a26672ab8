// The sample update distribution's pictures: the large progress dialog's picture and the finish
// dialog's, as an update would ship them (the settings name them as InstallBitmap1 and
// DialogBitmap).
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"

namespace DemoData {

namespace {

constexpr uint32_t kHorizon = 0xFF6A4A8C, kHill = 0xFF1E2C22, kMoon = 0xFFF4ECC8, kShade = 0xFF000000;

// A dusk sky over a hill with the moon, the game's name over it and a line under it.
CDemoImage Scene(int width, int height, const std::string& title, const std::string& line) {
  CDemoImage picture(width, height, kNight);
  picture.Gradient(0, 0, width, height * 3 / 4, kNight, kHorizon);
  picture.FillCircle(float(width) * 0.75f, float(height) * 0.22f, float(width) * 0.07f, kMoon);
  picture.FillEllipse(width / 2, height, width * 3 / 4, height / 3, kHill);
  const TextStyle big{kInk, height / 9, TextStyle::kMincho, TextStyle::kCentre, kShade};
  const TextStyle small{kInk, height / 20 > kSmallestTextHeight ? height / 20 : kSmallestTextHeight,
                        TextStyle::kGothic, TextStyle::kCentre, kShade};
  picture.Text(title, 0, height * 2 / 5, width, height * 2 / 5 + height / 8, big);
  picture.Text(line, 0, height * 3 / 5, width, height * 3 / 5 + height / 12, small);
  return picture;
}

}  // namespace

bool WriteInstallerPictures(const std::string& folder) {
  CDemoDataWriter writer(folder);
  writer.WriteImage(kInstallerProgressPicture, Scene(800, 600, "ヴェルモラ", "アップデートをインストールしています"));
  writer.WriteImage(kInstallerFinishPicture, Scene(250, 344, "ヴェルモラ", "ありがとうございました"));
  return writer.Ok();
}

}  // namespace DemoData
