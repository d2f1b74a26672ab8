// Previews of the demo's pictures: each over a checkerboard where it is see-through, with the
// cells its scene cuts it into outlined, so a picture off its grid shows at a glance.
#include "tools/demodata/DemoData.h"

#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "tools/common/OutputFile.h"
#include "tools/common/WholeFile.h"

#include <algorithm>
#include <cstdio>

namespace DemoData {

namespace {

namespace fs = std::filesystem;
using VostGameSDK4th::Base::Graphics::Graphics2D::AlphaCompanionPath;
using VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;

// Colours are 0xAARRGGBB. The grid's magenta is fully opaque and is drawn last, so a line hides
// the pixels beneath it.
constexpr uint32_t kGridColor = 0xFFFF00FF;
constexpr uint32_t kCheckerLight = 0xFFC8C8C8, kCheckerDark = 0xFF989898;
constexpr int kCheckerSide = 8;

// A failed read gives an empty vector, dropping whatever was read so far. LoadDemoPicture relies
// on this to tell an absent alpha companion from a present one.
std::vector<BYTE> FileBytes(const fs::path& path) {
  std::vector<BYTE> bytes;
  if (!VostGameSDK4th::Tools::ReadWholeFile(path, bytes)) bytes.clear();
  return bytes;
}

// Mixes each colour channel by the alpha of `over` and returns an opaque pixel; the alpha of
// `under` is ignored. White at alpha 128 over a channel of 0x98 gives (255 * 128 + 152 * 127) /
// 255 = 203. Alpha 255 returns the upper colour and alpha 0 the lower one, both exactly.
uint32_t Blend(uint32_t over, uint32_t under) {
  const uint32_t alpha = over >> 24;
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t a = over >> shift & 0xFF, b = under >> shift & 0xFF;
    out |= ((a * alpha + b * (255 - alpha)) / 255) << shift;
  }
  return out;
}

}  // namespace

// Each entry is a game path, then columns, then rows. The table is built on the first call and
// stays unchanged, so pointers FindPictureGrid takes into it remain valid.
const std::vector<PictureGrid>& PictureGrids() {
  static const std::vector<PictureGrid> grids = [] {
    std::vector<PictureGrid> known = {
      {"obj\\a001_001.bmp", 6, 5},  // the first-start scene's six size buttons in five states
      {"obj\\i000_000.bmp", 1, 6},  // six rows
      {CgLayerFiles::kStrip, CgLayerFiles::kStripFrames, 1},
      {CgLayerFiles::kAnimeSheet, 4, 2},
      // The CG gallery and replay list: categories and sub-pages in five states, the thumbnail
      // frame, the sheet's digits.
      {"obj\\f002_002.bmp", 3, 5}, {"obj\\f002_000.bmp", 4, 5}, {"obj\\f003_000.bmp", 1, 5},
      {"obj\\f003_002.bmp", 10, 1},
      // The CG viewer: variant buttons, their labels, the auto button, its digits.
      {"obj\\j000_001.bmp", 6, 1}, {"obj\\j001_000.bmp", 6, 1}, {"obj\\l001_002.bmp", 1, 5},
      {"obj\\j000_002.bmp", 10, 1},
      // The music room: control icons and their base, labels, speakers.
      {"obj\\g003_000.bmp", 7, 1}, {"obj\\g003_001.bmp", 1, 5}, {"obj\\g006_000.bmp", 7, 1},
      {"obj\\g005_001.bmp", 4, 1}, {"obj\\g005_002.bmp", 4, 1},
    };
    // Its track buttons, one for each track of the music list, in five states.
    for (int track = 0; track < kMusicListTracks; ++track) {
      char name[32];
      // Three digits with leading zeros: track 7 becomes obj\g001_007.bmp.
      std::snprintf(name, sizeof name, "obj\\g001_%03d.bmp", track);
      known.push_back({name, 1, 5});
    }
    return known;
  }();
  return grids;
}

// The match is exact, letter case and backslashes included. Null means the picture has no known
// cells.
const PictureGrid* FindPictureGrid(const std::string& gamePath) {
  for (const PictureGrid& grid : PictureGrids())
    if (grid.gamePath == gamePath) return &grid;
  return nullptr;
}

// On false, `picture` keeps its former content, since it is assigned only after the file has been
// accepted. Other depths than 24 bits are refused because the loop below reads three bytes a
// pixel.
bool LoadDemoPicture(const std::string& path, CDemoImage& picture) {
  CImageFileBMP file;
  if (!file.OpenFromBytes(FileBytes(path)) || file.GetBitCount() != 24) return false;
  const std::vector<BYTE> alpha = FileBytes(AlphaCompanionPath(path).c_str());
  // A companion that is missing or refused is no failure: the picture is then taken as fully
  // opaque.
  const bool hasAlpha = !alpha.empty() && file.SetAlphaFromBytes(alpha);
  const SIZE size = file.GetSize();
  picture = CDemoImage(int(size.cx), int(size.cy));
  for (int y = 0; y < size.cy; ++y) {
    // Rows are stepped by the pitch, not by three times the width, because BMP rows are padded.
    const BYTE* row = file.GetBits() + size_t(file.GetPitch()) * size_t(size.cy - 1 - y);  // bottom-up
    for (int x = 0; x < size.cx; ++x) {
      // The file stores blue, green, red. The alpha rows, unlike the colour rows, are indexed from
      // the top, so y is used there unflipped.
      uint32_t color = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
      if (hasAlpha) color = (color & 0xFFFFFF) | uint32_t(file.GetAlphaBits()[size_t(file.GetAlphaPitch()) * size_t(y) + size_t(x)]) << 24;
      picture.Set(x, y, color);
    }
  }
  return true;
}

CDemoImage PreviewOf(const CDemoImage& picture, int columns, int rows) {
  CDemoImage preview(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      // The parity of the two square indices picks the shade: (8, 0) gives 1 and is dark, (8, 8)
      // gives 2 and is light.
      const uint32_t checker = (x / kCheckerSide + y / kCheckerSide) % 2 ? kCheckerDark : kCheckerLight;
      const uint32_t color = picture.At(x, y);
      // A pixel equal to kClear shows the bare checkerboard, whatever its alpha byte says.
      preview.Set(x, y, color == kClear ? checker : Blend(color, checker));
    }
  // Only inner borders are drawn, so a count of 1 draws none. Multiplying before dividing keeps
  // rounding from adding up: a width of 640 in 6 columns puts lines at 106, 213, 320, 426 and 533.
  for (int column = 1; column < columns; ++column) {
    const int x = column * picture.Width() / columns;
    preview.FillRect(x, 0, x + 1, picture.Height(), kGridColor);
  }
  for (int row = 1; row < rows; ++row) {
    const int y = row * picture.Height() / rows;
    preview.FillRect(0, y, picture.Width(), y + 1, kGridColor);
  }
  return preview;
}

// Returns the number of previews written, or -1 at the first failure; previews written before it
// stay on disk. The folder layout of `data` is repeated under `out`.
int WritePreviews(const std::string& data, const std::string& out, std::string& error) {
  int written = 0;
  std::error_code listError;
  for (const auto& entry : fs::recursive_directory_iterator(data, listError)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".bmp") continue;
    const fs::path relative = fs::relative(entry.path(), data);
    std::string gamePath = relative.string();
    // The grid table is keyed with backslashes, so without this a path with forward slashes would
    // find no grid.
    std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
    CDemoImage picture(1, 1);
    if (!LoadDemoPicture(entry.path().string(), picture)) {
      error = entry.path().string() + ": not a picture of the demo";
      return -1;
    }
    const PictureGrid* grid = FindPictureGrid(gamePath);
    const fs::path target = fs::path(out) / relative;
    fs::create_directories(target.parent_path(), listError);
    // A picture without a known grid counts as a single cell and gets the checkerboard but no
    // lines.
    const CDemoImage preview = PreviewOf(picture, grid ? grid->columns : 1, grid ? grid->rows : 1);
    if (!ToolApp::WriteOutput(target, [&preview](const std::string& path) { return preview.SaveBmp(path); }, error))
      return -1;
    ++written;
  }
  // A folder that cannot be opened yields no entries, so the loop is skipped and the failure is
  // reported here instead of a count of 0.
  if (listError) {
    error = data + ": " + listError.message();
    return -1;
  }
  return written;
}

}  // namespace DemoData
