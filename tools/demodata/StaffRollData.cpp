// The staff roll of the demo: eight pictures for each of the three endings (a landscape whose
// light moves on from picture to picture, in each ending's own colours), the eleven credit
// sheets with one cell of 45 pixels per credit row (a role in gold over names in white, written on
// a transparent ground), and the ending theme with its music-list record.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoSound.h"

#include <cstdio>
#include <vector>

namespace DemoData {

namespace {

constexpr int kPictureWidth = 653, kPictureHeight = 720;
constexpr int kPicturesPerEnding = 8;
constexpr int kEndings = 3;
constexpr int kSheetWidth = 520, kRowHeight = 45;
constexpr uint32_t kRoleInk = 0xFFE8C870, kNameInk = 0xFFF4F0E8;

struct EndingColours {
  uint32_t skyTop, skyBottom, light, land;
};
constexpr EndingColours kEndingColours[kEndings] = {
    {0xFF1A2448, 0xFFE8A070, 0xFFFFE8B0, 0xFF283020},  // dawn
    {0xFF0A1030, 0xFF405890, 0xFFF0F0FF, 0xFF181C28},  // night
    {0xFF3060A0, 0xFFB0D0F0, 0xFFFFFFE0, 0xFF406830},  // noon
};

// Picture `index` of an ending: the light crosses the sky as the roll goes on.
CDemoImage EndingPicture(int ending, int index) {
  const EndingColours& c = kEndingColours[ending];
  CDemoImage picture(kPictureWidth, kPictureHeight);
  picture.Gradient(0, 0, kPictureWidth, 470, c.skyTop, c.skyBottom);
  const int lightX = 80 + index * (kPictureWidth - 160) / (kPicturesPerEnding - 1);
  picture.FillCircle(float(lightX), float(120 + (index % 4) * 40), 46.0f, c.light);
  picture.Gradient(0, 470, kPictureWidth, kPictureHeight, c.land, 0xFF101010);
  for (int hill = 0; hill < 3; ++hill)
    picture.FillEllipse(100 + hill * 230 + index * 9, 500, 190, 70 + hill * 10, c.land);
  // A lit window that moves from picture to picture, so each one tells apart.
  picture.FillRect(60 + index * 66, 540, 96 + index * 66, 580, c.light);
  return picture;
}

// Each sheet's rows: a role, then the names under it (a one-row sheet is its own title).
const std::vector<std::vector<const char*>> kCredits = {
    {"ヴェルモラ"},
    {"シナリオ", "水城 ハルカ", "東雲 トオル", "八重樫 リン", "日向 マコト", "白石 ユウ", "黒田 サキ", "朝比奈 ソラ"},
    {"キャラクターデザイン", "森野 アオイ", "七瀬 カエデ", "葉山 ミチル", "桐生 レン"},
    {"背景美術", "遠野 ナギ", "久遠 シズク", "千早 ヒカル"},
    {"音楽", "宮坂 ケイ", "藤崎 ミオ", "乙部 タクミ", "春野 ツバサ"},
    {"効果音", "音無 サトル", "鈴原 コトハ", "榊 ジン", "柚木 ナナ", "笹野 ユキ"},
    {"声の出演", "ミナト　小林 アヤ", "カイ　篠原 ユウキ", "長老　大河内 ゲン", "門番　桜井 ダイチ", "歌い手　如月 セイラ",
     "鐘守り　鳴海 イサム"},
    {"プログラム", "吉岡 ショウ", "三浦 ヨウコ", "高瀬 ジュン", "仁科 アキラ"},
    {"演出", "村上 カズハ", "風間 リク", "星野 マイ"},
    {"制作", "Tolbin", "ヴェルモラ制作委員会"},
    {"遊んでくれて", "ありがとう"},
};

CDemoImage CreditSheet(int sheet) {
  const std::vector<const char*>& rows = kCredits[size_t(sheet)];
  CDemoImage image(kSheetWidth, int(rows.size()) * kRowHeight, 0x00000000);
  for (size_t row = 0; row < rows.size(); ++row) {
    const bool role = row == 0 && rows.size() > 1;
    // Written at the top of its cell, where its flames burn.
    image.Text(rows[row], 48, int(row) * kRowHeight, kSheetWidth - 8, int(row) * kRowHeight + 34,
               {role ? kRoleInk : kNameInk, role ? 28 : 30, TextStyle::kMincho, TextStyle::kLeft, 0xFF000000});
  }
  return image;
}

// A slow cadence in four chords with a melody over it, heard once.
std::vector<short> Theme() {
  static const double kChords[4][3] = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
  static const double kMelody[8] = {523.3, 493.9, 440.0, 392.0, 440.0, 349.2, 392.0, 523.3};
  std::vector<DemoNote> notes;
  for (int bar = 0; bar < 4; ++bar) {
    for (int voice = 0; voice < 3; ++voice)
      notes.push_back({bar * 2.0, 1.95, kChords[bar][voice], 0.12, voice - 1.0, 0, 3});
    notes.push_back({bar * 2.0, 1.95, kChords[bar][0] / 2, 0.2, 0, 0, 2});
    for (int beat = 0; beat < 2; ++beat)
      notes.push_back({bar * 2.0 + beat, 0.9, kMelody[bar * 2 + beat], 0.18, 0, 0.01, 4});
  }
  return SynthesizeNotes(notes, 8.5);
}

}  // namespace

void WriteStaffRollData(CDemoDataWriter& writer) {
  char name[40];
  for (int ending = 0; ending < kEndings; ++ending)
    for (int i = 0; i < kPicturesPerEnding; ++i) {
      std::snprintf(name, sizeof name, "obj\\n%03d_%03d.bmp", 2 + ending, i);
      writer.WriteImage(name, EndingPicture(ending, i));
    }
  for (int sheet = 0; sheet < int(kCredits.size()); ++sheet) {
    std::snprintf(name, sizeof name, "obj\\n001_%03d.bmp", 41 + sheet);
    writer.WriteImage(name, CreditSheet(sheet));
  }
  writer.WriteBytes("bgm\\bgm29.ogg", OggBytes(Theme()));
  writer.AddListLine("cfg\\sound_view.ini", MusicListLine("bgm\\bgm29.ogg", kEndingThemePictures));
}

}  // namespace DemoData
