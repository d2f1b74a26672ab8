// The frame's save and load scene, one class for both modes: pages of slots laid out by
// "cfg\DataScene.ini", each slot with its saved thumbnail; under the cursor a saved slot's number,
// date, time and phase drawn from four digit displays. A save overwrites a saved slot only after
// the question (when questions are on); a load darkens the screen over 60 frames, then the
// frame loads the slot and builds its scenes again.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/gameframewithscript/ConfigNumber.h"
#include "sdk/gameframewithscript/LayoutExecuteScene.h"
#include "sdk/gameframewithscript/ThumbnailGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameFrameWithScript {

// The glyphs of a date or time: each field's digits from the ones up (a digit above the ones
// only when the value reaches it), then the field's mark (entries 10, 11, 12); a negative value
// counts as 0. `digits` gives each field's positions.
struct SLOT_GLYPH {
  int position;
  int entry;
  bool operator==(const SLOT_GLYPH&) const = default;
};
std::vector<SLOT_GLYPH> DateTimeGlyphs(const int (&values)[3], const int (&digits)[3]);

class CExecuteDataScene : public CLayoutExecuteScene {
 public:
  static constexpr int kPages = 10;
  static constexpr int kLoadFadeFrames = 60;
  static constexpr int kPhaseEntries = CConfigNumber::kEntries;
  enum DISPLAY : int { DISPLAY_NUMBER = 0, DISPLAY_DATE = 1, DISPLAY_TIME = 2, DISPLAY_PHASE = 3, DISPLAY_COUNT = 4 };
  static constexpr int kMaxPositions = 11;
  // 1-based slot file paths under the save folder of the user data folder.
  static std::string SlotPath(int number);
  static std::string ThumbnailPath(int number);

  // True: the load scene; false: the save scene.
  explicit CExecuteDataScene(bool load);
  ~CExecuteDataScene() override;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;

  // Shows page 0..9: its buttons, thumbnails and (save and load) the slot files of its places.
  void _SelectSubPage(int page);

  bool IsLoadMode() const { return m_Load; }
  int GetSubPage() const { return m_SubPage; }
  int GetHoveredSlot() const { return m_HoveredSlot; }
  bool IsSavePending() const { return m_SavePending; }
  bool IsLoadPending() const { return m_LoadPending; }
  int GetPlacesPerPage() const { return m_PlacesPerPage; }
  CThumbnailGrid* GetGrid() { return m_pGrid.get(); }
  const GameLibrary::CGameData* GetSlotData(int place) const {
    return place >= 0 && place < int(m_Slots.size()) ? &m_Slots[size_t(place)] : nullptr;
  }

 protected:
  // A pending save or load keeps the scene's input as a transition does.
  bool _IsSceneBusy() override { return m_SavePending || m_LoadPending; }

 private:
  bool _ReadOwnRecord(const std::string& key, CLayoutRecordReader& reader);
  void _ReadFrame(CLayoutRecordReader& reader);
  void _ReadBackground(CLayoutRecordReader& reader);
  void _ReadDisplay(CLayoutRecordReader& reader, int display, int entries, int positions);
  void _ReadPhase(CLayoutRecordReader& reader);
  void _UpdateSlotButtons();
  void _Choose(int place);
  void _UpdateSave();
  void _UpdateLoad();
  void _SaveSlot(int slot);
  void _LoadSlot(int slot);
  void _AnswerSaveQuestion();
  void _DrawDetails();
  void _DrawGlyphs(int display, const std::vector<SLOT_GLYPH>& glyphs);
  void _DrawLoadFade();

  bool m_Load;
  int m_GridColumns = 0, m_GridRows = 0;
  int m_PlacesPerPage = 0;
  POINT m_Positions[DISPLAY_COUNT][kMaxPositions] = {};
  std::unique_ptr<CConfigNumber> m_pDisplays[DISPLAY_COUNT];
  std::unique_ptr<CThumbnailGrid> m_pGrid;
  std::unique_ptr<CGameScript_DivideSpriteTask> m_pBackground;
  int m_SubPage = 0;
  int m_HoveredSlot = -1;
  int m_TargetSlot = 0;
  bool m_SavePending = false;
  bool m_LoadPending = false;
  int m_LoadStep = 0;
  Base::Math::CLinearCounter m_LoadFade;
  // The slot files of the current page's places.
  std::vector<GameLibrary::CGameData> m_Slots;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
