// The part shared by the sound facades (CSound, CWaveSound, CWaveSoundDS): each owns the sound one
// level down, every operation goes to it, and without one reads as 0, false or nothing.
#pragma once

#include "platform/win32/WinTypes.h"

#include <memory>
#include <string>

namespace VostGameSDK4th::Base::Sound {

// Interface is the facade's own interface (ISound or IWaveSound), Target the owned sound's.
template <class Interface, class Target>
class CForwardingSound : public Interface {
 public:
  void Close() override {
    if (m_pTarget) m_pTarget->Close();
    m_pTarget.reset();
  }
  bool Play(bool loop, double startSeconds) override { return m_pTarget && m_pTarget->Play(loop, startSeconds); }
  bool Stop() override { return m_pTarget && m_pTarget->Stop(); }
  bool Pause() override { return m_pTarget && m_pTarget->Pause(); }
  bool Replay() override { return m_pTarget && m_pTarget->Replay(); }
  bool SetPosition(double seconds) override { return m_pTarget && m_pTarget->SetPosition(seconds); }
  double GetPosition() override { return m_pTarget ? m_pTarget->GetPosition() : 0.0; }
  bool SetVolume(LONG volume) override { return m_pTarget && m_pTarget->SetVolume(volume); }
  LONG GetVolume() override { return m_pTarget ? m_pTarget->GetVolume() : 0; }
  bool SetPan(LONG pan) override { return m_pTarget && m_pTarget->SetPan(pan); }
  LONG GetPan() override { return m_pTarget ? m_pTarget->GetPan() : 0; }
  bool SetFrequency(DWORD hertz) override { return m_pTarget && m_pTarget->SetFrequency(hertz); }
  DWORD GetFrequency() override { return m_pTarget ? m_pTarget->GetFrequency() : 0; }
  bool IsPlay() override { return m_pTarget && m_pTarget->IsPlay(); }
  bool IsPause() override { return m_pTarget && m_pTarget->IsPause(); }
  bool IsLoop() override { return m_pTarget && m_pTarget->IsLoop(); }
  double GetLength() override { return m_pTarget ? m_pTarget->GetLength() : 0.0; }
  std::string GetFileName() override { return m_pTarget ? m_pTarget->GetFileName() : std::string(); }

 protected:
  std::unique_ptr<Target> m_pTarget;
};

}  // namespace VostGameSDK4th::Base::Sound
