// The script frame's music room and replay gallery: their layout files cfg\SoundViewScene.ini
// and cfg\PlayViewScene.ini, the pictures they name (navigation, category, page and player
// buttons, state and title pictures, entry frames, thumbnails and captions), short tracks made
// by code in cfg\sound_view.ini and the two replay rooms of cfg\play_view_room.ini.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"
#include "tools/demodata/DemoSound.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

namespace DemoData {

namespace {

// Normal, cursor over, checked, checked with the cursor over, disabled.
constexpr uint32_t kRoomStates[5] = {0xFF2C3C5C, 0xFF4C6C9C, 0xFF9C5C2C, 0xFFC87C3C, 0xFF404040};

constexpr char kRoomFolder[] = "pg\\room\\";
std::string RoomFile(const std::string& name) { return kRoomFolder + name; }
std::string NumberedRoomFile(const char* format, int n) { return RoomFile(Numbered(format, n)); }

// --- pictures ---

// `columns` buttons of `width` x `height` side by side, one state a row; `mark` draws the sign of
// a column inside the cell whose top left corner it is given.
template <class Mark>
CDemoImage StateSheet(int columns, int width, int height, Mark mark) {
  CDemoImage image(columns * width, 5 * height);
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < 5; ++row) {
      const int left = column * width, top = row * height;
      image.FillRoundRect(left + 2, top + 2, left + width - 2, top + height - 2, 8, kRoomStates[row]);
      mark(image, column, left, top);
    }
  return image;
}

// A number of up to two digits in seven segments inside the rectangle.
void Number(CDemoImage& image, int left, int top, int digitWidth, int digitHeight, int number) {
  if (number >= 10) {
    image.Digit(left, top, left + digitWidth, top + digitHeight, number / 10 % 10, 3, kLabelInk);
    left += digitWidth + 4;
  }
  image.Digit(left, top, left + digitWidth, top + digitHeight, number % 10, 3, kLabelInk);
}

CDemoImage RoomBackground(uint32_t top, uint32_t bottom, uint32_t band) {
  CDemoImage image(kDesignWidth, kDesignHeight, 0xFF000000);
  image.Gradient(0, 0, kDesignWidth, kDesignHeight, top, bottom);
  image.FillRect(0, 0, kDesignWidth, 56, band);
  image.FillRect(0, kDesignHeight - 80, kDesignWidth, kDesignHeight, band);
  return image;
}

// Navigation: 0 replay gallery (a film frame), 1 music room (a note), 2 title (a roof), 3 quit
// (a door), 4 return (an arrow back).
constexpr int kRoomNavWidth = 120, kRoomNavHeight = 48;
CDemoImage NavigationButtons() {
  return StateSheet(5, kRoomNavWidth, kRoomNavHeight, [](CDemoImage& image, int column, int left, int top) {
    const int cx = left + kRoomNavWidth / 2, cy = top + kRoomNavHeight / 2;
    switch (column) {
      case 0:
        image.FillRect(cx - 18, cy - 12, cx + 18, cy + 12, kLabelInk);
        image.FillRect(cx - 12, cy - 7, cx + 12, cy + 7, kRoomStates[0]);
        break;
      case 1:
        image.FillEllipse(cx - 6, cy + 8, 7, 5, kLabelInk);
        image.FillRect(cx, cy - 14, cx + 3, cy + 8, kLabelInk);
        image.FillRect(cx, cy - 14, cx + 12, cy - 10, kLabelInk);
        break;
      case 2:
        for (int row = 0; row < 14; ++row) image.FillRect(cx - row, cy - 14 + row, cx + row, cy - 13 + row, kLabelInk);
        image.FillRect(cx - 9, cy, cx + 9, cy + 12, kLabelInk);
        break;
      case 3:
        image.FillRect(cx - 10, cy - 14, cx + 10, cy + 14, kLabelInk);
        image.FillRect(cx - 6, cy - 10, cx + 6, cy + 14, kRoomStates[0]);
        break;
      default:
        image.Arrow(cx - 14, cy - 12, cx + 14, cy + 12, kLabelInk);
        image.FillRect(cx - 14, cy - 12, cx + 15, cy + 13, kRoomStates[0]);
        for (int d = 0; d < 12; ++d) image.FillRect(cx - 12 + d, cy - d, cx - 10 + d * 2, cy + d + 1, kLabelInk);
        break;
    }
  });
}

// The title's buttons that open the music room (a note) and the replay gallery (a film frame).
constexpr int kMenuWidth = 180;
CDemoImage TitleMenuButton(int navigationColumn) {
  const CDemoImage signs = NavigationButtons();
  return StateSheet(1, kMenuWidth, kRoomNavHeight, [&](CDemoImage& image, int, int left, int top) {
    for (int y = 4; y < kRoomNavHeight - 4; ++y)
      for (int x = 4; x < kRoomNavWidth - 4; ++x) {
        const uint32_t pixel = signs.At(navigationColumn * kRoomNavWidth + x, y);
        if (pixel == kLabelInk) image.Set(left - 24 + x, top + y, kLabelInk);
      }
    image.Text(navigationColumn == 0 ? "回想" : "音楽", left + 80, top + 4, left + kMenuWidth - 8, top + kRoomNavHeight - 4, {kLabelInk, 26});
  });
}

// Ten page buttons numbered 1 to 10; ten category buttons numbered 1 to 10 with a bar above.
constexpr int kPageWidth = 52, kPageHeight = 40;
CDemoImage PageButtons() {
  return StateSheet(10, kPageWidth, kPageHeight, [](CDemoImage& image, int column, int left, int top) {
    Number(image, left + 10, top + 8, 12, 24, column + 1);
  });
}
constexpr int kCategoryWidth = 140, kCategoryHeight = 44;
CDemoImage CategoryButtons() {
  return StateSheet(10, kCategoryWidth, kCategoryHeight, [](CDemoImage& image, int column, int left, int top) {
    image.FillRect(left + 12, top + 10, left + 70, top + 14, kLabelInk);
    Number(image, left + 84, top + 8, 14, 28, column + 1);
  });
}

// The player: play, pause, stop, previous, next, random, repeat.
constexpr int kPlayerSize = 64, kPlayerPitch = 70;
CDemoImage PlayerButtons() {
  return StateSheet(7, kPlayerSize, kPlayerSize, [](CDemoImage& image, int column, int left, int top) {
    const int cx = left + kPlayerSize / 2, cy = top + kPlayerSize / 2;
    switch (column) {
      case 0: image.Arrow(cx - 12, cy - 14, cx + 14, cy + 14, kLabelInk); break;
      case 1:
        image.FillRect(cx - 12, cy - 14, cx - 4, cy + 14, kLabelInk);
        image.FillRect(cx + 4, cy - 14, cx + 12, cy + 14, kLabelInk);
        break;
      case 2: image.FillRect(cx - 13, cy - 13, cx + 13, cy + 13, kLabelInk); break;
      case 3:
      case 4: {
        const int sign = column == 3 ? -1 : 1;
        for (int d = 0; d < 13; ++d)
          for (int arrow : {-12, 2}) {
            const int x = cx + sign * (arrow + d);
            image.FillRect(x, cy - 13 + d, x + 1, cy + 13 - d, kLabelInk);
          }
        break;
      }
      case 5:
        for (int d = -14; d <= 14; ++d) {
          image.FillRect(cx + d - 2, cy + d - 2, cx + d + 2, cy + d + 2, kLabelInk);
          image.FillRect(cx + d - 2, cy - d - 2, cx + d + 2, cy - d + 2, kLabelInk);
        }
        break;
      default: image.Ring(float(cx), float(cy), 9.0f, 14.0f, kLabelInk, 1); break;
    }
  });
}

// Play, pause and stop as three cells of one picture.
constexpr int kStateSize = 64;
CDemoImage StatePictures() {
  CDemoImage image(3 * kStateSize, kStateSize);
  for (int cell = 0; cell < 3; ++cell) {
    const int left = cell * kStateSize, cx = left + kStateSize / 2, cy = kStateSize / 2;
    image.FillCircle(float(cx), float(cy), 30.0f, 0xFF203040);
    if (cell == 0) image.Arrow(cx - 10, cy - 14, cx + 14, cy + 14, 0xFF60E060);
    if (cell == 1) {
      image.FillRect(cx - 11, cy - 13, cx - 3, cy + 13, 0xFFE0C040);
      image.FillRect(cx + 3, cy - 13, cx + 11, cy + 13, 0xFFE0C040);
    }
    if (cell == 2) image.FillRect(cx - 12, cy - 12, cx + 12, cy + 12, 0xFFE05050);
  }
  return image;
}

// A track's list button: its number and title on a bar, one state a row.
constexpr int kListWidth = 300, kListHeight = 56;
CDemoImage ListButton(int track) {
  CDemoImage image(kListWidth, 5 * kListHeight);
  for (int row = 0; row < 5; ++row) {
    const int top = row * kListHeight;
    image.FillRoundRect(2, top + 2, kListWidth - 2, top + kListHeight - 2, 10, kRoomStates[row]);
    Number(image, 16, top + 12, 14, 32, track + 1);
    image.Text(MusicTitle(track), 60, top + 4, kListWidth - 12, top + kListHeight - 4, {kLabelInk, 28, TextStyle::kGothic, TextStyle::kLeft});
  }
  return image;
}

// A track's title: its number large, with a note, on a plate of its own colour.
constexpr int kTrackTitleWidth = 460, kTrackTitleHeight = 120;
CDemoImage TitlePicture(int track) {
  CDemoImage image(kTrackTitleWidth, kTrackTitleHeight);
  const uint32_t colour = 0xFF000000 | uint32_t(0x30 + track * 23 % 0x80) << 16 | uint32_t(0x40 + track * 41 % 0x80) << 8 | 0x90;
  image.FillRoundRect(0, 0, kTrackTitleWidth, kTrackTitleHeight, 16, colour);
  image.FillEllipse(60, 80, 18, 13, kLabelInk);
  image.FillRect(72, 20, 78, 80, kLabelInk);
  image.FillRect(72, 20, 104, 30, kLabelInk);
  image.Text(MusicTitle(track), 130, 10, kTrackTitleWidth - 16, kTrackTitleHeight - 10, {kLabelInk, 48, TextStyle::kMincho, TextStyle::kLeft});
  return image;
}

// A page's label: category and page as "c-p".
CDemoImage PageLabel(int category, int page) {
  CDemoImage image(120, 40, 0xFF202838);
  image.Digit(16, 6, 36, 34, category + 1, 3, kLabelInk);
  image.FillRect(48, 18, 68, 22, kLabelInk);
  image.Digit(80, 6, 100, 34, page + 1, 3, kLabelInk);
  return image;
}

// A caption plate: a band in the colour over its words.
CDemoImage RoomCaption(const std::string& words, uint32_t colour) {
  CDemoImage image(300, 64, 0xE0101820);
  image.FillRect(0, 0, 300, 8, colour);
  image.Text(words, 10, 10, 290, 60, {kLabelInk, 26});
  return image;
}

// --- replay gallery pictures ---

constexpr int kFrameWidth = 240, kFrameHeight = 150, kThumbWidth = 224, kThumbHeight = 126;
// The back of an entry: a plate behind the thumbnail; the front: a clear frame over it.
CDemoImage EntryBack() {
  CDemoImage image(kFrameWidth, 5 * kFrameHeight);
  for (int row = 0; row < 5; ++row)
    image.FillRoundRect(0, row * kFrameHeight, kFrameWidth, (row + 1) * kFrameHeight, 10, row == 4 ? 0xFF303030 : 0xFF182030);
  return image;
}
CDemoImage EntryFront() {
  CDemoImage image(kFrameWidth, 5 * kFrameHeight);
  for (int row = 0; row < 5; ++row) {
    const int top = row * kFrameHeight;
    image.FillRect(0, top, kFrameWidth, top + kFrameHeight, kRoomStates[row]);
    image.FillRect(8, top + 8, kFrameWidth - 8, top + kFrameHeight - 8, kClear);
    if (row == 4)
      for (int d = 0; d < 40; ++d) image.FillRect(100 + d, top + 55 + d / 2, 104 + d, top + 59 + d / 2, 0xFF808080);
  }
  return image;
}
CDemoImage Thumbnail(int entry) {
  CDemoImage image(kThumbWidth, kThumbHeight, 0xFF000000);
  const uint32_t top = 0xFF000000 | uint32_t(0x40 + entry * 37 % 0xA0) << 16 | uint32_t(0x30 + entry * 53 % 0x90) << 8 | 0x70;
  image.Gradient(0, 0, kThumbWidth, kThumbHeight, top, 0xFF101018);
  image.FillCircle(170.0f, 40.0f, 18.0f, 0xFFF0E0A0);
  image.FillRect(0, 96, kThumbWidth, kThumbHeight, 0xFF283020);
  Number(image, 16, 16, 16, 36, entry + 1);
  return image;
}

// --- layout files ---

std::string RoomPictureRecord(const std::string& file, int x, int y, int columns, int rows, int column, int row) {
  return file + "\n" + PairLine(x, y) + PairLine(columns, rows) + PairLine(column, row);
}

// A button record: image, position, grid, the five state cells of one column, and the caption
// (none when `caption` is empty: a line of one empty field).
std::string RoomButtonRecord(const std::string& key, const std::string& file, int x, int y, int columns, int rows, int cell,
                   const std::string& caption = "", int captionX = 0, int captionY = 0) {
  std::string text = key + "\n" + file + "\n" + PairLine(x, y) + PairLine(columns, rows);
  for (int state = 0; state < 5; ++state) text += PairLine(cell, state);
  text += (caption.empty() ? std::string(",") : caption) + "\n" + PairLine(captionX, captionY) + PairLine(0, 0) +
          PairLine(0, 0) + "1\n##\n";
  return text;
}

// The navigation row at the bottom, the scene's own entry checked by the scene.
std::string RoomNavigationRecords() {
  struct Nav {
    const char* key;
    int column;
  };
  static const Nav kNav[] = {{"#button_gotoplayview", 0}, {"#button_gotosoundview", 1}, {"#button_gototitle", 2},
                             {"#button_gotoexit", 3},     {"#button_return", 4}};
  const std::string file = RoomFile("nav.bmp");
  std::string text;
  for (int i = 0; i < 5; ++i)
    text += RoomButtonRecord(kNav[i].key, file, 600 + i * 130, kDesignHeight - 64, 5, 5, kNav[i].column,
                   NumberedRoomFile("nav_caption%d.bmp", i), 600, kDesignHeight - 140);
  return text;
}

std::string RoomPageRecords(int categories, int pages, int categoryY, int pageX, int pageY) {
  std::string text;
  for (int i = 0; i < categories; ++i) {
    char key[40];
    std::snprintf(key, sizeof key, "#button_category_page%02d", i + 1);
    text += RoomButtonRecord(key, RoomFile("category.bmp"), 40 + i * 150, categoryY, 10, 5, i);
  }
  for (int i = 0; i < pages; ++i) {
    char key[40];
    std::snprintf(key, sizeof key, "#button_sub_page%02d", i + 1);
    text += RoomButtonRecord(key, RoomFile("pages.bmp"), pageX + i * 58, pageY, 10, 5, i);
  }
  for (int category = 0; category < categories; ++category)
    for (int page = 0; page < pages; ++page)
      text += "#page_show_object\n" + PairLine(category, page) +
              RoomPictureRecord(NumberedRoomFile("page_label%02d.bmp", category * 10 + page), pageX + pages * 58 + 20, pageY,
                                1, 1, 0, 0) +
              "##\n";
  return text;
}

// Music room: a page of 2 x 5 tracks on the left, the title, state and player on the right.
constexpr int kTrackColumns = 2, kTrackRows = 5, kListX = 40, kListY = 130, kListDx = 320, kListDy = 64;
constexpr int kTitleX = 740, kTitleY = 130, kPlayerX = 760, kPlayerY = 400;
std::string SoundViewLayout() {
  std::string text = "// The script frame's music room.\n#object\n" + RoomPictureRecord(RoomFile("sv_back.bmp"), 0, 0, 1, 1, 0, 0) + "##\n";
  text += "#page_sound\n" + PairLine(kTrackColumns, kTrackRows) + PairLine(kListX, kListY) + PairLine(kListDx, kListDy) +
          PairLine(kTitleX, kTitleY) + "##\n";
  text += RoomNavigationRecords();
  text += RoomPageRecords(2, 3, 70, kListX, kListY + kTrackRows * kListDy + 12);
  static const char* const kPlayer[] = {"#button_play", "#button_pause",  "#button_stop",  "#button_prev",
                                        "#button_next", "#button_random", "#button_repeat"};
  for (int i = 0; i < 7; ++i) text += RoomButtonRecord(kPlayer[i], RoomFile("player.bmp"), kPlayerX + i * kPlayerPitch, kPlayerY, 7, 5, i);
  static const char* const kStateKeys[] = {"#state_play", "#state_pause", "#state_stop"};
  for (int i = 0; i < 3; ++i)
    text += std::string(kStateKeys[i]) + "\n" + RoomPictureRecord(RoomFile("sv_state.bmp"), kTitleX, kTitleY + 150, 3, 1, i, 0) + "##\n";
  return text;
}

// Replay gallery: a 3 x 2 page of entries, a caption panel on the right.
std::string PlayViewLayout() {
  std::string text = "// The script frame's replay gallery.\n#object\n" + RoomPictureRecord(RoomFile("pv_back.bmp"), 0, 0, 1, 1, 0, 0) + "##\n";
  text += "#page_frame_num\n3,2\n##\n#frame\n" + RoomFile("pv_back_frame.bmp") + "\n" + RoomFile("pv_front_frame.bmp") + "\n";
  for (int part = 0; part < 2; ++part) {
    text += PairLine(1, 5);
    for (int state = 0; state < 5; ++state) text += PairLine(0, state);
  }
  const int x = 40, y = 130, dx = 260, dy = 170, inset = (kFrameWidth - kThumbWidth) / 2;
  text += PairLine(x, y) + PairLine(dx, dy) + PairLine(x, y) + PairLine(dx, dy) + PairLine(x + inset, y + inset + 4) + PairLine(dx, dy);
  text += PairLine(880, 150) + PairLine(0, 0) + "1\n##\n";
  text += RoomNavigationRecords();
  text += RoomPageRecords(2, 10, 70, 40, 480);
  return text;
}

// --- sounds ---

// A short phrase of its own: the track's key and rhythm follow its number.
std::vector<short> Track(int track) {
  static const int kSteps[8] = {0, 2, 4, 7, 9, 7, 4, 2};
  const double root = 196.0 * (1.0 + track * 0.0595);
  std::vector<DemoNote> notes;
  const int beats = 8;
  for (int beat = 0; beat < beats; ++beat) {
    const int step = kSteps[(beat + track) % 8] + (beat % 3 == 2 ? 12 : 0);
    const double frequency = root * std::pow(2.0, step / 12.0);
    notes.push_back({beat * 0.25, 0.3, frequency, 0.18, beat % 2 ? 0.4 : -0.4, 0, 2});
  }
  notes.push_back({0.0, 2.0, root / 2, 0.12, 0, 0.004, 3});
  return SynthesizeNotes(notes, 2.2);
}

}  // namespace

std::string MusicTitle(int place) {
  static const char* const kTitles[] = {"夜明けの街", "旅立ちの朝", "鐘の鳴る丘", "小さな広場", "水路の灯", "風見の塔",
                                        "雨上がり", "眠れない夜", "約束の歌", "古い地図", "さよならの鐘"};
  return place < int(std::size(kTitles)) ? kTitles[place] : "曲 " + std::to_string(place + 1);
}

std::string MusicListLine(const std::string& trackFile, int pictures) {
  return trackFile + " " + NumberedRoomFile("sv_list%02d.bmp", pictures) + " " + NumberedRoomFile("sv_title%02d.bmp", pictures) +
         " 1 5 0 0 0 1 0 2 0 3 0 4";
}

void WriteFrameRoomData(CDemoDataWriter& w) {
  w.WriteText("cfg\\SoundViewScene.ini", SoundViewLayout());
  w.WriteText("cfg\\PlayViewScene.ini", PlayViewLayout());
  w.WriteImage(RoomFile("sv_back.bmp"), RoomBackground(0xFF182840, 0xFF3C2848, 0xFF101828));
  w.WriteImage(RoomFile("pv_back.bmp"), RoomBackground(0xFF283018, 0xFF183040, 0xFF141C10));
  w.WriteImage(RoomFile("nav.bmp"), NavigationButtons());
  w.WriteImage("pg\\menu_SoundView.bmp", TitleMenuButton(1));
  w.WriteImage("pg\\menu_PlayView.bmp", TitleMenuButton(0));
  static const uint32_t kCaptionColours[5] = {0xFF60A0E0, 0xFFE0A060, 0xFF80D080, 0xFFE06060, 0xFFC0C0C0};
  static const char* const kNavCaptions[5] = {"見た場面をもう一度", "ゲームの音楽を聴く", "タイトルに戻る", "ゲームを終了する",
                                              "前の画面に戻る"};
  for (int i = 0; i < 5; ++i) w.WriteImage(NumberedRoomFile("nav_caption%d.bmp", i), RoomCaption(kNavCaptions[i], kCaptionColours[i]));
  w.WriteImage(RoomFile("category.bmp"), CategoryButtons());
  w.WriteImage(RoomFile("pages.bmp"), PageButtons());
  for (int category = 0; category < 2; ++category)
    for (int page = 0; page < 10; ++page)
      w.WriteImage(NumberedRoomFile("page_label%02d.bmp", category * 10 + page), PageLabel(category, page));
  w.WriteImage(RoomFile("player.bmp"), PlayerButtons());
  w.WriteImage(RoomFile("sv_state.bmp"), StatePictures());
  // The other parts' tracks (their lines come with them) and the frame's own short tracks.
  for (int i = 0; i < kMusicListTracks; ++i) {
    w.WriteImage(NumberedRoomFile("sv_list%02d.bmp", i), ListButton(i));
    w.WriteImage(NumberedRoomFile("sv_title%02d.bmp", i), TitlePicture(i));
  }
  for (int i = 0; i < kFrameTracks; ++i) {
    const std::string file = NumberedRoomFile("track%02d.ogg", i);
    w.WriteBytes(file, OggBytes(Track(i)));
    w.AddListLine("cfg\\sound_view.ini", MusicListLine(file, kFrameMusicPictures + i));
  }
  w.WriteImage(RoomFile("pv_back_frame.bmp"), EntryBack());
  w.WriteImage(RoomFile("pv_front_frame.bmp"), EntryFront());
  // Room 0 holds eight scenes (two pages), room 1 three; their lines alternate in the file.
  static const int kRooms[] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  static const char* const kScenes[] = {"旅の始まり", "北の森", "南の川", "鐘の塔", "ふもとの村", "門番",
                                        "地下の水路", "長老の家", "歌い手", "鐘が鳴る朝", "約束"};
  for (int entry = 0; entry < int(std::size(kRooms)); ++entry) {
    const std::string thumbnail = NumberedRoomFile("pv_thumb%02d.bmp", entry), caption = NumberedRoomFile("pv_caption%02d.bmp", entry);
    w.WriteImage(thumbnail, Thumbnail(entry));
    w.WriteImage(caption, RoomCaption(kScenes[entry], 0xFFD0B060));
    w.AddListLine("cfg\\play_view_room.ini", "#p " + std::to_string(kRooms[entry]) + " " + thumbnail + " " + caption);
  }
}

}  // namespace DemoData
