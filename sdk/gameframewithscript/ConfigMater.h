// The settings scene's slider: a bar filled from the left up to the value, a picture over it and
// a knob; holding OK over the bar (with margins) sets the value from the cursor's x.
#pragma once

#include "sdk/gameframewithscript/GameScript_TaskBase.h"
#include "sdk/gamebase/texture/TexturePool.h"

#include <string>

namespace VostGameSDK4th::GameFrameWithScript {

class CConfigMater : public CGameScript_TaskBase {
 public:
  using ITexture = GameBase::CTexturePool::ITexture;

  explicit CConfigMater(GameBase::CTexturePool* pool) : m_Pool(pool) {}
  ~CConfigMater() override { Release(); }
  CConfigMater(const CConfigMater&) = delete;
  CConfigMater& operator=(const CConfigMater&) = delete;

  void Draw() override;
  void DrawCapture() override { Draw(); }
  void Suspend() override;
  void Resume() override;

  // Takes the three images named below from the pool; an image that does not load stays none.
  void Load();
  void Release();
  void UpdateCursor(bool held, int x, int y);
  // The bar's size; (0, 0) without a bar.
  SIZE GetBarSize() { return m_Bar ? m_Bar->GetSize() : SIZE{0, 0}; }

  // Filled by the owner before Load. The owner keeps max at 1 or more.
  std::string m_ImageFile;  // drawn over the bar
  std::string m_BarFile;    // its size is the slider's length and hit area
  std::string m_KnobFile;
  POINT m_ImagePos{0, 0};
  POINT m_BarPos{0, 0};
  POINT m_KnobPos{0, 0};  // at value 0
  int m_Max = 1;
  int m_Value = 0;

 private:
  template <class Action>
  void _ForEachImage(Action action);

  GameBase::CTexturePool* m_Pool;
  ITexture* m_Image = nullptr;
  ITexture* m_Bar = nullptr;
  ITexture* m_Knob = nullptr;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
