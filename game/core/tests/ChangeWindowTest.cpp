#include "game/core/ChangeWindow.h"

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

// A type that does not fit the desktop gives way to the largest size that does (by area, of
// either shape); where none fits, the smallest; codes outside the table stand as they are.
TEST(WindowSizeTest, ATypeTooLargeForTheDesktopGivesWayToTheLargestThatFits) {
  struct Case {
    int type, screenWidth, screenHeight, shown;
  };
  const Case cases[] = {
      {11, 1920, 1080, 11}, {11, 800, 600, 12},  {0, 1024, 768, 11},  {0, 1024, 600, 1}, {10, 1280, 800, 0},
      {12, 800, 600, 12},   {12, 800, 450, 2},   {2, 640, 480, 2},    {10, 640, 480, 2}, {-1, 800, 600, -1},
      {7, 640, 480, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FittingWindowType(c.type, c.screenWidth, c.screenHeight), c.shown)
        << c.type << " on " << c.screenWidth << "x" << c.screenHeight;
  EXPECT_EQ(WindowSizeIndex(11), 4);
  EXPECT_EQ(WindowSizeIndex(3), -1);
  // The player's choice where it is one of the six, else the type saved as in use; fresh
  // settings (no type in use, the choice's slot at 0) have no choice.
  EXPECT_EQ(SavedWindowChoice(11, 12), 11);
  EXPECT_EQ(SavedWindowChoice(-1, 12), 12);
  EXPECT_EQ(SavedWindowChoice(7, 11), 11);
  EXPECT_EQ(SavedWindowChoice(0, -1), -1);
}

}  // namespace
}  // namespace Velmora
