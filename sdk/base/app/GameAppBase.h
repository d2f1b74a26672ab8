// The application base of games: its window is a game window that reports every full-screen
// change to the application.
#pragma once

#include "sdk/base/app/AppBase.h"
#include "sdk/base/window/GameWindow.h"

namespace VostGameSDK4th::Base::AppFrame {

// Keeps a pointer to the object a part acts for.
template <typename Owner>
class mediator {
 public:
  explicit mediator(Owner* owner) : m_pOwner(owner) {}
  Owner* GetOwner() const { return m_pOwner; }
  // For owners known only after construction.
  void SetOwner(Owner* owner) { m_pOwner = owner; }

 private:
  Owner* m_pOwner;
};

class CGameAppBase : public CAppBase {
 public:
  CGameAppBase() = default;
  ~CGameAppBase() override;

  void CreateWindowObject() override;
  virtual void OnFullScreenChanged(int bitDepth);

  class CGameWindowEx : public CGameWindow, public mediator<CGameAppBase> {
   public:
    explicit CGameWindowEx(CGameAppBase* app) : mediator<CGameAppBase>(app) {}
    void NotifyOwner(int bitDepth) override { GetOwner()->OnFullScreenChanged(bitDepth); }
  };
};

}  // namespace VostGameSDK4th::Base::AppFrame
