// The script frame's settings scene: cfg\ConfigScene.ini and its pictures under "pg\". A
// navigation bar, the option buttons in rows (screen mode, effects, wait, captions, questions,
// skip, right-click action, previews, four voice types), seven sliders with their digit strips,
// defaults, cancel and ok, and hover captions of every motion kind.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"

#include <string>
#include <vector>

namespace DemoData {

namespace {

// Indexed by the state column and laid out like kFrameMenuStates: a blue pair, an orange pair,
// then the same grey.
constexpr uint32_t kConfigStates[5] = {0xFF2C4A6A, 0xFF4A7CB0, 0xFFB0502C, 0xFFE08044, 0xFF505050};

// Five state columns of w x h per row; each row written with its label.
CDemoImage StateButtons(int w, int h, const std::vector<std::string>& labels) {
  // The number of labels sets the sheet's height, so it must equal the row count the layout gives
  // for that picture: 8 labels of 146 x 48 make 730 x 384.
  CDemoImage image(5 * w, int(labels.size()) * h);
  for (size_t row = 0; row < labels.size(); ++row)
    for (int state = 0; state < 5; ++state) {
      const int left = state * w, top = int(row) * h;
      // Two pixels stay free on each side, so the plates of neighbouring cells are four pixels
      // apart.
      image.FillRoundRect(left + 2, top + 2, left + w - 2, top + h - 2, 8, kConfigStates[state]);
      image.Text(labels[row], left + 6, top + 2, left + w - 6, top + h - 2, {kLabelInk, h / 2});
    }
  return image;
}

// A caption plate: a band of its colour and its words.
CDemoImage ConfigCaption(uint32_t colour, const char* words) {
  // Opaque: captions are loaded without the colour key.
  CDemoImage image(560, 48, 0xFF182030);
  image.FillRoundRect(6, 6, 40, 42, 6, colour);
  image.Text(words, 56, 4, 552, 44, {kLabelInk, 26, TextStyle::kGothic, TextStyle::kLeft});
  return image;
}

// Glyphs 0-9 the digits, 10 the wait sign (a ring), 11 a point; 20 x 28 each.
CDemoImage ConfigDigitStrip() {
  // Twelve cells in one row, the same 12 x 1 grid that ConfigLayout writes for this picture.
  CDemoImage image(12 * 20, 28);
  for (int digit = 0; digit < 10; ++digit) image.Digit(digit * 20 + 3, 2, digit * 20 + 17, 26, digit, 3, 0xFFF8E8A0);
  // The centre is the middle of cell 10, at 210,14; the outer radius of 9 keeps the ring within
  // that cell's 200 to 220.
  image.Ring(10 * 20 + 10.0f, 14.0f, 5.0f, 9.0f, 0xFFF8E8A0);
  image.FillRect(11 * 20 + 8, 21, 11 * 20 + 12, 25, 0xFFF8E8A0);
  return image;
}

// The sliders' rows: each one's name, then its bar (in its frame, the knob riding on it), then its
// number, all inside the right panel.
constexpr int kSliderLabelX = 652, kSliderLabelRight = 792;
// The bars run from x 804 to 1104, and the seventh starts at y 140 + 6 * 58 = 488, so they stay
// inside the right panel, which ends at 1256,560.
constexpr int kSliderX = kSliderLabelRight + 12, kSliderTop = 140, kSliderStep = 58, kSliderBarWidth = 300, kSliderBarHeight = 20;

CDemoImage ConfigBackground() {
  CDemoImage image(kDesignWidth, kDesignHeight, 0xFF000000);
  image.Gradient(0, 0, kDesignWidth, kDesignHeight, 0xFF1C2A40, 0xFF402838);
  // The buttons of kOptionButtons lie inside this panel: from 40,112 to 580 on the right and 532
  // at the bottom.
  image.FillRoundRect(24, 96, 616, 630, 16, 0x60000000);   // options
  image.FillRoundRect(632, 96, 1256, 560, 16, 0x60000000);  // sliders
  // The order must follow the key table of the same name further down: both are placed by row
  // index, so a swap in one alone puts a name beside the wrong slider.
  static const char* const kSliders[7] = {"窓の明るさ", "文字の速さ", "オートの速さ", "待ちの長さ", "音楽", "効果音", "声"};
  // The text box spans 32 pixels from 6 above the bar's top, so its middle falls on the bar's
  // middle, 10 below the top.
  for (int row = 0; row < 7; ++row)
    image.Text(kSliders[row], kSliderLabelX, kSliderTop - 6 + row * kSliderStep, kSliderLabelRight, kSliderTop + 26 + row * kSliderStep,
               {0xFFB0C0D8, 22, TextStyle::kGothic, TextStyle::kLeft});
  return image;
}

// Button record: image, position, grid, the five state cells of `row`, caption.
struct BUTTON {
  const char* key;
  const char* image;
  // The picture's grid in cells, then the one row in it that belongs to this button.
  int columns, rows, row;
  int x, y;
  // A file name without its folder. It may be empty but not null, as its first character is read.
  const char* caption;
  int captionKind;
};
// All captions share this place below both panels, which end at y 630; a caption 48 high reaches y
// 696.
constexpr int kCaptionX = 40, kCaptionY = 648;
std::string ConfigButtonRecord(const BUTTON& b) {
  std::string text = std::string(b.key) + "\npg\\" + b.image + "\n" + PairLine(b.x, b.y) + PairLine(b.columns, b.rows);
  // State is the column and the button's row stays fixed: row 2 gives 0,2 then 1,2 up to 4,2.
  for (int state = 0; state < 5; ++state) text += PairLine(state, b.row);
  text += std::string(b.caption[0] ? "pg\\" : "") + b.caption + "\n" + PairLine(kCaptionX, kCaptionY) + "0,0\n0,0\n" +
          std::to_string(b.captionKind) + "\n##\n";
  return text;
}

// The index is both the place from the left and the row in cfg_nav.bmp, so the labels given to
// StateButtons for that picture must keep this order.
constexpr const char* kConfigNavigation[] = {"#button_gotosave",      "#button_gotoload",   "#button_gotocgview",
                                       "#button_gotoplayview",  "#button_gotosoundview", "#button_gotoconfig",
                                       "#button_gototitle",     "#button_gotoexit"};
// Option rows: key, row of its image, x, y.
struct OPTION_ROW {
  const char* key;
  const char* image;
  int row;
  int x, y;
  const char* caption;
  int captionKind;
};
// The row numbers point into the label lists in WriteFrameConfigSceneData. Buttons with the same
// word share a row: effects, wait, captions and questions all use row 2 for on and row 3 for off.
// Buttons 100 wide stand 110 apart, those 52 wide 60 apart.
constexpr OPTION_ROW kOptionButtons[] = {
    {"#cfg_button_window", "cfg_option.bmp", 0, 40, 112, "cfg_cap_screen.bmp", 2},
    {"#cfg_button_full", "cfg_option.bmp", 1, 150, 112, "cfg_cap_screen.bmp", 2},
    {"#cfg_button_16bit", "cfg_depth.bmp", 0, 260, 112, "cfg_cap_screen.bmp", 2},
    {"#cfg_button_24bit", "cfg_depth.bmp", 1, 370, 112, "cfg_cap_screen.bmp", 2},
    {"#cfg_button_32bit", "cfg_depth.bmp", 2, 480, 112, "cfg_cap_screen.bmp", 2},
    {"#cfg_button_effect_on", "cfg_option.bmp", 2, 40, 172, "cfg_cap_switch.bmp", 3},
    {"#cfg_button_effect_off", "cfg_option.bmp", 3, 150, 172, "cfg_cap_switch.bmp", 3},
    {"#cfg_button_wait_on", "cfg_option.bmp", 2, 330, 172, "cfg_cap_switch.bmp", 3},
    {"#cfg_button_wait_off", "cfg_option.bmp", 3, 440, 172, "cfg_cap_switch.bmp", 3},
    {"#cfg_button_tutorial_on", "cfg_option.bmp", 2, 40, 232, "cfg_cap_help.bmp", 4},
    {"#cfg_button_tutorial_off", "cfg_option.bmp", 3, 150, 232, "cfg_cap_help.bmp", 4},
    {"#cfg_button_confirm_win_on", "cfg_option.bmp", 2, 330, 232, "cfg_cap_help.bmp", 4},
    {"#cfg_button_confirm_win_off", "cfg_option.bmp", 3, 440, 232, "cfg_cap_help.bmp", 4},
    {"#cfg_button_skip_part", "cfg_option.bmp", 4, 40, 292, "cfg_cap_switch.bmp", 3},
    {"#cfg_button_skip_all", "cfg_option.bmp", 5, 150, 292, "cfg_cap_switch.bmp", 3},
    {"#cfg_button_rclick_win", "cfg_option.bmp", 6, 40, 352, "cfg_cap_rclick.bmp", 5},
    {"#cfg_button_rclick_skip", "cfg_option.bmp", 7, 150, 352, "cfg_cap_rclick.bmp", 5},
    {"#cfg_button_rclick_save", "cfg_option.bmp", 8, 260, 352, "cfg_cap_rclick.bmp", 5},
    {"#cfg_button_rclick_load", "cfg_option.bmp", 9, 370, 352, "cfg_cap_rclick.bmp", 5},
    {"#cfg_button_rclick_config", "cfg_option.bmp", 10, 480, 352, "cfg_cap_rclick.bmp", 5},
    {"#button_bgm_preview", "cfg_option.bmp", 11, 40, 412, "", 0},
    {"#button_se_preview", "cfg_option.bmp", 12, 150, 412, "", 0},
    {"#button_voice_preview", "cfg_option.bmp", 13, 260, 412, "", 0},
    {"#cfg_button_voice01", "cfg_voice.bmp", 0, 40, 480, "cfg_cap_voice.bmp", 1},
    {"#cfg_button_voice02", "cfg_voice.bmp", 1, 100, 480, "cfg_cap_voice.bmp", 1},
    {"#cfg_button_voice03", "cfg_voice.bmp", 2, 160, 480, "cfg_cap_voice.bmp", 1},
    {"#cfg_button_voice04", "cfg_voice.bmp", 3, 220, 480, "cfg_cap_voice.bmp", 1},
};
// Must equal the number of labels in `options`, which sets the real height of cfg_option.bmp;
// nothing checks this.
constexpr int kOptionRows = 14;
constexpr const char* kSliders[][2] = {
    {"#mater_win_bright", "#number_win_bright"},   {"#mater_msg_speed", "#number_msg_speed"},
    {"#mater_auto_speed", "#number_auto_speed"},   {"#mater_wait_speed", "#number_wait_speed"},
    {"#mater_bgm_volume", "#number_bgm_volume"},   {"#mater_se_volume", "#number_se_volume"},
    {"#mater_voice_volume", "#number_voice_volume"},
};

std::string ConfigLayout() {
  std::string text = "// The script frame's settings scene.\n#object\npg\\cfg_back.bmp\n0,0\n1,1\n0,0\n##\n";
  // Buttons 146 wide at a step of 154 leave gaps of 8; the eighth starts at 1102 and ends at 1248,
  // inside the 1280 of the design screen.
  for (int i = 0; i < 8; ++i)
    text += ConfigButtonRecord({kConfigNavigation[i], "cfg_nav.bmp", 5, 8, i, 24 + i * 154, 24, "cfg_cap_nav.bmp", 1});
  text += ConfigButtonRecord({"#button_init", "cfg_decide.bmp", 5, 3, 0, 880, 580, "cfg_cap_decide.bmp", 0});
  text += ConfigButtonRecord({"#button_cancel", "cfg_decide.bmp", 5, 3, 1, 1010, 580, "cfg_cap_decide.bmp", 0});
  text += ConfigButtonRecord({"#button_ok", "cfg_decide.bmp", 5, 3, 2, 1140, 580, "cfg_cap_decide.bmp", 0});
  for (const OPTION_ROW& o : kOptionButtons) {
    // The grid's row count comes from the picture's name, and a name not tested here counts as the
    // four-row voice sheet, so a new sheet of another height needs its own case. Making a
    // std::string compares the letters, not the pointers.
    const int rows = std::string(o.image) == "cfg_option.bmp" ? kOptionRows : std::string(o.image) == "cfg_depth.bmp" ? 3 : 4;
    text += ConfigButtonRecord({o.key, o.image, 5, rows, o.row, o.x, o.y, o.caption, o.captionKind});
  }
  for (int i = 0; i < 7; ++i) {
    const int y = kSliderTop + i * kSliderStep;
    // The three places fit the three pictures: the frame starts 4 pixels out, the thickness of its
    // rails, and the 12 x 32 knob starts 6 left and 6 up, which centres it on the bar's left end.
    // The last number runs 1 to 5 and then 1, 2 over the seven sliders.
    text += std::string(kSliders[i][0]) + "\npg\\cfg_meter_frame.bmp\npg\\cfg_meter_bar.bmp\npg\\cfg_meter_knob.bmp\n" +
            PairLine(kSliderX - 4, y - 4) + PairLine(kSliderX, y) + PairLine(kSliderX - 6, y - 6) +
            "100\npg\\cfg_cap_slider.bmp\n" + PairLine(kCaptionX, kCaptionY) + "0,0\n0,0\n" + std::to_string(1 + i % 5) + "\n##\n";
    text += std::string(kSliders[i][1]) + "\n";
    for (int glyph = 0; glyph < 12; ++glyph) text += "pg\\cfg_digits.bmp 12 1 " + std::to_string(glyph) + " 0\n";
    // Four places from right to left: x 1224, 1202, 1180, 1158. The rightmost glyph ends at 1244,
    // still inside the panel, and 4 pixels up centres the 28-high glyph on the 20-high bar.
    for (int digit = 0; digit < 4; ++digit) text += PairLine(kSliderX + kSliderBarWidth + 120 - digit * 22, y - 4);
    text += "##\n";
  }
  return text;
}

}  // namespace

void WriteFrameConfigSceneData(CDemoDataWriter& w) {
  w.WriteText("cfg\\ConfigScene.ini", ConfigLayout());
  w.WriteImage("pg\\cfg_back.bmp", ConfigBackground());
  w.WriteImage("pg\\cfg_nav.bmp", StateButtons(146, 48, {"セーブ", "ロード", "CG", "回想", "音楽", "設定", "タイトル", "終了"}));
  w.WriteImage("pg\\cfg_decide.bmp", StateButtons(120, 48, {"初期設定", "キャンセル", "決定"}));
  // Positions in this list are the row numbers in kOptionButtons. A label put in the middle shifts
  // the rows after it, so those numbers and kOptionRows must change too.
  const std::vector<std::string> options = {"ウィンドウ", "全画面", "オン", "オフ", "既読のみ", "すべて", "窓を消す",
                                            "スキップ", "セーブ", "ロード", "設定", "音楽試聴", "効果音試聴", "声試聴"};
  w.WriteImage("pg\\cfg_option.bmp", StateButtons(100, 44, options));
  w.WriteImage("pg\\cfg_depth.bmp", StateButtons(100, 44, {"16ビット", "24ビット", "32ビット"}));
  w.WriteImage("pg\\cfg_voice.bmp", StateButtons(52, 52, {"声1", "声2", "声3", "声4"}));
  CDemoImage frame(kSliderBarWidth + 8, kSliderBarHeight + 8);
  // Only a top and a bottom rail of 4 pixels are drawn, leaving the 20 between them for the bar.
  frame.FillRoundRect(0, 0, kSliderBarWidth + 8, 4, 2, 0xFFD0D8E8);
  frame.FillRoundRect(0, kSliderBarHeight + 4, kSliderBarWidth + 8, kSliderBarHeight + 8, 2, 0xFFD0D8E8);
  w.WriteImage("pg\\cfg_meter_frame.bmp", frame);
  CDemoImage bar(kSliderBarWidth, kSliderBarHeight, 0xFF000000);
  bar.Gradient(0, 0, kSliderBarWidth, kSliderBarHeight, 0xFF60C0F0, 0xFF2060A0);
  w.WriteImage("pg\\cfg_meter_bar.bmp", bar);
  CDemoImage knob(12, 32);
  knob.FillRoundRect(0, 0, 12, 32, 4, 0xFFF0E0A0);
  w.WriteImage("pg\\cfg_meter_knob.bmp", knob);
  w.WriteImage("pg\\cfg_digits.bmp", ConfigDigitStrip());
  // The title's button that opens the settings scene: five states in a column, a slider sign.
  CDemoImage menu(180, 5 * 48);
  // Here the states run down the picture, one 48-high row each, unlike the columns of
  // StateButtons.
  for (int state = 0; state < 5; ++state) {
    menu.FillRoundRect(2, state * 48 + 2, 178, state * 48 + 46, 8, kConfigStates[state]);
    menu.FillRect(40, state * 48 + 22, 140, state * 48 + 26, kLabelInk);
    menu.FillRoundRect(100, state * 48 + 12, 108, state * 48 + 36, 3, kLabelInk);
  }
  w.WriteImage("pg\\menu_Config.bmp", menu);
  struct CaptionFile {
    const char* file;
    uint32_t colour;
    const char* words;
  };
  // Each caption file named in ConfigLayout or kOptionButtons needs its entry here, since this
  // list alone decides which caption pictures are written.
  const CaptionFile captions[] = {
      {"cfg_cap_nav.bmp", 0xFF4A90D0, "ほかの画面に移ります"},
      {"cfg_cap_decide.bmp", 0xFFD0A040, "設定を決める、取り消す、はじめの値に戻す"},
      {"cfg_cap_screen.bmp", 0xFF50B070, "ウィンドウか全画面か、色の数を選びます"},
      {"cfg_cap_switch.bmp", 0xFFB05090, "画面効果、演出の待ち、スキップを切り替えます"},
      {"cfg_cap_help.bmp", 0xFF40B0B0, "説明と確認の表示を切り替えます"},
      {"cfg_cap_rclick.bmp", 0xFFC06040, "右クリックで何をするか選びます"},
      {"cfg_cap_voice.bmp", 0xFF9070D0, "声を聞く人を選びます"},
      {"cfg_cap_slider.bmp", 0xFFE0E060, "つまみを動かして調節します"},
  };
  for (const CaptionFile& c : captions) w.WriteImage(std::string("pg\\") + c.file, ConfigCaption(c.colour, c.words));
}

}  // namespace DemoData
