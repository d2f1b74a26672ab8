// Collects the lines that reach the debug window sink, for tests that check logged messages.
#pragma once

#include "sdk/base/debug/DebugWindow.h"

#include <string>
#include <vector>

class LogCapture : public VostGameSDK4th::Base::Auxiliary::IDebugWindowSink {
 public:
  LogCapture() {
    auto* window = VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance();
    window->SetWindowSink(this);
    window->Enable();
  }
  ~LogCapture() { VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance()->SetWindowSink(nullptr); }
  void Output(const char* line) override { lines.push_back(line); }
  void Clear() override { lines.clear(); }
  void Open() override {}

  std::vector<std::string> lines;
};
