// The choice plate of the talk player: a darkened screen, a plate image and up to nine choice
// buttons, put back on screen when a saved state that had it is restored.
#pragma once

#include <string>

#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/TalkSelectionManagerData.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkSelectionManager : public GameBase::ITask {
 public:
  static constexpr int kMaxChoices = 9;  // the settings place nine buttons
  static constexpr int kSlotCount = TalkSelectionManagerData::kTextCount;
  static constexpr D3DCOLOR kDarkening = 0xA0000000;
  enum State : int32_t { kStateNone = 0, kStateShown = 2 };

  explicit CTalkSelectionManager(CConfigData* config);
  ~CTalkSelectionManager() override;
  CTalkSelectionManager(const CTalkSelectionManager&) = delete;
  CTalkSelectionManager& operator=(const CTalkSelectionManager&) = delete;

  // The count is held to 0..9; each text names a choice image.
  void SetChoices(int count, const std::string texts[]);
  void _CreateButtons();
  void Clear();
  // True when a choice button took the click or lies under the cursor.
  bool UpdateInput(bool decide, int x, int y);
  void GetSaveData(TalkSelectionManagerData& data) const { data = m_Data; }

  // Written by the talk manager as it resets and restores.
  int GetState() const { return m_State; }
  void SetState(int state) { m_State = state; }
  bool IsActive() const { return m_Data.m_Active; }
  void SetActive(bool active) { m_Data.m_Active = active; }
  bool IsPlateCreated() { return m_Plate.IsCreated(); }
  int GetCount() const { return m_Count; }
  // Choice button i (0..19), for its owner's and tests' inspection.
  GameBase::CButton& GetButton(int i) { return m_Button[i]; }

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override { m_Pool.UnloadAll(); }
  void Resume() override { m_Pool.ReloadAll(); }
  void Finalize() override {}

 private:
  CConfigData* m_Config;
  std::string m_PlateFile;
  int m_PlateX = 0, m_PlateY = 0;
  int m_ButtonX[kMaxChoices] = {}, m_ButtonY[kMaxChoices] = {};
  Base::Graphics::Graphics3D::CTextureMulti m_Plate;
  int m_State = kStateNone;
  int m_Count = 0;
  std::string m_Text[kSlotCount];
  GameBase::CButton m_Button[kSlotCount];
  GameBase::CTexturePool::ITexture* m_Texture[kSlotCount] = {};
  GameBase::CTexturePool m_Pool;
  TalkSelectionManagerData m_Data;
};

}  // namespace VostGameSDK4th::GameLibrary
