/*
 * Owns at most one particle system and passes the layer's calls on to it; without a system those
 * calls do nothing to it. Create replaces the system, loads it and starts it. Update runs it
 * whether or not it is shown, as only Draw tests the effects switch. Position and offset are
 * merely stored for their getters.
 */
#include "sdk/gamelibrary/cg/TalkCgImageParticle1.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

void CTalkCgImageParticle1::_DeleteSystem() {
  if (!m_System) return;
  // Stop and Release need the live object, so they come before the reset, which destroys it and
  // leaves null; a second call then returns at once.
  m_System->Stop();
  m_System->Release();
  m_System.reset();
}

bool CTalkCgImageParticle1::Create(int kind, const ParticleInitializeInfo& info) {
  _DeleteSystem();
  switch (kind) {
    case 0: m_System = std::make_unique<CParticle1>(); break;
    case 1: m_System = std::make_unique<CParticle2>(); break;
    case 2: m_System = std::make_unique<CParticle3>(); break;
    case 3: m_System = std::make_unique<CParticle4>(); break;
    case 4: m_System = std::make_unique<CParticle5>(); break;
    case 5: m_System = std::make_unique<CParticle6>(); break;
    // The old system is already gone at this point, while m_Kind still holds the last accepted
    // kind.
    default: return false;
  }
  m_Kind = kind;
  if (!m_System->Load(info)) return false;
  m_System->Start();
  return true;
}

void CTalkCgImageParticle1::Initialize() {
  if (m_System) m_System->Initialize();
}

void CTalkCgImageParticle1::Update() {
  if (m_System) m_System->Update();
}

void CTalkCgImageParticle1::Draw() {
  if (m_System && _IsScreenEffect()) m_System->Draw();
}

void CTalkCgImageParticle1::Restore() {
  if (m_System) m_System->Restore();
}

void CTalkCgImageParticle1::Suspend() {
  if (m_System) m_System->Suspend();
}

void CTalkCgImageParticle1::Resume() {
  if (m_System) m_System->Resume();
}

void CTalkCgImageParticle1::Finalize() {
  if (m_System) m_System->Finalize();
}

void CTalkCgImageParticle1::SetPosition(int x, int y) {
  m_PosX = x;
  m_PosY = y;
}

void CTalkCgImageParticle1::GetPosition(int* x, int* y) {
  *x = m_PosX;
  *y = m_PosY;
}

void CTalkCgImageParticle1::SetOffset(int x, int y) {
  m_OffsetX = x;
  m_OffsetY = y;
}

void CTalkCgImageParticle1::GetOffset(int* x, int* y) {
  *x = m_OffsetX;
  *y = m_OffsetY;
}

void CTalkCgImageParticle1::SetBright(int bright) {
  m_Bright = bright;
  if (m_System) m_System->SetAlpha(bright);
}

}  // namespace VostGameSDK4th::GameLibrary
