// The script frame's CG gallery, CG viewer and save and load scene: their layout files
// (cfg\CgViewScene.ini, cfg\CgViewSceneInner.ini, cfg\DataScene.ini), their pictures in flat
// colours with marks, and the frame's CGs added to cfg\cg_view2.ini (category 0 filled up to 13
// CGs, one more in category 1; some with a second image drawn over the first).
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace DemoData {

namespace {

// Buttons one per row, each with its five state cells side by side; row r carries a stripe of
// its own colour and its label.
CDemoImage ButtonRows(const std::vector<std::string>& labels, int width, int height) {
  CDemoImage image(5 * width, int(labels.size()) * height);
  for (size_t row = 0; row < labels.size(); ++row)
    for (int state = 0; state < 5; ++state) {
      const int left = state * width, top = int(row) * height;
      image.FillRoundRect(left + 2, top + 2, left + width - 2, top + height - 2, 8, kFrameMenuStates[state]);
      image.FillRect(left + 8, top + 8, left + 14, top + height - 8, 0xFF404040 + 0x00301808 * uint32_t(row + 1));
      image.Text(labels[row], left + 16, top + 2, left + width - 4, top + height - 2, {kLabelInk, height / 2});
    }
  return image;
}

// A place frame of five state rows; the front one clear (colour key) inside its border.
CDemoImage PlaceFrame(int width, int height, int border, bool front) {
  CDemoImage image(width, 5 * height);
  for (int state = 0; state < 5; ++state) {
    const int top = state * height;
    image.FillRect(0, top, width, top + height, kFrameMenuStates[state]);
    if (front) image.FillRect(border, top + border, width - border, top + height - border, kClear);
  }
  return image;
}

// Digits 0-9 then up to three marks, one cell each: a slash, a colon, a blank.
CDemoImage ViewerDigitStrip(int width, int height, int marks) {
  CDemoImage image((10 + marks) * width, height, 0xFF101820);
  for (int digit = 0; digit < 10; ++digit)
    image.Digit(digit * width + 3, 3, (digit + 1) * width - 3, height - 3, digit, 3, 0xFFE8E8E8);
  const int slash = 10 * width, colon = 11 * width + width / 2;
  for (int y = 4; marks > 0 && y < height - 4; ++y) {
    const int x = slash + 4 + (height - 4 - y) * (width - 8) / (height - 8);
    image.FillRect(x, y, x + 3, y + 1, kLabelInk);
  }
  for (int y : {height / 3, 2 * height / 3})
    if (marks > 1) image.FillRect(colon - 2, y - 2, colon + 2, y + 2, kLabelInk);
  return image;
}

// --- the CGs ---

constexpr int kFirstUnlock = 100;
constexpr int kFrameCgs = 12;  // the game's list holds two in category 0 and one in category 1

// The CG pictures: a few full-screen pictures shared by the CGs, a badge as the second image.
constexpr const char* kPictures[3] = {"pg\\ev\\frame_ev_a.bmp", "pg\\ev\\frame_ev_b.bmp", "pg\\ev\\frame_ev_c.bmp"};
constexpr const char* kBadge = "pg\\ev\\frame_ev_badge.bmp";

void WriteCgs(CDemoDataWriter& w) {
  static const uint32_t kTones[3][2] = {{0xFF30506E, 0xFF8AA8C8}, {0xFF6E4830, 0xFFD8B070}, {0xFF386E40, 0xFFA8D890}};
  for (int p = 0; p < 3; ++p) {
    CDemoImage picture(1280, 720, 0xFF000000);
    picture.Gradient(0, 0, 1280, 720, kTones[p][0], kTones[p][1]);
    picture.FillCircle(640.0f + p * 120, 300.0f, 140.0f, 0xFFF0E0C0);
    w.WriteImage(kPictures[p], picture);
  }
  CDemoImage badge(280, 120);
  badge.FillRoundRect(0, 0, 280, 120, 18, 0xFFB03C50);
  badge.Ring(70.0f, 60.0f, 24.0f, 36.0f, kLabelInk);
  w.WriteImage(kBadge, badge);
  int unlock = kFirstUnlock;
  for (int cg = 0; cg < kFrameCgs; ++cg) {
    const int category = cg < kFrameCgs - 1 ? 0 : 1;
    const std::string thumbnail = Numbered("pg\\thumb\\frame_cg_%02d.bmp", cg);
    const std::string caption = Numbered("pg\\thumb\\frame_cg_%02d_caption.bmp", cg);
    w.AddListLine(kCgListFile, "#p " + std::to_string(category) + " " + thumbnail + " " + caption);
    const std::string picture = kPictures[cg % 3];
    w.AddListLine(kCgListFile, "0 " + std::to_string(unlock++) + " " + picture);
    // Every third CG has a second variant: the same picture with the badge over it.
    if (cg % 3 == 0) w.AddListLine(kCgListFile, "0 " + std::to_string(unlock++) + " " + picture + " " + kBadge);
    w.AddListLine(kCgListFile, "##");
    CDemoImage small(160, 90, 0xFF283848 + 0x00100804 * uint32_t(cg));
    small.Digit(64, 20, 96, 70, (cg + 3) % 10, 5, kLabelInk);
    w.WriteImage(thumbnail, small);
    CDemoImage label(360, 44);
    label.FillRoundRect(0, 0, 360, 44, 12, 0xE0202838);
    for (int d = 0; d < 2; ++d) label.Digit(150 + d * 30, 8, 172 + d * 30, 36, ((cg + 3) / (d ? 1 : 10)) % 10, 3, kLabelInk);
    w.WriteImage(caption, label);
  }
}

// --- shared look: the navigation row and the page buttons ---

struct NAV_BUTTON {
  const char* key;
  const char* label;
};
constexpr NAV_BUTTON kMenuNavigation[] = {{"#button_gotosave", "セーブ"},  {"#button_gotoload", "ロード"},
                                      {"#button_gotocgview", "CG"},    {"#button_gototitle", "タイトル"},
                                      {"#button_gotoexit", "終了"},    {"#button_return", "戻る"}};
constexpr int kMenuNavWidth = 120, kMenuNavHeight = 44, kPageSize = 44;

// A button record: image row `row` of a five-state strip at (x, y); a caption when given.
std::string MenuButtonRecord(const std::string& key, const std::string& image, int rows, int row, int x, int y,
                         const std::string& caption = "", int captionX = 0, int captionY = 0) {
  std::string text = key + "\n" + image + "\n" + PairLine(x, y) + "5," + std::to_string(rows) + "\n";
  for (int state = 0; state < 5; ++state) text += PairLine(state, row);
  // A line of one empty field for no caption: an empty line would be passed over.
  return text + (caption.empty() ? "," : caption) + "\n" + PairLine(captionX, captionY) + "0,0\n0,0\n1\n##\n";
}

std::string MenuNavigationRecords() {
  std::string text = "// navigation\n";
  int x = 40;
  for (int row = 0; row < int(std::size(kMenuNavigation)); ++row, x += kMenuNavWidth + 16)
    text += MenuButtonRecord(kMenuNavigation[row].key, "pg\\menu_nav.bmp", int(std::size(kMenuNavigation)), row, x, 20,
                         row == 5 ? "pg\\menu_nav_caption.bmp" : "", x, 70);
  return text;
}

std::string MenuPageRecords(int pages, int x, int y) {
  std::string text = "// pages\n";
  for (int page = 0; page < pages; ++page)
    text += MenuButtonRecord(Numbered("#button_sub_page%02d", page + 1), "pg\\menu_pages.bmp", 10, page, x + page * (kPageSize + 8), y);
  return text;
}

void WriteSharedPictures(CDemoDataWriter& w) {
  std::vector<std::string> navigation, pages;
  for (const NAV_BUTTON& button : kMenuNavigation) navigation.push_back(button.label);
  for (int page = 1; page <= 10; ++page) pages.push_back(std::to_string(page));
  w.WriteImage("pg\\menu_nav.bmp", ButtonRows(navigation, kMenuNavWidth, kMenuNavHeight));
  w.WriteImage("pg\\menu_pages.bmp", ButtonRows(pages, kPageSize, kPageSize));
  CDemoImage caption(240, 36);
  caption.FillRoundRect(0, 0, 240, 36, 10, 0xE0383040);
  caption.Text("前の画面に戻ります", 8, 0, 232, 36, {kLabelInk, 22});
  w.WriteImage("pg\\menu_nav_caption.bmp", caption);
}

// --- the gallery ---

std::string GalleryLayout() {
  std::string text = "// The script frame's CG gallery.\n#object\npg\\gallery_back.bmp\n0,0\n1,1\n0,0\n##\n";
  text += "#page_frame_num\n4,3\n##\n";
  text += "#frame\npg\\gallery_back_frame.bmp\npg\\gallery_front_frame.bmp\n";
  for (int part = 0; part < 2; ++part) {
    text += "1,5\n";
    for (int state = 0; state < 5; ++state) text += PairLine(0, state);
  }
  // Back and front buttons, thumbnails 30, 25 inside, the caption in one place under the grid.
  text += PairLine(150, 110) + PairLine(250, 160) + PairLine(150, 110) + PairLine(250, 160) + PairLine(180, 135) +
          PairLine(250, 160) + PairLine(460, 600) + PairLine(0, 0) + "1\n##\n";
  text += MenuNavigationRecords();
  for (int category = 0; category < 2; ++category)
    text += MenuButtonRecord(Numbered("#button_category_page%02d", category + 1), "pg\\menu_pages.bmp", 10, category, 40,
                         130 + category * 60);
  text += MenuPageRecords(10, 460, 660);
  return text;
}

void WriteGallery(CDemoDataWriter& w) {
  CDemoImage back(1280, 720, 0xFF000000);
  back.Gradient(0, 0, 1280, 720, 0xFF182430, 0xFF304048);
  w.WriteImage("pg\\gallery_back.bmp", back);
  w.WriteImage("pg\\gallery_back_frame.bmp", PlaceFrame(220, 140, 0, false));
  w.WriteImage("pg\\gallery_front_frame.bmp", PlaceFrame(220, 140, 6, true));
  w.WriteText("cfg\\CgViewScene.ini", GalleryLayout());
}

// --- the viewer ---

std::string ViewerLayout() {
  std::string text = "// The script frame's CG viewer.\n#plate\npg\\viewer_plate.bmp\n0,620\n1,1\n0,0\n##\n#number\n";
  for (int glyph = 0; glyph <= 10; ++glyph) text += "pg\\viewer_digits.bmp,11,1," + std::to_string(glyph) + ",0\n";
  for (int x : {1200, 1176, 1152, 1128, 1104}) text += PairLine(x, 654);
  text += "##\n";
  static const char* const kKeys[5] = {"#button_auto", "#button_nextsub", "#button_nextcg", "#button_win",
                                       "#button_exit"};
  for (int row = 0; row < 5; ++row) text += MenuButtonRecord(kKeys[row], "pg\\viewer_buttons.bmp", 5, row, 40 + row * 160, 646);
  return text;
}

void WriteViewer(CDemoDataWriter& w) {
  w.WriteImage("pg\\viewer_plate.bmp", CDemoImage(1280, 100, 0xFF202838));
  w.WriteImage("pg\\viewer_digits.bmp", ViewerDigitStrip(24, 32, 1));
  // Auto play, next variant, next CG, hide the plate, leave.
  w.WriteImage("pg\\viewer_buttons.bmp", ButtonRows({"自動再生", "差分", "次の絵", "隠す", "閉じる"}, 140, 48));
  w.WriteText("cfg\\CgViewSceneInner.ini", ViewerLayout());
}

// --- the save and load scene ---

std::string DataLayout() {
  std::string text = "// The script frame's save and load scene.\n#data_bg\n";
  text += "pg\\data_bg_save.bmp\n0,0\n1,1\n0,0\npg\\data_bg_load.bmp\n0,0\n1,1\n0,0\n##\n";
  text += "#frame\n4,3\npg\\data_back.bmp\npg\\data_front.bmp\n";
  for (int part = 0; part < 2; ++part) {
    text += "1,5\n";
    for (int state = 0; state < 5; ++state) text += PairLine(0, state);
  }
  text += PairLine(80, 90) + PairLine(290, 170) + PairLine(80, 90) + PairLine(290, 170) + PairLine(143, 127) + PairLine(290, 170) + "##\n";
  // The details row: slot number, date, time (ones at the right of each field), phase.
  text += "#number_data_no\n";
  for (int digit = 0; digit < 10; ++digit) text += "pg\\data_digits.bmp,13,1," + std::to_string(digit) + ",0\n";
  text += PairLine(152, 616) + PairLine(128, 616) + PairLine(104, 616) + "##\n#number_date\n";
  // The date's marks: a slash after the year and the month, a blank after the day.
  for (int entry = 0; entry < 13; ++entry)
    text += "pg\\data_digits.bmp,13,1," + std::to_string(entry < 10 ? entry : entry < 12 ? 10 : 12) + ",0\n";
  for (int x : {372, 348, 324, 300, 396, 444, 420, 468, 516, 492, 540}) text += PairLine(x, 616);
  text += "##\n#number_time\n";
  for (int entry = 0; entry < 13; ++entry)
    text += "pg\\data_digits.bmp,13,1," + std::to_string(entry < 10 ? entry : entry < 12 ? 11 : 12) + ",0\n";
  for (int x : {640, 616, 664, 712, 688, 736, 784, 760, 808}) text += PairLine(x, 616);
  text += "##\n#number_phase\n" + PairLine(900, 608) + "pg\\data_phase.bmp,1,2,0,0\npg\\data_phase.bmp,1,2,0,1\n##\n";
  text += MenuNavigationRecords() + MenuPageRecords(10, 460, 668);
  return text;
}

void WriteDataScene(CDemoDataWriter& w) {
  for (int mode = 0; mode < 2; ++mode) {
    CDemoImage back(1280, 720, 0xFF000000);
    back.Gradient(0, 0, 1280, 720, mode ? 0xFF1C3020 : 0xFF301C20, mode ? 0xFF385840 : 0xFF583840);
    back.FillRect(0, 604, 1280, 660, 0xFF101418);
    w.WriteImage(mode ? "pg\\data_bg_load.bmp" : "pg\\data_bg_save.bmp", back);
  }
  w.WriteImage("pg\\data_back.bmp", PlaceFrame(280, 160, 0, false));
  w.WriteImage("pg\\data_front.bmp", PlaceFrame(280, 160, 6, true));
  w.WriteImage("pg\\data_digits.bmp", ViewerDigitStrip(24, 32, 3));
  CDemoImage phases(240, 2 * 48);
  phases.FillRoundRect(0, 0, 240, 48, 10, 0xFF28466E);
  phases.FillRoundRect(0, 48, 240, 96, 10, 0xFF6E4628);
  phases.Text("序章", 0, 0, 240, 48, {kLabelInk, 28});
  phases.Text("第一章", 0, 48, 240, 96, {kLabelInk, 28});
  w.WriteImage("pg\\data_phase.bmp", phases);
  w.WriteText("cfg\\DataScene.ini", DataLayout());
}

}  // namespace

void WriteFrameGalleryData(CDemoDataWriter& w) {
  WriteCgs(w);
  WriteSharedPictures(w);
  WriteGallery(w);
  WriteViewer(w);
  WriteDataScene(w);
}

}  // namespace DemoData
