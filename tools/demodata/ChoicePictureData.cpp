// The pictures of the story's questions in the demo: the banner laid on the question plate and,
// for each of the route's 23 questions, its two options side by side, written as the story asks
// them (demo/scenario/story).
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"

#include <cstdio>

namespace DemoData {

namespace {

// The option cells match the question plate's frames (552 x 100, the frame 8 larger).
constexpr int kOptionWidth = 552, kOptionHeight = 100;
constexpr int kBannerWidth = 552, kBannerHeight = 80;

// The two options of questions k001_000 to k001_022, by the question's number.
constexpr const char* kQuestionOptions[kChoicePictureCount][2] = {
    {"北の森を抜ける", "南の川をくだる"},        {"倒れた旅人を助ける", "鐘が鳴る前に先を急ぐ"},
    {"ランタンに火をともす", "闇のまま進む"},    {"渡し舟を借りる", "浅瀬を歩いて渡る"},
    {"鐘の塔を目指す", "ふもとの村に寄る"},      {"門番に話しかける", "裏口を探す"},
    {"錆びた鍵を受け取る", "鍵は持ち主に返す"},  {"塔の上へ登る", "地下の水路へ降りる"},
    {"カイを信じて待つ", "ひとりで門をくぐる"},  {"鐘を鳴らす", "鐘を止めたままにする"},
    {"石の扉を開ける", "来た道を引き返す"},      {"銀の指輪をはめる", "指輪を袋にしまう"},
    {"鐘楼へ駆け上がる", "水路で夜明けを待つ"},  {"父の剣を取る", "古い盾を取る"},
    {"長老の家を訪ねる", "酒場で噂を聞く"},      {"長老の言葉を信じる", "長老の言葉を疑う"},
    {"歌い手に会いに行く", "古い地図を買う"},    {"約束のことを話す", "約束は胸にしまう"},
    {"母の手紙を読む", "手紙を焚き火にくべる"},  {"朝まで待つ", "夜のうちに発つ"},
    {"地図の印をたどる", "地図を川に流す"},      {"鐘の音に耳をすます", "耳をふさいで走る"},
    {"この街に残る", "また旅に出る"},
};

CDemoImage Banner() {
  CDemoImage banner(kBannerWidth, kBannerHeight, kDeep);
  banner.Gradient(0, 0, kBannerWidth, kBannerHeight, kShallow, kDeep);
  banner.FillRect(0, kBannerHeight - 3, kBannerWidth, kBannerHeight, kEdge);
  banner.Text("どうする？", 0, 0, kBannerWidth, kBannerHeight - 3, {kInk, 44, TextStyle::kMincho});
  return banner;
}

CDemoImage OptionLabels(int question) {
  CDemoImage labels(2 * kOptionWidth, kOptionHeight, kDeep);
  for (int option = 0; option < 2; ++option) {
    const int left = option * kOptionWidth;
    labels.FillRoundRect(left + 4, 4, left + kOptionWidth - 4, kOptionHeight - 4, 10, kShallow);
    labels.Text(kQuestionOptions[question][option], left + 24, 4, left + kOptionWidth - 24, kOptionHeight - 4, {kInk, 38});
  }
  return labels;
}

}  // namespace

void WriteChoicePictureData(CDemoDataWriter& w) {
  w.WriteImage("obj\\k000_000.bmp", Banner());
  for (int question = 0; question < kChoicePictureCount; ++question) {
    char name[32];
    std::snprintf(name, sizeof name, "obj\\k001_%03d.bmp", question);
    w.WriteImage(name, OptionLabels(question));
  }
}

}  // namespace DemoData
