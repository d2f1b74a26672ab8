// Doubles for laying text out without a device: a text pool whose glyphs have fixed sizes, and a
// motion factory whose motions last their frame count and tell when they started.
#pragma once

#include "sdk/gamebase/motion/MotionTextureFactory.h"
#include "sdk/graphics3d/TextureText.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GameBaseTesting {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace GameBase = VostGameSDK4th::GameBase;

// A glyph 10 pixels wide per byte and 20 high, its body at the given origin.
class FixedGlyph : public G3D::CTextureText {
 public:
  FixedGlyph(std::string text, int effect, int quality, POINT origin)
      : m_GlyphText(std::move(text)), m_GlyphEffect(effect), m_GlyphQuality(quality), m_Origin(origin) {}
  SIZE GetSize() override { return SIZE{LONG(10 * m_GlyphText.size()) + 2 * m_Origin.x, 20 + 2 * m_Origin.y}; }
  POINT GetTextOrigin() override { return m_Origin; }
  bool IsCreated() override { return true; }

  std::string m_GlyphText;
  int m_GlyphEffect;
  int m_GlyphQuality;
  POINT m_Origin;
};

class FixedGlyphPool : public G3D::CTextureTextPool {
 public:
  ~FixedGlyphPool() override {
    for (auto& glyph : m_Made) delete glyph.first;
  }
  G3D::CTextureText* CreateTexture(const std::string& text, const VostGameSDK4th::Base::Graphics::Graphics2D::CFont& font,
                                   int effect, int quality, D3DCOLOR color, D3DCOLOR effectColor, int effectAlpha,
                                   int offsetX, int offsetY) override {
    if (text == m_FailOn) return nullptr;
    auto* glyph = new FixedGlyph(text, effect, quality, m_Origin);
    glyph->m_Font = font;
    glyph->SetColor(color);
    glyph->SetEffectColor(effectColor);
    glyph->SetEffectAlpha(effectAlpha);
    glyph->SetEffectOffset(offsetX, offsetY);
    m_Made[glyph] = 1;
    return glyph;
  }
  void ReleaseTexture(G3D::CTextureText* texture) override { --m_Made[texture]; }

  // References still held, over every glyph made.
  int Held() const {
    int held = 0;
    for (const auto& glyph : m_Made) held += glyph.second;
    return held;
  }

  std::string m_FailOn;
  POINT m_Origin{0, 0};
  std::map<G3D::CTextureText*, int> m_Made;
};

// A motion in motion for its frame count of updates, recording the update it started on.
class TimedMotion : public GameBase::CMotionTextureBase {
 public:
  explicit TimedMotion(const int* clock) : m_Clock(clock) {}
  void OnStartIn() override { Start(); }
  void OnStartOut() override { Start(); }
  bool UpdateIn() override { return ++m_Steps >= m_Frame; }
  bool UpdateOut() override { return ++m_Steps >= m_Frame; }

  int m_StartedAt = -1;
  int m_Starts = 0;

 private:
  void Start() {
    m_StartedAt = *m_Clock;
    ++m_Starts;
    m_Steps = 0;
  }
  const int* m_Clock;
  int m_Steps = 0;
};

class TimedMotionFactory : public GameBase::IMotionTextureFactory {
 public:
  GameBase::CMotionTextureBase* Create(int) override { return new TimedMotion(&m_Clock); }
  void Release(GameBase::CMotionTextureBase* motion) override {
    ++m_Released;
    delete motion;
  }
  int m_Clock = 0;
  int m_Released = 0;
};

}  // namespace GameBaseTesting
