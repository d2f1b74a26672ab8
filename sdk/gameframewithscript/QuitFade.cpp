/*
 * Reads the answer clicked in a question box, and runs the closing fade. Start sets the counter
 * that Step advances and Draw turns into opacity, so a frame loop has to call both once per frame;
 * before Start they return at once.
 */
#include "sdk/gameframewithscript/QuitFade.h"

#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/gameframewithscript/GameScript_MessageBoxTask.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::GameFrameWithScript {

namespace G3D = Base::Graphics::Graphics3D;

QUESTION_ANSWER TakeAnswer(CGameScript_MessageBoxTask& box, CGameFrameWithScript& frame) {
  GameBase::IButton* yes = box.GetButton(CGameScript_MessageBoxTask::kYesButton);
  GameBase::IButton* no = box.GetButton(CGameScript_MessageBoxTask::kNoButton);
  if ((yes && yes->IsEnter()) || (no && no->IsEnter())) frame.PlaySystemSound0();
  // Yes is looked at first and wins if both buttons report a click.
  const QUESTION_ANSWER answer = yes && yes->IsOnCheck() ? ANSWER_YES : no && no->IsOnCheck() ? ANSWER_NO : ANSWER_NONE;
  if (answer != ANSWER_NONE) frame.PlaySystemSound1();
  return answer;
}

void CQuitFade::Start(CGameFrameWithScript& frame) {
  m_Counter.Set(0, 255, kFrames);
  m_Running = true;
  for (GameLibrary::CTalkManager* manager : {frame.GetTalkManager(), frame.GetPlayViewTalkManager()})
    if (manager) manager->GetSoundManager().MuteAll(kSoundFadeMs);
}

void CQuitFade::Step(CGameFrameWithScript& frame) {
  if (!m_Running) return;
  m_Counter.Increment();
  if (m_Counter.IsEnd() && frame.GetAppBase()) frame.GetAppBase()->ForceClose();
}

void CQuitFade::Draw(CGameFrameWithScript& frame) {
  if (!m_Running) return;
  const GameLibrary::CConfigData& config = frame.GetConfigData();
  // The counter value becomes the top byte of the colour, the alpha, over zero red, green and
  // blue: 128 gives 0x80000000, half-covering black.
  const D3DCOLOR black = D3DCOLOR(m_Counter.GetValue()) << 24;
  G3D::DrawFillRect(G3D::CD3DDeviceReference::GetDevice(), black,
                    G3D::RECTF{0, 0, float(config.m_ScreenWidth), float(config.m_ScreenHeight)});
}

}  // namespace VostGameSDK4th::GameFrameWithScript
