// A character picture with a burning aura: columns of flame behind it and a pulsing outline over
// it, both additive and at the layer's position and their own size. Everything else is the
// still-image layer's.
#pragma once

#include "sdk/gamelibrary/cg/Aura.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"

#include <string>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageAura : public CTalkCgImage {
 public:
  static constexpr int kType = 4;

  ~CTalkCgImageAura() override;

  void Update() override;
  void Draw() override;
  void Restore() override { m_Aura.Reload(); }
  int GetType() override { return kType; }
  bool DrawSmall() override;
  void Release() override;

  // The picture (its failure fails the layer), then the outline "<stem>_ol.<ext>" and, only with
  // the outline, the flames of "<stem>.txt" beside it.
  bool Create(const std::string& fileName, int flameKind);

  // The files beside a picture.
  static std::string AuraFileName(const std::string& fileName);
  static std::string OutlineFileName(const std::string& fileName);

  CAura& GetAura() { return m_Aura; }
  CAuraOutline& GetOutline() { return m_Outline; }

 private:
  CAura m_Aura;
  CAuraOutline m_Outline;
};

}  // namespace VostGameSDK4th::GameLibrary
