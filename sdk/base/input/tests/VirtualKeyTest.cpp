/*
 * Checks the binding rules of CVirtualKey without a window or real input. Each test binds keys of
 * a FakeDevice, fills the device's sets by hand and reads the virtual button; the sets are looked
 * up at every query, so a change counts at once and no Update is needed.
 */
#include <gtest/gtest.h>

#include "sdk/base/input/VirtualKey.h"

#include <set>

namespace VostGameSDK4th::Base::Input {
namespace {

// A device whose keys are set by hand: down, pushed and released sets.
class FakeDevice : public IKeyBase {
 public:
  bool Update() override { return true; }
  bool IsDown(int key) override { return down.count(key) != 0; }
  bool IsPush(int key) override { return pushed.count(key) != 0; }
  bool IsRelease(int key) override { return released.count(key) != 0; }
  std::set<int> down, pushed, released;
};

// Button 0 is an ordinary button; only key 0 is treated differently.
constexpr int kOk = 0;
constexpr int kEnter = 0x0D;
constexpr int kSpace = 0x20;
constexpr int kLeftButton = 1;

TEST(VirtualKeyTest, AnyBoundDeviceAnswers) {
  FakeDevice keyboard, mouse;
  CVirtualKey keys;
  keys.Bind(kOk, &mouse, kLeftButton);
  keys.Bind(kOk, &keyboard, kEnter);
  EXPECT_FALSE(keys.IsDown(kOk));
  mouse.down = {kLeftButton};
  mouse.pushed = {kLeftButton};
  EXPECT_TRUE(keys.IsDown(kOk));
  EXPECT_TRUE(keys.IsPush(kOk));
  EXPECT_FALSE(keys.IsRelease(kOk));
  // Assignment empties the three sets but keeps the object's address, so the binding still points
  // to a valid device.
  mouse = FakeDevice();
  keyboard.released = {kEnter};
  EXPECT_FALSE(keys.IsDown(kOk));
  EXPECT_TRUE(keys.IsRelease(kOk));
}

TEST(VirtualKeyTest, OneKeyPerDeviceUntilUnbound) {
  FakeDevice keyboard;
  CVirtualKey keys;
  keys.Bind(kOk, &keyboard, kEnter);
  keys.Bind(kOk, &keyboard, kSpace);
  // The second Bind was dropped because Enter held the device's place, so Space being down does
  // not count until Enter is unbound.
  keyboard.down = {kSpace};
  EXPECT_FALSE(keys.IsDown(kOk));
  keys.Unbind(kOk, &keyboard);
  keys.Bind(kOk, &keyboard, kSpace);
  EXPECT_TRUE(keys.IsDown(kOk));
}

TEST(VirtualKeyTest, KeyZeroNeitherBlocksNorUnbinds) {
  FakeDevice keyboard;
  CVirtualKey keys;
  keys.Bind(kOk, &keyboard, 0);
  // Accepted because the key-0 binding does not count as taken, which leaves two bindings for one
  // device.
  keys.Bind(kOk, &keyboard, kEnter);
  keys.Unbind(kOk, &keyboard);  // takes Enter, the first non-zero binding
  keys.Unbind(kOk, &keyboard);
  keyboard.down = {0, kEnter};
  EXPECT_TRUE(keys.IsDown(kOk));  // the key-0 binding stays
}

TEST(VirtualKeyTest, UnboundAndOutOfRangeButtonsAnswerFalse) {
  FakeDevice keyboard;
  keyboard.down = keyboard.pushed = keyboard.released = {kEnter};
  CVirtualKey keys;
  keys.Bind(254, &keyboard, kEnter);
  EXPECT_TRUE(keys.IsDown(254));
  // 254 is the last list; 255 and -1 have none, so Bind stores nothing. Button 3 below has a list,
  // but an empty one.
  for (int button : {255, -1}) keys.Bind(button, &keyboard, kEnter);
  for (int button : {3, 255, -1}) {
    EXPECT_FALSE(keys.IsDown(button)) << button;
    EXPECT_FALSE(keys.IsPush(button)) << button;
    EXPECT_FALSE(keys.IsRelease(button)) << button;
  }
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Input
