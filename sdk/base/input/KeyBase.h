// What every polled input device answers per key: down now, pushed this frame, released this
// frame.
#pragma once

namespace VostGameSDK4th::Base::Input {

class IKeyBase {
 public:
  virtual bool Update() = 0;
  virtual bool IsDown(int key) = 0;
  virtual bool IsPush(int key) = 0;
  virtual bool IsRelease(int key) = 0;

 protected:
  ~IKeyBase() = default;
};

}  // namespace VostGameSDK4th::Base::Input
