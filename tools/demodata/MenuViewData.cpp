// The demo's CG gallery, CG viewer, replay list and music room: their pictures in flat colours,
// each its own so a misplaced one shows at once (the background is the save screen's), the event
// pictures the gallery lists, and the lines of cfg\cg_view2.ini, cfg\play_view.ini and
// cfg\sound_view.ini.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"

#include "game/scene/StoryRoute.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace DemoData {

namespace {

// The category (and replay room) title plate at the top left; the header and the band under it
// meet it.
constexpr int kCategoryTitleWidth = 280;
constexpr uint32_t kViewStateRows[5] = {0xFF3A5A8A, 0xFF5A8AD0, 0xFFD09040, 0xFFF0C060, 0xFF4A4A4A};

// Five state rows per column.
CDemoImage StateGrid(int columns, int width, int height) {
  CDemoImage image(columns * width, 5 * height);
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < 5; ++row) {
      const int left = column * width, top = row * height;
      image.FillRect(left, top, left + width, top + height, kViewStateRows[row]);
    }
  return image;
}

// A frame of five state rows, clear inside a border of each row's colour.
CDemoImage FrameRows(int width, int height, int border) {
  CDemoImage image(width, 5 * height);
  for (int row = 0; row < 5; ++row) {
    const int top = row * height;
    image.FillRect(0, top, width, top + height, kViewStateRows[row]);
    image.FillRect(border, top + border, width - border, top + height - border, 0x00000000);
  }
  return image;
}

// `count` cells side by side, each a distinct colour with a margin. The scenes load these
// pictures without the colour key: the margin is see-through by its alpha.
CDemoImage Strip(int count, int width, int height, uint32_t first, uint32_t step) {
  CDemoImage image(count * width, height, 0x00000000);
  for (int i = 0; i < count; ++i)
    image.FillRect(i * width + 2, 2, (i + 1) * width - 2, height - 2, first + step * uint32_t(i));
  return image;
}

// Ten digits drawn as the font draws them, outlined, on a see-through strip: figures that stand
// alone over a picture, where seven-segment ones read as boxes and bars.
CDemoImage FontDigits(int width, int height) {
  CDemoImage image(10 * width, height, 0x00000000);
  for (int digit = 0; digit < 10; ++digit)
    image.Text(std::to_string(digit), digit * width, 0, (digit + 1) * width, height,
               {0xFFE8E8E8, height, TextStyle::kGothic, TextStyle::kCentre, 0xFF101820});
  return image;
}

// Ten seven-segment digit cells, clear around their strokes: the numbers stand on the thumbnails'
// frames, not on boxes of their own.
CDemoImage SevenSegmentDigits(int width, int height) {
  CDemoImage image(10 * width, height, 0x00000000);
  DrawSevenSegmentDigits(image, width, height, 0xFFE8E8E8);
  return image;
}

// A slash from the bottom left to the top right of the rectangle.
void DrawSlash(CDemoImage& image, int left, int top, int width, int height, uint32_t color) {
  const int stroke = std::max(2, width / 6);
  for (int y = 0; y < height; ++y) {
    const int x = left + (height - 1 - y) * (width - stroke) / std::max(height - 1, 1);
    image.FillRect(x, top + y, x + stroke, top + y + 1, color);
  }
}

CDemoImage SlashMark(int width, int height, uint32_t color) {
  CDemoImage image(width, height, 0x00000000);
  DrawSlash(image, 0, 0, width, height, color);
  return image;
}

// A header band clear at its left, where the category title under it shows. The sheet scenes
// load it without the colour key: the clear part is transparent through its alpha.
CDemoImage Header(int clearWidth, uint32_t color) {
  CDemoImage image(1280, 100, 0x00000000);
  image.FillRect(clearWidth, 0, 1280, 100, color);
  return image;
}

// The replay list's rows: the route's replay rows, each replaying the scene that unlocks it, in
// each of the three rooms. A row without a title shows the thumbnail of the CG its scene shows;
// the others a thumbnail of their own, in their colour.
struct ReplayRow {
  int room;
  const char* thumbnail;
  const char* name;
  int position;       // the route's replay row
  const char* scene;  // the route's name of the row's script
  const char* title;
  uint32_t color;
};
constexpr ReplayRow kReplayRows[] = {
    {0, "obj\\thumb\\ev_001.bmp", "opening", 5000, "SCENE01_00_00", nullptr, 0},
    {0, "obj\\thumb\\ev_002.bmp", "chapter_two", 5001, "SCENE02_00_00", nullptr, 0},
    {1, "obj\\thumb\\ev_003.bmp", "chapter_three", 5002, "SCENE03_00_00", nullptr, 0},
    {1, "obj\\thumb\\pv_004.bmp", "dark_forest", 5003, "SCENE04_00_00", "暗い森", 0xFF2E5A3A},
    {1, "obj\\thumb\\pv_005.bmp", "river", 5004, "SCENE05_00_00", "夕暮れの川", 0xFF2E4A6A},
    {2, "obj\\thumb\\ev_004.bmp", "bell_rings", 5016, "SCENE16_00_00", nullptr, 0},
    {2, "obj\\thumb\\pv_017.bmp", "town_wakes", 5017, "SCENE17_00_00", "目覚める町", 0xFF6A5A2E},
    {2, "obj\\thumb\\pv_019.bmp", "bell_keeper", 5019, "SCENE19_00_00", "鐘守り", 0xFF5A2E5A},
};

// A thumbnail of the gallery and the replay list: a flat colour with its title.
CDemoImage TitledThumbnail(const char* title, uint32_t color) {
  CDemoImage thumbnail(160, 90, color);
  thumbnail.Text(title, 4, 0, 156, 90, {0xFFF0F0F0, 28, TextStyle::kMincho, TextStyle::kCentre, 0xFF000000});
  return thumbnail;
}

// The event pictures (CGs): per CG its variants, each a flat colour with a light title plate.
struct DemoCg {
  int category;
  const char* thumbnail;
  const char* variants[2];
  uint32_t color;
  const char* title;  // what the story shows it for, written on the picture and its thumbnail
};
constexpr DemoCg kCgs[] = {
    {0, "obj\\thumb\\ev_001.bmp", {"ev\\ev_001_000.bmp", "ev\\ev_001_001.bmp"}, 0xFF8A3A3A, "旅の始まり"},
    {0, "obj\\thumb\\ev_002.bmp", {"ev\\ev_002_000.bmp", nullptr}, 0xFF3A8A3A, "塔の影"},
    {1, "obj\\thumb\\ev_003.bmp", {"ev\\ev_003_000.bmp", nullptr}, 0xFF3A3A8A, "倒れた旅人"},
    {2, "obj\\thumb\\ev_004.bmp", {"ev\\ev_004_000.bmp", nullptr}, 0xFF8A8A3A, "鐘楼"},
};

// A record a CG: category, thumbnail and caption, then per variant 0, its unlock number and
// its picture.
void WriteCgPictures(CDemoDataWriter& w) {
  int unlock = 0;
  for (const DemoCg& cg : kCgs) {
    w.AddListLine(kCgListFile, "#p " + std::to_string(cg.category) + " " + cg.thumbnail + " none");
    for (int v = 0; v < 2 && cg.variants[v]; ++v) {
      CDemoImage picture(1280, 720, cg.color + uint32_t(v) * 0x00202020);
      // The title plate stays left of the story's question box (from x 340).
      picture.FillRect(40, 40, 320, 120, 0xFFE0E0E0);
      picture.Text(cg.title, 52, 48, 308, 112, {0xFF202020, 52, TextStyle::kMincho});
      w.WriteLayerImage(cg.variants[v], picture);
      w.AddListLine(kCgListFile, "0 " + std::to_string(unlock++) + " " + cg.variants[v]);
    }
    w.AddListLine(kCgListFile, "##");
    w.WriteImage(cg.thumbnail, TitledThumbnail(cg.title, cg.color));
  }
}

// Words over every cell of a row of cells `width` wide.
void WriteLabelCells(CDemoImage& image, const std::vector<std::string>& labels, int width, int top, int height, int textHeight) {
  for (size_t i = 0; i < labels.size(); ++i)
    image.Text(labels[i], int(i) * width + 4, top, int(i + 1) * width - 4, top + height,
               {0xFFF0F0F0, textHeight, TextStyle::kGothic, TextStyle::kCentre, 0xFF000000});
}

// A StateGrid whose columns carry their labels in every state, as tall as the cells allow (page
// numbers and short titles read in the smallest window).
CDemoImage LabelledGrid(const std::vector<std::string>& labels, int width, int height) {
  CDemoImage image = StateGrid(int(labels.size()), width, height);
  for (int row = 0; row < 5; ++row) WriteLabelCells(image, labels, width, row * height, height, height * 4 / 5);
  return image;
}

// A labelled strip of flat cells.
CDemoImage LabelledStrip(const std::vector<std::string>& labels, int width, int height, uint32_t first, uint32_t step) {
  CDemoImage image = Strip(int(labels.size()), width, height, first, step);
  WriteLabelCells(image, labels, width, 0, height, height * 3 / 5);
  return image;
}

// A flat plate with its words.
CDemoImage WordPlate(int width, int height, uint32_t color, const std::string& words) {
  CDemoImage image(width, height, color);
  image.Text(words, 8, 0, width - 8, height, {0xFFF0F0F0, height / 2, TextStyle::kMincho});
  return image;
}

void WriteSheetPictures(CDemoDataWriter& w) {
  // The titles stand between the page buttons and the menu bar, which covers the band's right end;
  // the band starts where the category's title plate ends, so nothing shows between the two.
  CDemoImage gallery = Header(kCategoryTitleWidth, 0xFF5A3C78), replay = Header(kCategoryTitleWidth, 0xFF3C785A);
  gallery.Text("CGギャラリー", 560, 0, 1080, 100, {0xFFF0F0F0, 52, TextStyle::kMincho});
  replay.Text("シーン回想", 560, 0, 1080, 100, {0xFFF0F0F0, 52, TextStyle::kMincho});
  w.WriteImage("obj\\f001_000.bmp", gallery);
  w.WriteImage("obj\\f001_001.bmp", replay);
  // The band under the header names the category buttons below it: it spans their column only,
  // clear of the thumbnails' first row.
  CDemoImage band(1280, 40, 0x00000000);
  band.FillRect(0, 0, kCategoryTitleWidth, 40, 0xFF484060);
  band.Text("カテゴリー", 12, 0, kCategoryTitleWidth, 40, {0xFFF0F0F0, 28, TextStyle::kGothic, TextStyle::kLeft});
  w.WriteImage("obj\\f002_001.bmp", band);
  // The three categories' titles and buttons.
  w.WriteImage("obj\\f002_003.bmp", WordPlate(kCategoryTitleWidth, 100, 0xFFB04040, "旅立ち"));
  w.WriteImage("obj\\f002_004.bmp", WordPlate(kCategoryTitleWidth, 100, 0xFF40B040, "塔への道"));
  w.WriteImage("obj\\f002_005.bmp", WordPlate(kCategoryTitleWidth, 100, 0xFF4040B0, "鐘の音"));
  w.WriteImage("obj\\f002_002.bmp", LabelledGrid({"旅立ち", "塔への道", "鐘の音"}, 160, 50));
  w.WriteImage("obj\\f002_000.bmp", LabelledGrid({"1", "2", "3", "4"}, 56, 40));
  w.WriteImage("obj\\f003_000.bmp", FrameRows(220, 140, 6));
  w.WriteImage("obj\\f003_001.bmp", SlashMark(14, 24, 0xFFE8E8E8));
  w.WriteImage("obj\\f003_002.bmp", SevenSegmentDigits(17, 24));
}

void WriteViewerPictures(CDemoDataWriter& w) {
  // The variant's number and the count stand at (83, 74) and (213, 74) of the panel, each second
  // digit 8 lower: the panel names them and puts the slash between.
  CDemoImage panel(1280, 158, 0xC0202840);
  panel.Text("差分", 2, 74, 82, 122, {0xFFE8E8E8, 38});
  DrawSlash(panel, 180, 76, 24, 44, 0xFFE8E8E8);
  w.WriteImage("obj\\j000_000.bmp", panel);
  w.WriteImage("obj\\l001_002.bmp", StateGrid(1, 96, 60));
  // The six buttons' marks (previous and next variant, auto, next CG, hide, close); the labels
  // that name them over the panel while the cursor is on one.
  CDemoImage icons = Strip(6, 96, 60, 0xFF60A0E0, 0x00100000);
  WriteLabelCells(icons, {"←", "→", "自動", "≫", "▼", "×"}, 96, 0, 60, 40);
  w.WriteImage("obj\\j000_001.bmp", icons);
  // Label i shows 80 design pixels left of button i (111 apart, 96 wide): cells 256 wide stand
  // centred over their buttons.
  w.WriteImage("obj\\j001_000.bmp", LabelledStrip({"前の差分", "次の差分", "自動", "次の絵", "隠す", "閉じる"}, 256, 56, 0xFF605030, 0x00000010));
  w.WriteImage("obj\\j000_002.bmp", FontDigits(40, 40));
}

// The music room's seven player controls, a square cell each: previous, play, pause, stop, next,
// all tracks, random order; what each does is also its label under the buttons.
CDemoImage PlayerIcons(int cell) {
  CDemoImage image = Strip(7, cell, cell, 0xFF30485C, 0);
  constexpr uint32_t kIcon = 0xFFF0F0F0;
  const int q = cell / 4, m = cell / 2;
  const TextStyle mark{kIcon, cell * 3 / 5};
  image.Text("≪", 0, 0, cell, cell, mark);
  image.Arrow(cell + q + 2, q, cell + 3 * q + 2, 3 * q, kIcon);
  image.FillRect(2 * cell + q + 1, q, 2 * cell + m - 3, 3 * q, kIcon);
  image.FillRect(2 * cell + m + 3, q, 2 * cell + 3 * q - 1, 3 * q, kIcon);
  image.FillRect(3 * cell + q, q, 4 * cell - q, 3 * q, kIcon);
  image.Text("≫", 4 * cell, 0, 5 * cell, cell, mark);
  image.Text("全", 5 * cell, 0, 6 * cell, cell, mark);
  image.Text("乱", 6 * cell, 0, 7 * cell, cell, mark);
  return image;
}

// The room's loudspeakers, four frames of one pulsing: a cone inside rings that widen.
CDemoImage Speakers(int cell, uint32_t color) {
  CDemoImage image(4 * cell, cell, 0x00000000);
  const float m = float(cell) / 2;
  for (int frame = 0; frame < 4; ++frame) {
    const float cx = float(frame * cell) + m;
    image.Ring(cx, m, m - 10 + float(frame) * 1.5f, m - 6 + float(frame) * 1.5f, color);
    image.FillCircle(cx, m, m - 14, color);
    image.FillCircle(cx, m, m / 3, 0xFF202830);
  }
  return image;
}

void WriteMusicRoomPictures(CDemoDataWriter& w, int tracks) {
  w.WriteImage("obj\\g000_000.bmp", WordPlate(1280, 100, 0xFF785A3C, "音楽鑑賞"));
  // The track list's ground from (159, 120) holds three columns of five track buttons (to x
  // 1075, y 421), ends short of the menu bar's column (from x 1095) and runs under the title
  // plate (from y 422).
  w.WriteImage("obj\\g000_001.bmp", CDemoImage(926, 306, 0xFF283848));
  w.WriteImage("obj\\g000_002.bmp", CDemoImage(600, 120, 0xFF383050));
  w.WriteImage("obj\\g000_003.bmp", CDemoImage(560, 100, 0xFF504838));
  for (int i = 0; i < tracks; ++i) {
    w.WriteImage(Numbered("obj\\g001_%03d.bmp", i), LabelledGrid({MusicTitle(i)}, 300, 48));
    // Each title on a ground of its own, all dark enough for the light words.
    w.WriteImage(Numbered("obj\\g002_%03d.bmp", i), WordPlate(560, 100, 0xFF803C28 + 0x00000604 * uint32_t(i), MusicTitle(i)));
  }
  w.WriteImage("obj\\g003_000.bmp", PlayerIcons(56));
  w.WriteImage("obj\\g003_001.bmp", StateGrid(1, 56, 56));
  // Label j shows 83 design pixels left of control j (72 apart): cells 222 wide stand centred
  // over their controls, on the title plate.
  w.WriteImage("obj\\g006_000.bmp", LabelledStrip({"前の曲", "再生", "一時停止", "停止", "次の曲", "全曲", "ランダム"}, 222, 44, 0xFF606040, 0x00000010));
  // The slider's frame names it above the fill (from y 42 of the frame) and left of the knob's
  // track (from x 56).
  CDemoImage sliderFrame(200, 60, 0xFF404858);
  sliderFrame.Text("音量", 8, 2, 192, 40, {0xFFF0F0F0, 30, TextStyle::kGothic, TextStyle::kLeft});
  w.WriteImage("obj\\g004_000.bmp", sliderFrame);
  w.WriteImage("obj\\g004_001.bmp", CDemoImage(100, 12, 0xFF60C060));
  w.WriteImage("obj\\g004_002.bmp", CDemoImage(12, 20, 0xFFF0F0F0));
  w.WriteImage("obj\\g006_001.bmp", WordPlate(120, 48, 0xFF806840, "音量"));
  w.WriteImage("obj\\g005_001.bmp", Speakers(80, 0xFF6070A0));
  w.WriteImage("obj\\g005_002.bmp", Speakers(80, 0xFFA07060));
}

}  // namespace

void WriteMenuViewData(CDemoDataWriter& w) {
  WriteSheetPictures(w);
  WriteCgPictures(w);
  WriteViewerPictures(w);
  // Replay rows (room, thumbnail, name, replay row, unlock script): each unlocked once its scene
  // was read to its end. A script's read marks are kept under the file the route plays, so the
  // unlock script is named by that file.
  for (const ReplayRow& row : kReplayRows) {
    if (row.title) w.WriteImage(row.thumbnail, TitledThumbnail(row.title, row.color));
    w.AddListLine("cfg\\play_view.ini", std::to_string(row.room) + " " + row.thumbnail + " " + row.name + " " +
                                           std::to_string(row.position) + " " +
                                           Velmora::CStoryRoute::ScriptFile(row.scene));
  }
  // The menus' music and the story's; the room numbers its list buttons and titles by the
  // track's place in the list, which other parts' tracks share.
  static const char* const kTracks[] = {"bgm\\M01.ogg", "bgm\\m10.ogg"};
  for (int i = 0; i < 2; ++i) w.AddListLine("cfg\\sound_view.ini", MusicListLine(kTracks[i], kMenuMusicPictures + i));
  WriteMusicRoomPictures(w, kMusicListTracks);
}

}  // namespace DemoData
