// The slash cut-in layer: one of the five slash sequences, which keeps drawing its last picture
// after it has ended until the layer is deleted.
#pragma once

#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/gamelibrary/cg/ZangekiBase.h"

#include <memory>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageZangeki : public ITalkCgImageTaskBase {
 public:
  static constexpr int kType = 12;

  CTalkCgImageZangeki() = default;
  // Sequences made by this layer open their sound channels through the factory.
  explicit CTalkCgImageZangeki(const CZangekiBase::SoundFactory& makeSound) : m_MakeSound(makeSound) {}

  int GetType() override { return kType; }
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;

  // Replaces the effect by a started sequence of the kind 0..4; any other kind leaves none.
  bool Create(int kind, int a, int b);
  CZangekiBase* GetEffect() { return m_Effect.get(); }

 private:
  CZangekiBase::SoundFactory m_MakeSound;
  std::unique_ptr<CZangekiBase> m_Effect;
};

}  // namespace VostGameSDK4th::GameLibrary
