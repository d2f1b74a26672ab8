#include "game/core/ChangeWindow.h"
#include "platform/win32/user/WindowFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmora {
namespace {

// Records its calls; may register or unregister another listener from inside a notification.
class RecordingListener : public IChangeWindow {
 public:
  RecordingListener(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
  void OnPreChangeWindow() override { _Record("pre"); }
  void OnPostChangeWindow() override { _Record("post"); }
  void OnReloadWindow() override { _Record("reload"); }
  IChangeWindow* registerDuring = nullptr;
  IChangeWindow* unregisterDuring = nullptr;

 private:
  void _Record(const char* what) {
    m_Log.push_back(m_Name + " " + what);
    auto& manager = CChangeWindowManager::GetInstance();
    if (registerDuring) manager.Register(registerDuring);
    if (unregisterDuring) manager.Unregister(unregisterDuring);
  }
  std::vector<std::string>& m_Log;
  std::string m_Name;
};

class ChangeWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto* listener : {&a, &b, &c}) CChangeWindowManager::GetInstance().Unregister(listener);
  }
  std::vector<std::string> log;
  RecordingListener a{log, "a"}, b{log, "b"}, c{log, "c"};
};

TEST_F(ChangeWindowTest, ListenersAreCalledInRegistrationOrderOnce) {
  auto& manager = CChangeWindowManager::GetInstance();
  manager.Register(&b);
  manager.Register(&a);
  manager.Register(&b);
  manager.NotifyPreChange();
  manager.NotifyPostChange();
  manager.NotifyReload();
  EXPECT_EQ(log, (std::vector<std::string>{"b pre", "a pre", "b post", "a post", "b reload", "a reload"}));
  log.clear();
  manager.Unregister(&b);
  manager.Unregister(&c);  // absent: nothing
  manager.NotifyPreChange();
  EXPECT_EQ(log, (std::vector<std::string>{"a pre"}));
}

TEST_F(ChangeWindowTest, ListChangesDuringANotificationAreIgnored) {
  auto& manager = CChangeWindowManager::GetInstance();
  a.registerDuring = &c;
  a.unregisterDuring = &b;
  manager.Register(&a);
  manager.Register(&b);
  manager.NotifyPostChange();
  EXPECT_EQ(log, (std::vector<std::string>{"a post", "b post"}));
  log.clear();
  a.registerDuring = a.unregisterDuring = nullptr;
  manager.NotifyPostChange();
  EXPECT_EQ(log, (std::vector<std::string>{"a post", "b post"}));
}

TEST(WindowSizeTest, SizesFitTheDesktopsTheyShould) {
  struct Case {
    int width, height;
    bool fits[kWindowSizeCount];
  };
  const Case cases[] = {
      {1280, 1024, {true, true, true, true, true, true}},
      {1024, 768, {false, true, true, false, true, true}},
      {800, 600, {false, false, true, false, false, true}},
      {1280, 720, {true, true, true, false, false, true}},  // a desktop of the window's size fits
  };
  for (const Case& c : cases)
    for (int i = 0; i < kWindowSizeCount; ++i)
      EXPECT_EQ(CChangeWindowManager::IsEnableWindowSize(c.width, i, c.height), c.fits[i])
          << c.width << "x" << c.height << " index " << i;
}

TEST(WindowSizeTest, TypesGiveTheirClientSizesAndOthersNone) {
  const int expected[][3] = {{0, 1280, 720}, {1, 1024, 576}, {2, 800, 450},
                             {10, 1280, 960}, {11, 1024, 768}, {12, 800, 600}};
  for (const auto& row : expected) {
    int width = 0, height = 0;
    ASSERT_TRUE(GetWindowTypeSize(row[0], width, height)) << row[0];
    EXPECT_EQ(width, row[1]);
    EXPECT_EQ(height, row[2]);
  }
  int width = 7, height = 7;
  for (int type : {-1, 3, 13, 20}) EXPECT_FALSE(GetWindowTypeSize(type, width, height)) << type;
  EXPECT_EQ(width, 7);
}

// A type that does not fit the desktop gives way to the largest size of its shape that does, else
// to the largest of the other; where none fits, the smallest of each shape stays usable (shown
// scaled down); codes outside the table stand as they are.
TEST(WindowSizeTest, ATypeTooLargeForTheDesktopGivesWayToTheLargestOfItsShapeThatFits) {
  struct Case {
    int type, roomWidth, roomHeight, shown;
  };
  const Case cases[] = {
      {11, 1920, 1080, 11}, {11, 800, 600, 12}, {0, 1024, 768, 1},  {0, 1024, 600, 1},  {10, 1280, 800, 11},
      {0, 800, 600, 2},     {12, 800, 600, 12}, {12, 800, 450, 2},  {2, 640, 480, 2},   {10, 640, 480, 12},
      {1, 640, 480, 2},     {12, 798, 579, 12}, {-1, 800, 600, -1}, {7, 640, 480, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FittingWindowType(c.type, c.roomWidth, c.roomHeight), c.shown)
        << c.type << " in " << c.roomWidth << "x" << c.roomHeight;
  bool usable[kWindowSizeCount];
  UsableWindowSizes(640, 480, usable);
  EXPECT_EQ(std::vector<bool>(usable, usable + kWindowSizeCount),
            (std::vector<bool>{false, false, true, false, false, true}));
  EXPECT_TRUE(IsRoomBelowEveryWindowSize(798, 579));
  EXPECT_FALSE(IsRoomBelowEveryWindowSize(800, 450));
  EXPECT_EQ(WindowSizeIndex(11), 4);
  EXPECT_EQ(WindowSizeIndex(3), -1);
  // The player's choice where it is one of the six, else the type saved as in use; fresh
  // settings (no type in use, the choice's slot at 0) have no choice.
  EXPECT_EQ(SavedWindowChoice(11, 12), 11);
  EXPECT_EQ(SavedWindowChoice(-1, 12), 12);
  EXPECT_EQ(SavedWindowChoice(7, 11), 11);
  EXPECT_EQ(SavedWindowChoice(0, -1), -1);
}

// A window on a desktop: what fits is measured against the desktop's usable area (less the window
// manager's panels) less the frame it draws; the window stands there whole, frame and all, and a
// size that fits nowhere shows scaled down. The window asks for (0, 0), as the game's does.
TEST(WindowSizeTest, AWindowFitsTheUsableDesktopLessItsFrame) {
  using vost::user::FrameBorders;
  struct Case {
    const char* what;
    SDL_Rect usable;
    FrameBorders frame;
    int chosen;
    int type;          // the type shown
    SDL_Rect placed;  // the client area as shown: where and how large
  };
  const FrameBorders none{}, titled{20, 1, 1, 1};
  const Case cases[] = {
      {"1024x600 without a window manager", {0, 0, 1024, 600}, none, 1, 1, {0, 0, 1024, 576}},
      {"1024x600 framed: 1024 wide is 2 too wide", {0, 0, 1024, 600}, titled, 1, 2, {1, 20, 800, 450}},
      {"1024x768 framed", {0, 0, 1024, 768}, titled, 11, 12, {1, 20, 800, 600}},
      {"1024x768 without a window manager", {0, 0, 1024, 768}, none, 11, 11, {0, 0, 1024, 768}},
      {"1366x768 framed, a panel below", {0, 0, 1366, 736}, titled, 0, 1, {1, 20, 1024, 576}},
      {"1366x768 framed, no panel: 720 + 21 fits 768", {0, 0, 1366, 768}, titled, 0, 0, {1, 20, 1280, 720}},
      {"a panel at the left", {48, 0, 1318, 768}, none, 0, 0, {48, 0, 1280, 720}},
      {"800x600 framed: nothing fits, 800x600 scaled", {0, 0, 800, 600}, titled, 12, 12, {1, 20, 772, 579}},
      {"800x600 without a window manager", {0, 0, 800, 600}, none, 12, 12, {0, 0, 800, 600}},
      {"800x600, 16:9 chosen keeps its shape", {0, 0, 800, 600}, none, 0, 2, {0, 0, 800, 450}},
      {"640x480 without a window manager", {0, 0, 640, 480}, none, 12, 12, {0, 0, 640, 480}},
      {"640x480 framed", {0, 0, 640, 480}, titled, 12, 12, {1, 20, 612, 459}},
      {"640x480, 16:9 chosen", {0, 0, 640, 480}, titled, 1, 2, {1, 20, 638, 358}},
      {"1920x1080, 4:3 chosen", {0, 0, 1920, 1080}, titled, 10, 10, {1, 20, 1280, 960}},
  };
  for (const Case& c : cases) {
    const SDL_Rect room = vost::user::ClientRoom(c.usable, c.frame);
    const int type = FittingWindowType(c.chosen, room.w, room.h);
    EXPECT_EQ(type, c.type) << c.what;
    int width = 0, height = 0;
    ASSERT_TRUE(GetWindowTypeSize(type, width, height)) << c.what;
    const SDL_Point size = vost::user::ShownSize(width, height, room);
    const SDL_Point at = vost::user::PlaceOnDesktop(SDL_Point{0, 0}, size, c.usable, c.frame);
    EXPECT_EQ((std::vector<int>{at.x, at.y, size.x, size.y}),
              (std::vector<int>{c.placed.x, c.placed.y, c.placed.w, c.placed.h}))
        << c.what;
  }
}

// Where a window asked for stands partly off the desktop it moves in, frame and all; one larger
// than the desktop (only a frame larger than the desktop leaves one) starts at its start.
TEST(WindowSizeTest, AWindowMovesWhollyOntoTheDesktop) {
  const vost::user::FrameBorders frame{20, 1, 1, 1};
  const SDL_Rect usable{0, 0, 1024, 768};
  struct Case {
    SDL_Point at, size, placed;
  };
  const Case cases[] = {
      {{100, 100}, {800, 600}, {100, 100}}, {{900, 700}, {800, 600}, {223, 167}},
      {{-50, -50}, {800, 600}, {1, 20}},    {{10, 10}, {1100, 800}, {1, 20}},
  };
  for (const Case& c : cases) {
    const SDL_Point placed = vost::user::PlaceOnDesktop(c.at, c.size, usable, frame);
    EXPECT_EQ((std::vector<int>{placed.x, placed.y}), (std::vector<int>{c.placed.x, c.placed.y}))
        << c.at.x << "," << c.at.y;
  }
}

}  // namespace
}  // namespace Velmora
