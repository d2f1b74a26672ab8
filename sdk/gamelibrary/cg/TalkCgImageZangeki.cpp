/*
 * Passes the layer's update, draw and device events on to one slash sequence, which Create builds
 * and starts; while there is no sequence they do nothing.
 */
#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"

#include "sdk/gamelibrary/cg/Zangeki.h"

namespace VostGameSDK4th::GameLibrary {

bool CTalkCgImageZangeki::Create(int kind, int a, int b) {
  // The sequence is given m_Config and the sound factory as they are now, so the configuration has
  // to be set on the layer before Create.
  m_Effect.reset();
  switch (kind) {
    case 0: m_Effect = std::make_unique<CZangeki1>(m_Config, m_MakeSound); break;
    case 1: m_Effect = std::make_unique<CZangeki2>(m_Config, m_MakeSound); break;
    case 2: m_Effect = std::make_unique<CZangeki3>(m_Config, m_MakeSound); break;
    case 3: m_Effect = std::make_unique<CZangeki4>(m_Config, m_MakeSound); break;
    case 4: m_Effect = std::make_unique<CZangeki5>(m_Config, m_MakeSound); break;
    default: return false;
  }
  m_Effect->Start(a, b);
  return true;
}

void CTalkCgImageZangeki::Update() {
  if (m_Effect) m_Effect->Update();
}

void CTalkCgImageZangeki::Draw() {
  if (m_Effect) m_Effect->Draw();
}

void CTalkCgImageZangeki::Restore() {
  if (m_Effect) m_Effect->Restore();
}

void CTalkCgImageZangeki::Suspend() {
  if (m_Effect) m_Effect->Suspend();
}

void CTalkCgImageZangeki::Resume() {
  if (m_Effect) m_Effect->Resume();
}

}  // namespace VostGameSDK4th::GameLibrary
