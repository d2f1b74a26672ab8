// The demo's CG gallery, CG viewer, replay list and music room: their pictures in flat colours,
// each its own so a misplaced one shows at once (the background is the save screen's), the event
// pictures the gallery lists, and the lines of cfg\cg_view2.ini, cfg\play_view.ini and
// cfg\sound_view.ini.
#include "tools/demodata/DemoData.h"

#include "game/scene/StoryRoute.h"

#include <cstdio>
#include <string>

namespace DemoData {

namespace {

// Track buttons and titles for this many places of the music list.
constexpr int kMusicRoomPictures = 4;
constexpr uint32_t kStateRows[5] = {0xFF3A5A8A, 0xFF5A8AD0, 0xFFD09040, 0xFFF0C060, 0xFF4A4A4A};

// Five state rows per column; column c carries c + 1 light marks so neighbours differ.
CDemoImage StateGrid(int columns, int width, int height) {
  CDemoImage image(columns * width, 5 * height);
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < 5; ++row) {
      const int left = column * width, top = row * height;
      image.FillRect(left, top, left + width, top + height, kStateRows[row]);
      for (int mark = 0; mark <= column && columns > 1; ++mark)
        image.FillRect(left + 4 + mark * 6, top + 4, left + 8 + mark * 6, top + 8, 0xFFF0F0F0);
    }
  return image;
}

// A frame of five state rows, clear inside a border of each row's colour.
CDemoImage FrameRows(int width, int height, int border) {
  CDemoImage image(width, 5 * height);
  for (int row = 0; row < 5; ++row) {
    const int top = row * height;
    image.FillRect(0, top, width, top + height, kStateRows[row]);
    image.FillRect(border, top + border, width - border, top + height - border, 0x00000000);
  }
  return image;
}

// `count` cells side by side, each a distinct colour on a clear cell with a margin.
CDemoImage Strip(int count, int width, int height, uint32_t first, uint32_t step) {
  CDemoImage image(count * width, height);
  for (int i = 0; i < count; ++i)
    image.FillRect(i * width + 2, 2, (i + 1) * width - 2, height - 2, first + step * uint32_t(i));
  return image;
}

// Ten seven-segment digit cells on a dark strip.
CDemoImage Digits(int width, int height) {
  CDemoImage image(10 * width, height, 0xFF101820);
  DrawSevenSegmentDigits(image, width, height, 0xFFE8E8E8);
  return image;
}

// A header band clear at its left, where the category title under it shows.
CDemoImage Header(int clearWidth, uint32_t color) {
  CDemoImage image(1280, 100);
  image.FillRect(clearWidth, 0, 1280, 100, color);
  return image;
}

constexpr const char* kCgList = "cfg\\cg_view2.ini";

// The replay list's rows: the route's replay rows, each replaying the scene that unlocks it.
struct ReplayRow {
  int room;
  const char* thumbnail;
  const char* name;
  int position;       // the route's replay row
  const char* scene;  // the route's name of the row's script
};
constexpr ReplayRow kReplayRows[] = {
    {0, "obj\\thumb\\ev_001.bmp", "opening", 5000, "SCENE01_00_00"},
    {0, "obj\\thumb\\ev_002.bmp", "chapter_two", 5001, "SCENE02_00_00"},
    {1, "obj\\thumb\\ev_003.bmp", "chapter_three", 5002, "SCENE03_00_00"},
};

std::string Numbered(const char* format, int index) {
  char name[64];
  std::snprintf(name, sizeof name, format, index);
  return name;
}

// The event pictures (CGs): per CG its variants, each a flat colour with a lighter corner mark.
struct DemoCg {
  int category;
  const char* thumbnail;
  const char* variants[2];
  uint32_t color;
};
constexpr DemoCg kCgs[] = {
    {0, "obj\\thumb\\ev_001.bmp", {"ev\\ev_001_000.bmp", "ev\\ev_001_001.bmp"}, 0xFF8A3A3A},
    {0, "obj\\thumb\\ev_002.bmp", {"ev\\ev_002_000.bmp", nullptr}, 0xFF3A8A3A},
    {1, "obj\\thumb\\ev_003.bmp", {"ev\\ev_003_000.bmp", nullptr}, 0xFF3A3A8A},
    {2, "obj\\thumb\\ev_004.bmp", {"ev\\ev_004_000.bmp", nullptr}, 0xFF8A8A3A},
};

// A record a CG: category, thumbnail and caption, then per variant 0, its unlock number and
// its picture.
void WriteCgPictures(CDemoDataWriter& w) {
  int unlock = 0;
  for (const DemoCg& cg : kCgs) {
    w.AddListLine(kCgList, "#p " + std::to_string(cg.category) + " " + cg.thumbnail + " none");
    for (int v = 0; v < 2 && cg.variants[v]; ++v) {
      CDemoImage picture(1280, 720, cg.color + uint32_t(v) * 0x00202020);
      picture.FillRect(40, 40, 200, 120, 0xFFE0E0E0);
      w.WriteLayerImage(cg.variants[v], picture);
      w.AddListLine(kCgList, "0 " + std::to_string(unlock++) + " " + cg.variants[v]);
    }
    w.AddListLine(kCgList, "##");
    w.WriteImage(cg.thumbnail, CDemoImage(160, 90, cg.color));
  }
}

void WriteSheetPictures(CDemoDataWriter& w) {
  w.WriteImage("obj\\f001_000.bmp", Header(300, 0xFF5A3C78));
  w.WriteImage("obj\\f001_001.bmp", Header(300, 0xFF3C785A));
  w.WriteImage("obj\\f002_001.bmp", CDemoImage(1280, 40, 0xFF484060));
  w.WriteImage("obj\\f002_003.bmp", CDemoImage(280, 100, 0xFFB04040));
  w.WriteImage("obj\\f002_004.bmp", CDemoImage(280, 100, 0xFF40B040));
  w.WriteImage("obj\\f002_005.bmp", CDemoImage(280, 100, 0xFF4040B0));
  w.WriteImage("obj\\f002_002.bmp", StateGrid(3, 160, 50));
  w.WriteImage("obj\\f002_000.bmp", StateGrid(4, 56, 40));
  w.WriteImage("obj\\f003_000.bmp", FrameRows(220, 140, 6));
  w.WriteImage("obj\\f003_001.bmp", CDemoImage(14, 24, 0xFFE8E8E8));
  w.WriteImage("obj\\f003_002.bmp", Digits(17, 24));
}

void WriteViewerPictures(CDemoDataWriter& w) {
  w.WriteImage("obj\\j000_000.bmp", CDemoImage(1280, 158, 0xC0202840));
  w.WriteImage("obj\\l001_002.bmp", StateGrid(1, 96, 60));
  w.WriteImage("obj\\j000_001.bmp", Strip(6, 96, 60, 0xFF60A0E0, 0x00100000));
  w.WriteImage("obj\\j001_000.bmp", Strip(6, 96, 30, 0xFFE0E0A0, 0x00000010));
  w.WriteImage("obj\\j000_002.bmp", Digits(40, 40));
}

void WriteMusicRoomPictures(CDemoDataWriter& w, int tracks) {
  w.WriteImage("obj\\g000_000.bmp", CDemoImage(1280, 100, 0xFF785A3C));
  w.WriteImage("obj\\g000_001.bmp", CDemoImage(950, 270, 0xFF283848));
  w.WriteImage("obj\\g000_002.bmp", CDemoImage(600, 120, 0xFF383050));
  w.WriteImage("obj\\g000_003.bmp", CDemoImage(560, 100, 0xFF504838));
  for (int i = 0; i < tracks; ++i) {
    w.WriteImage(Numbered("obj\\g001_%03d.bmp", i), StateGrid(1, 300, 48));
    w.WriteImage(Numbered("obj\\g002_%03d.bmp", i), CDemoImage(560, 100, 0xFFA06040 + 0x00002020 * uint32_t(i)));
  }
  w.WriteImage("obj\\g003_000.bmp", Strip(7, 56, 56, 0xFF40C0C0, 0x00100000));
  w.WriteImage("obj\\g003_001.bmp", StateGrid(1, 56, 56));
  w.WriteImage("obj\\g006_000.bmp", Strip(7, 64, 24, 0xFFC0C080, 0x00000010));
  w.WriteImage("obj\\g004_000.bmp", CDemoImage(200, 60, 0xFF404858));
  w.WriteImage("obj\\g004_001.bmp", CDemoImage(100, 12, 0xFF60C060));
  w.WriteImage("obj\\g004_002.bmp", CDemoImage(12, 20, 0xFFF0F0F0));
  w.WriteImage("obj\\g006_001.bmp", CDemoImage(80, 30, 0xFFE0D0A0));
  w.WriteImage("obj\\g005_001.bmp", Strip(4, 80, 80, 0xFF6070A0, 0x00101010));
  w.WriteImage("obj\\g005_002.bmp", Strip(4, 80, 80, 0xFFA07060, 0x00101010));
}

}  // namespace

void WriteMenuViewData(CDemoDataWriter& w) {
  WriteSheetPictures(w);
  WriteCgPictures(w);
  WriteViewerPictures(w);
  // Replay rows (room, thumbnail, name, replay row, unlock script): the first scene, unlocked
  // once it was read to its end, and two later ones. A script's read marks
  // are kept under the file the route plays, so the unlock script is named by that file.
  for (const ReplayRow& row : kReplayRows)
    w.AddListLine("cfg\\play_view.ini", std::to_string(row.room) + " " + row.thumbnail + " " + row.name + " " +
                                           std::to_string(row.position) + " " +
                                           Velmora::CStoryRoute::ScriptFile(row.scene));
  // The menus' music and the story's; the room numbers its list buttons and titles by the
  // track's place in the list, which other parts' tracks share.
  static const char* const kTracks[] = {"bgm\\M01.ogg", "bgm\\m10.ogg"};
  for (int i = 0; i < 2; ++i) w.AddListLine("cfg\\sound_view.ini", MusicListLine(kTracks[i], kMenuMusicPictures + i));
  WriteMusicRoomPictures(w, kMusicRoomPictures);
}

}  // namespace DemoData
