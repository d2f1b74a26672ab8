// A transition driver that journals the frame protocol it receives as "driver:Call" (its Draw as
// "driver:DrawTransition", with the level kept), and makes a transition unless told to refuse.
#pragma once

#include <string>
#include <vector>

#include "sdk/gamebase/task/tests/RecordingTask.h"
#include "sdk/graphics3d/transition/Transiter3D.h"

namespace TaskTesting {

class RecordingTransiter : public VostGameSDK4th::Base::Graphics::Graphics3D::ITransiter3D {
 public:
  using ITrans3DFactory = VostGameSDK4th::Base::Graphics::Graphics3D::ITrans3DFactory;

  explicit RecordingTransiter(Journal& journal) : m_Journal(journal) {}

  void SetTrans3DFactory(ITrans3DFactory* f) override { factory = f; }
  bool Create(int id) override {
    Call("Create(" + std::to_string(id) + ")");
    m_Created = !refuse;
    return m_Created;
  }
  void Release() override {
    Call("Release");
    m_Created = false;
  }
  bool IsCreated() override { return m_Created; }
  bool BeginOldImage() override { return Call("BeginOldImage"); }
  bool EndOldImage() override { return Call("EndOldImage"); }
  bool BeginNewImage() override { return Call("BeginNewImage"); }
  bool EndNewImage() override { return Call("EndNewImage"); }
  bool Draw(int level) override {
    levels.push_back(level);
    return Call("DrawTransition");
  }

  ITrans3DFactory* factory = nullptr;
  bool refuse = false;
  std::vector<int> levels;  // of every draw
  // Called before each call is journaled (the device's clears are journaled this way).
  std::function<void()> beforeCall;

 private:
  bool Call(const std::string& operation) {
    if (beforeCall) beforeCall();
    m_Journal.Add("driver", operation.c_str());
    return true;
  }

  Journal& m_Journal;
  bool m_Created = false;
};

}  // namespace TaskTesting
