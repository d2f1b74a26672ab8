// Numbered virtual buttons bound to keys of the keyboard and buttons of the mouse.
#pragma once

#include "sdk/base/input/KeyBase.h"

#include <vector>

namespace VostGameSDK4th::Base::Input {

class CVirtualKey {
 public:
  // Button numbers 0..254 have binding lists; 255 has none.
  static constexpr int BUTTON_COUNT = 255;

  CVirtualKey() = default;
  virtual ~CVirtualKey();

  // One key per device and button: binding again needs an Unbind first.
  void Bind(int button, IKeyBase* device, int key);
  void Unbind(int button, IKeyBase* device);
  bool IsDown(int button);
  bool IsPush(int button);
  bool IsRelease(int button);

 private:
  struct Binding {
    IKeyBase* device;
    int key;
  };
  typedef bool (IKeyBase::*Query)(int);
  std::vector<Binding>* ListOf(int button);
  bool AnyAnswers(int button, Query query);

  std::vector<Binding> m_Bindings[BUTTON_COUNT];
};

}  // namespace VostGameSDK4th::Base::Input
