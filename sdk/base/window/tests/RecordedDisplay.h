// Tests of the window layer run on a recorded display: modes of their choosing, and every
// display-mode change read back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/win32/Windows.h"
#include "platform/win32/user/UserControl.h"

#include <initializer_list>
#include <vector>

namespace VostGameSDK4th::Base::AppFrame {

class RecordedDisplay : public ::testing::Test {
 protected:
  // The first mode is the desktop's.
  static void UseModes(std::initializer_list<VostDisplayMode> modes) {
    std::vector<VostDisplayMode> list(modes);
    VostUseRecordedDisplay(list.data(), static_cast<int>(list.size()));
    VostClearDisplayCalls();
  }
  void TearDown() override {
    ChangeDisplaySettingsA(nullptr, 0);
    VostUseRecordedDisplay(nullptr, 0);
  }
  static std::vector<VostDisplayCall> Calls() {
    std::vector<VostDisplayCall> calls(64);
    calls.resize(VostGetDisplayCalls(calls.data(), 64));
    return calls;
  }
};

}  // namespace VostGameSDK4th::Base::AppFrame
