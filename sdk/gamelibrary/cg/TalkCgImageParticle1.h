// The particle layer: one particle system of kind 0..5, drawn in design pixels whatever the
// layer's position, and only while the screen effects are on.
#pragma once

#include "sdk/gamelibrary/cg/ParticleBase.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"

#include <memory>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageParticle1 : public ITalkCgImageTaskBase {
 public:
  static constexpr int kType = 15;

  CTalkCgImageParticle1() = default;
  ~CTalkCgImageParticle1() override { _DeleteSystem(); }

  int GetType() override { return kType; }
  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;

  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void SetOffset(int x, int y) override;
  void GetOffset(int* x, int* y) override;
  // Also the system's brightness.
  void SetBright(int bright) override;
  int GetBright() override { return m_Bright; }

  // A started system of the kind from the set-up; false for another kind or a picture that
  // fails to load.
  bool Create(int kind, const ParticleInitializeInfo& info);
  CParticleBase* GetSystem() { return m_System.get(); }
  int GetParticleKind() const { return m_Kind; }

 private:
  void _DeleteSystem();

  int m_PosX = 0, m_PosY = 0;
  int m_OffsetX = 0, m_OffsetY = 0;
  int m_Bright = 255;
  int m_Kind = 0;
  std::unique_ptr<CParticleBase> m_System;
};

}  // namespace VostGameSDK4th::GameLibrary
