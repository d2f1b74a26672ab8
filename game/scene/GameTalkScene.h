// The story sub-scene in which one script plays: input to the talk manager, the message
// window's buttons turned into scene requests, the yes/no question, the glasses view, and the
// story carried across a window change in two temporary save files.
#pragma once

#include "game/core/ChangeWindow.h"
#include "game/scene/StorySubScene.h"
#include "sdk/base/window/WinMsgHook.h"
#include "sdk/graphics3d/DrawTypes.h"

namespace Velmora {

using VostGameSDK4th::Base::Graphics::Graphics3D::RECTF;

class CGameTalkScene : public CStorySubScene,
                       public VostGameSDK4th::Base::AppFrame::IWinMsgHook,
                       public IChangeWindow {
 public:
  // `playView`: the scene-replay talk manager in place of the main one.
  explicit CGameTalkScene(bool playView) : CStorySubScene(playView) {}
  ~CGameTalkScene() override;
  CGameTalkScene(const CGameTalkScene&) = delete;
  CGameTalkScene& operator=(const CGameTalkScene&) = delete;

  void Initialize() override { _Create(); }
  void Update() override;
  void Draw() override;

  void OnPreChangeWindow() override;
  void OnPostChangeWindow() override;
  // Pauses the talk sounds while the window is minimised or inactive (not registered).
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The four rectangles that darken all but the square ending at the cursor.
  const RECTF* GetGlassesRects() const { return m_GlassesRects; }

 private:
  void _Create();
  bool _HasGlassesContent();
  int& _GlassesFlag();
  void _PutOnGlasses();
  void _TakeOffGlasses();
  void _ForceGlassesOff();
  void _UpdateGlassesView();
  bool _UpdateGlassesExit();
  void _UpdateGrassButton(bool moviePlaying);
  void _RightClickAction(bool consumed);
  // False when the frame ends at the button.
  bool _ButtonActions();
  void _Ask(int message) override;
  // The replay ends and the story-leave flag it set is cleared again.
  void _EndReplay() override;
  bool m_SoundsPaused = false;
  RECTF m_GlassesRects[4] = {};
  int m_GlassesBlackAlpha = 0;
};

}  // namespace Velmora
