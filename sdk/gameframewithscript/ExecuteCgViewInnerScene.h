// The frame's CG viewer: one CG of the CG list full screen, its unlocked variants in turn, on to
// the next unlocked CG across categories, by itself every 301 frames when asked, with a control
// plate that slides away and the variant number over the variant count. Its controls come from
// "cfg\CgViewSceneInner.ini"; it hands the CG it showed last back to the gallery.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/gameframewithscript/ConfigNumber.h"
#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/gameframewithscript/SceneLayout.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <memory>

namespace VostGameSDK4th::GameFrameWithScript {

class CExecuteCgViewInnerScene : public IExecuteScene, public GameLibrary::INotifyUpdateConfig {
 public:
  static constexpr int kButtonPlaces = 10;
  static constexpr int kGlyphPositions = 5;
  static constexpr int kAutoFrames = 300;  // a variant stays one frame longer
  static constexpr int kPlateSteps = 10;
  static constexpr int kPlateDrop = 20;
  enum PLACE : int { PLACE_AUTO = 0, PLACE_NEXT_VARIANT = 1, PLACE_NEXT_CG = 2, PLACE_WINDOW = 3, PLACE_EXIT = 4 };
  enum PLATE_MOTION : int { PLATE_STILL = 0, PLATE_AWAY = 1, PLATE_BACK = 2 };

  CExecuteCgViewInnerScene();
  ~CExecuteCgViewInnerScene() override;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;
  void OnUpdateConfig(GameLibrary::CConfigData*) override {}

  int GetCategory() const { return m_Category; }
  int GetIndex() const { return m_Index; }
  int GetVariant() const { return m_Variant; }
  int GetVariantCount() const { return m_VariantCount; }
  // False when no unlocked CG could be found: nothing is shown.
  bool HasCg() const { return m_HasCg; }
  bool IsAutoPlay() const { return m_AutoPlay; }
  int GetPlateStep() const { return m_PlateStep; }
  CSceneLayout* GetLayout() { return m_pLayout.get(); }

 private:
  bool _IsCategoryUnlocked(int category);
  bool _IsCgUnlocked(int index);
  bool _IsVariantUnlocked(const GameLibrary::CG_VIEW_DATA& record, int variant);
  void _SetCategory(int category);
  void _SetCg(int index);
  void _SetVariant(int variant);
  void _NextVariant(int variant);
  // The first unlocked variant of the current CG from `variant` on; false when there is none.
  bool _SettleVariant(int variant);
  void _LoadCgImages();
  bool _ReadOwnRecord(const std::string& key, CLayoutRecordReader& reader);
  void _ReadNumber(CLayoutRecordReader& reader);
  void _Close();
  void _Buttons(POINT cursor, bool pushed);
  void _OnCheck(int place);
  void _DrawNumbers(DWORD color, float offsetX, float offsetY);

  int m_Category = 0;
  int m_Index = 0;
  int m_Variant = 0;
  int m_VariantCount = 0;
  int m_AutoFrames = 0;
  bool m_AutoPlay = false;
  bool m_HasCg = false;
  Base::Graphics::Graphics3D::CTextureMulti m_Picture;
  Base::Graphics::Graphics3D::CTextureMulti m_Overlay;
  std::unique_ptr<CGameScript_DivideSpriteTask> m_pPlate;
  // The buttons of places 0-4 and their captions (ten caption places).
  std::unique_ptr<CSceneLayout> m_pLayout;
  std::unique_ptr<CConfigNumber> m_pNumber;
  POINT m_GlyphPositions[kGlyphPositions] = {};
  Base::Math::CQuadraticCounter m_PlateX;
  Base::Math::CQuadraticCounter m_PlateY;
  Base::Math::CLinearCounter m_PlateAlpha;
  int m_PlateStep = 0;
  int m_PlateMotion = PLATE_STILL;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
