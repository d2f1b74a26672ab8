// The frame's way out: the screen darkens to black over 60 frames while the talk managers'
// sounds fade to silence, then the application closes without asking. Beside it, the answer to
// the question the message box asks before the way out (or the title).
#pragma once

#include "sdk/base/math/Counter.h"

namespace VostGameSDK4th::GameFrameWithScript {

class CGameFrameWithScript;
class CGameScript_MessageBoxTask;

enum QUESTION_ANSWER : int { ANSWER_NONE, ANSWER_YES, ANSWER_NO };
// The answer clicked in the box this frame, with the frame's hover sound when the cursor enters
// an answer and its decide sound on a click.
QUESTION_ANSWER TakeAnswer(CGameScript_MessageBoxTask& box, CGameFrameWithScript& frame);

class CQuitFade {
 public:
  static constexpr int kFrames = 60;
  static constexpr int kSoundFadeMs = 1000;

  // Starts the darkening and mutes both talk managers; once started it runs until the close.
  void Start(CGameFrameWithScript& frame);
  // One frame further; at the end the application is asked to close.
  void Step(CGameFrameWithScript& frame);
  // Black over the whole client area with the fade's alpha; nothing before the start.
  void Draw(CGameFrameWithScript& frame);
  bool IsRunning() const { return m_Running; }
  int GetAlpha() { return m_Counter.GetValue(); }

 private:
  bool m_Running = false;
  Base::Math::CLinearCounter m_Counter;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
