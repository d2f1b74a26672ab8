/*
 * Runs the save scene and the load scene as one task, with m_Load choosing the mode. Initialize
 * reads the layout through _ReadOwnRecord, fixes the places per page and shows page 0;
 * _SelectSubPage then fills m_Slots and the grid from the slot files. Update turns a click into
 * m_TargetSlot and a pending flag, and _UpdateSave or _UpdateLoad acts on that flag from the next
 * Update on. Draw takes the details from m_HoveredSlot and m_Slots, so both have to belong to the
 * page in the grid.
 */
#include "sdk/gameframewithscript/ExecuteDataScene.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

#include <algorithm>

namespace VostGameSDK4th::GameFrameWithScript {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

namespace G3D = Base::Graphics::Graphics3D;

namespace {
constexpr char kDataLayoutFile[] = "cfg\\DataScene.ini";
constexpr unsigned kDataRecords = CSceneLayout::RECORD_OBJECT | CSceneLayout::RECORD_PAGE_SHOW_OBJECT;
constexpr int kQuestionMoreSave = 2;
constexpr int kCategory = 0;  // the scene's category buttons change nothing
// System ints of a slot: the save's year, month, day, hour, minute, second, then the phase.
constexpr int kSaveTime = GameLibrary::CGameData::kSaveTimeFirst, kPhase = 6;
// Entries 0 to 9 of a display are the digits themselves, so the marks start right after them.
constexpr int kFirstMark = 10;

// A record of digits: its key, display, entry lines and position lines.
struct DISPLAY_RECORD {
  const char* key;
  int display;
  int entries;
  int positions;
};
// Date and time have 13 entries, ten digits and three marks. Their positions are the digits of all
// fields plus one mark per field: 4+2+2+3 = 11 for the date, which fills kMaxPositions, and
// 2+2+2+3 = 9 for the time.
constexpr DISPLAY_RECORD kDisplayRecords[] = {
    {"#number_data_no", CExecuteDataScene::DISPLAY_NUMBER, 10, 3},
    {"#number_date", CExecuteDataScene::DISPLAY_DATE, 13, 11},
    {"#number_time", CExecuteDataScene::DISPLAY_TIME, 13, 9},
};
}  // namespace

// Each field keeps its full width, so a dropped leading digit leaves a gap and moves nothing.
// {2024, 5, 12} with digits {4, 2, 2} puts 4, 2, 0, 2 at positions 0-3 and mark 10 at 4, then 5 at
// position 5, nothing at 6 and mark 11 at 7, then 2 and 1 at 8 and 9 and mark 12 at 10.
std::vector<SLOT_GLYPH> DateTimeGlyphs(const int (&values)[3], const int (&digits)[3]) {
  std::vector<SLOT_GLYPH> glyphs;
  int position = 0;
  for (int field = 0; field < 3; ++field) {
    const int value = std::max(values[field], 0);
    for (int digit = 0, power = 1; digit < digits[field]; ++digit, power *= 10)
      if (digit == 0 || value >= power) glyphs.push_back({position + digit, value / power % 10});
    position += digits[field];
    glyphs.push_back({position++, kFirstMark + field});
  }
  return glyphs;
}

std::string CExecuteDataScene::SlotPath(int number) {
  return CollapseBackslashes(Base::AppFrame::GetUserDataDirectory() + FormatString("\\save\\save%03d.sav", number));
}

std::string CExecuteDataScene::ThumbnailPath(int number) {
  return CollapseBackslashes(Base::AppFrame::GetUserDataDirectory() + FormatString("\\save\\save%03d.bmp", number));
}

CExecuteDataScene::CExecuteDataScene(bool load) : m_Load(load) {}
CExecuteDataScene::~CExecuteDataScene() = default;

// --- the layout file ---

bool CExecuteDataScene::_ReadOwnRecord(const std::string& key, CLayoutRecordReader& reader) {
  // Returns false for a key that is not one of this scene's own, with the reader untouched.
  if (key == "#frame") {
    _ReadFrame(reader);
    return true;
  }
  if (key == "#data_bg") {
    _ReadBackground(reader);
    return true;
  }
  for (const DISPLAY_RECORD& record : kDisplayRecords) {
    if (key != record.key) continue;
    _ReadDisplay(reader, record.display, record.entries, record.positions);
    return true;
  }
  if (key == "#number_phase") {
    _ReadPhase(reader);
    return true;
  }
  return false;
}

// The page grid, then the first twenty lines of the galleries' "#frame" (no captions here).
void CExecuteDataScene::_ReadFrame(CLayoutRecordReader& reader) {
  // The grid size stays in the scene's members for now; Initialize copies it to the layout for the
  // check before a place count is made from it.
  reader.ReadPair(m_GridColumns, m_GridRows);
  CSceneLayout::ReadFrameRecord(reader, GetLayout()->m_Frame);
}

// Only the half of the scene's mode is used.
void CExecuteDataScene::_ReadBackground(CLayoutRecordReader& reader) {
  SCRIPT_LAYOUT_PICTURE halves[2];
  // The save half comes first in the record and the load half second, so both are read whichever
  // one is shown.
  reader.ReadPicture(halves[0]);
  reader.ReadPicture(halves[1]);
  const SCRIPT_LAYOUT_PICTURE& picture = halves[m_Load ? 1 : 0];
  m_pBackground = std::make_unique<CGameScript_DivideSpriteTask>(&GetOwner()->GetTexturePool());
  // Without a file name or a loadable picture the scene runs without a background, which is why
  // later uses test the pointer.
  if (picture.file.empty() || !m_pBackground->Load(picture.file, false, picture.columns, picture.rows)) {
    m_pBackground.reset();
    return;
  }
  m_pBackground->SetPosition(picture.x, picture.y);
  m_pBackground->m_CellColumn = picture.column, m_pBackground->m_CellRow = picture.row;
  m_pBackground->m_Form.bright = 255;
}

// An early end among the entry lines leaves the positions at 0; the display loads all the same.
void CExecuteDataScene::_ReadDisplay(CLayoutRecordReader& reader, int display, int entries, int positions) {
  const bool whole = ReadGlyphEntries(reader, *m_pDisplays[display], entries) == entries;
  m_pDisplays[display]->Load();
  for (int i = 0; whole && i < positions; ++i) {
    int x = 0, y = 0;
    reader.ReadPair(x, y);
    m_Positions[display][i] = POINT{x, y};
  }
}

void CExecuteDataScene::_ReadPhase(CLayoutRecordReader& reader) {
  int x = 0, y = 0;
  reader.ReadPair(x, y);
  m_Positions[DISPLAY_PHASE][0] = POINT{x, y};
  ReadGlyphEntries(reader, *m_pDisplays[DISPLAY_PHASE], kPhaseEntries);
  // One more line is read just to learn whether the record goes on past the last entry that fits;
  // its content is dropped.
  std::string rest[1];
  if (reader.ReadFields(rest, 1))
    DebugLog("%s: #number_phase holds more than %d phases; the rest are not used", kDataLayoutFile, kPhaseEntries);
  m_pDisplays[DISPLAY_PHASE]->Load();
}

// --- the task ---

void CExecuteDataScene::Initialize() {
  _BeginLayout();
  // The displays have to exist before the layout is read, because _ReadDisplay and _ReadPhase load
  // their glyphs into them.
  for (auto& display : m_pDisplays) display = std::make_unique<CConfigNumber>(&GetOwner()->GetTexturePool());
  m_pGrid = std::make_unique<CThumbnailGrid>(&GetOwner()->GetTexturePool(), GetLayout()->m_Frame);
  const bool read = _ReadLayout(kDataLayoutFile, kDataRecords, kSceneButtonKeys,
                                [this](const std::string& key, CLayoutRecordReader& r) { return _ReadOwnRecord(key, r); });
  // After a failed read m_PlacesPerPage is still 0 and m_Slots empty, so the loops over places do
  // nothing.
  if (!read) return;
  // The same check as the galleries' page grid: an unusable grid gives no slots.
  GetLayout()->m_GridColumns = m_GridColumns, GetLayout()->m_GridRows = m_GridRows;
  if (GetLayout()->CheckGrid(kDataLayoutFile)) m_PlacesPerPage = m_GridColumns * m_GridRows;
  m_pGrid->SetColumns(m_GridColumns);
  // Sized before _SelectSubPage, which indexes m_Slots by place.
  m_Slots.resize(size_t(m_PlacesPerPage));
  _Check(m_Load ? PLACE_LOAD : PLACE_SAVE);
  _SelectSubPage(0);
}

// Builds a page anew from the disk; _UpdateSave also calls it for the current page to show the
// result of a save. Slot numbers run on across pages: with 10 places, page 2 and place 3 give 2 *
// 10 + 3 + 1 = 24. The hovered slot is a place of the old page, so it is dropped first.
void CExecuteDataScene::_SelectSubPage(int page) {
  m_HoveredSlot = -1;
  GetLayout()->SelectPage(kCategory, page);
  m_SubPage = page;
  m_pGrid->Clear();
  for (int place = 0; place < m_PlacesPerPage; ++place) {
    const int number = page * m_PlacesPerPage + place + 1;
    GameLibrary::CGameData& slot = m_Slots[size_t(place)];
    m_pGrid->LoadButtons(place);
    slot.Load(SlotPath(number));
    if (slot.m_Saved) m_pGrid->LoadThumbnail(place, ThumbnailPath(number));
    // An empty slot can't be loaded, so its button is disabled; in the save scene it stays open as
    // a target.
    if (m_Load && !slot.m_Saved) m_pGrid->Disable(place);
  }
}

void CExecuteDataScene::Update() {
  if (m_pBackground) m_pBackground->Update();
  _UpdateMessageBox();
  _UpdateQuitFade();
  // Both run before this frame's input is read, so a choice made further down is carried out in
  // the next Update at the earliest.
  _UpdateSave();
  _UpdateLoad();
  GetLayout()->Update();
  m_pGrid->UpdatePictures();
  // When the box closes within _UpdateReturnKey, the slot button that opened the question would
  // stay checked, so the grid is unchecked here.
  const bool questionOpen = GetMessageBox()->IsOpen();
  _UpdateReturnKey();
  if (questionOpen && !GetMessageBox()->IsOpen()) m_pGrid->UncheckAll();
  _UpdateSlotButtons();
  if (!_UpdatePageButtons(CAPTION_ON_ENTER)) GetLayout()->LeaveCaptions();
  _AnswerSaveQuestion();
  // Pages change before the slot clicks are looked at, so _Choose counts from the page whose
  // buttons are in the grid.
  for (int page = 0; page < kPages; ++page)
    if (_IsOnCheck(PLACE_PAGE + page)) _SelectSubPage(page);
  for (int place = 0; place < m_PlacesPerPage; ++place) {
    CGameScript_ButtonSpriteTask* front = m_pGrid->Front(place);
    if (front && front->GetButton() && front->GetButton()->IsOnCheck()) _Choose(place);
  }
  _NavigationActions(true);
}

// Every slot button takes the cursor; the one under it shows its details.
void CExecuteDataScene::_UpdateSlotButtons() {
  const bool blocked = _IsInputBlocked();
  bool hovered = false;
  for (int place = 0; place < m_PlacesPerPage; ++place) {
    CGameScript_ButtonSpriteTask* task = m_pGrid->Front(place);
    GameBase::IButton* button = task ? task->GetButton() : nullptr;
    if (!button) continue;
    // A disabled button doesn't count as hovered, so an empty slot of the load scene shows no
    // details.
    if (_FeedButton(*button, blocked) && !button->IsDisable()) {
      m_HoveredSlot = place;
      hovered = true;
    }
    task->Update();
    if (_IsControlBusy()) continue;
    if (button->IsEnter()) GetOwner()->PlaySystemSound0();
    if (button->IsOnCheck()) GetOwner()->PlaySystemSound1();
  }
  // While a save or load is pending or the scene is quitting, the last hovered slot is kept and
  // its details stay on screen.
  if (!hovered && !_IsSceneBusy() && !IsQuitting()) m_HoveredSlot = -1;
  // The back buttons get the same input, but they neither play sounds nor set the hovered slot.
  for (int place = 0; place < m_PlacesPerPage; ++place) {
    CGameScript_ButtonSpriteTask* task = m_pGrid->Back(place);
    if (!task || !task->GetButton()) continue;
    _FeedButton(*task->GetButton(), blocked);
    task->Update();
  }
}

void CExecuteDataScene::_AnswerSaveQuestion() {
  CLayoutExecuteScene::_AnswerQuestion();
  CGameScript_MessageBoxTask* box = GetMessageBox();
  GameBase::IButton* yes = box->GetButton(CGameScript_MessageBoxTask::kYesButton);
  GameBase::IButton* no = box->GetButton(CGameScript_MessageBoxTask::kNoButton);
  if (no && no->IsOnCheck()) m_pGrid->UncheckAll();
  // The question number tells this scene's own question from others shown in the same box; a no
  // unchecks the grid whichever question it answers.
  if (yes && yes->IsOnCheck() && box->GetQuestion() == kQuestionMoreSave) {
    m_SavePending = true;
    box->Hide();
  }
}

// m_TargetSlot counts from 0 over all pages, one below the number in the file name. A load starts
// its fade without a question; a save asks first when the slot is taken and confirmations are on.
void CExecuteDataScene::_Choose(int place) {
  m_TargetSlot = m_SubPage * m_PlacesPerPage + place;
  if (m_Load) {
    m_LoadPending = true;
    m_LoadStep = 0;
    m_LoadFade.Set(0, 255, kLoadFadeFrames);
    GetOwner()->ResetTalkManagers();
    return;
  }
  const bool ask = m_Slots[size_t(place)].m_Saved &&
                   GetOwner()->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] != 0;
  if (!ask) {
    m_SavePending = true;
    return;
  }
  CGameScript_MessageBoxTask* box = GetMessageBox();
  box->Open(kQuestionMoreSave);
  if (!box->IsOpen()) box->Show();
}

void CExecuteDataScene::_UpdateSave() {
  if (!m_SavePending) return;
  _SaveSlot(m_TargetSlot);
  m_SavePending = false;
  // Read back from the disk: a write that failed shows what the slot still holds.
  _SelectSubPage(m_SubPage);
  m_pGrid->UncheckAll();
}

// Step 0 runs the fade, and the load happens once, in the frame the fade ends; steps 1 and 2 do
// nothing more. m_LoadPending is not cleared, so the screen stays black and the scene busy until
// the scene is left.
void CExecuteDataScene::_UpdateLoad() {
  if (!m_LoadPending) return;
  if (m_LoadStep == 1) m_LoadStep = 2;
  if (m_LoadStep != 0) return;
  m_LoadFade.Increment();
  if (!m_LoadFade.IsEnd()) return;
  // The return is queued before the load, so the scene is left whether or not the slot can be
  // read.
  GetOwner()->_ReturnScene(G3D::Trans_None, 0);
  _LoadSlot(m_TargetSlot);
  m_LoadStep = 1;
}

// The slot counts from 0 here and the files from 1: slot 23 goes to save024.sav and save024.bmp.
void CExecuteDataScene::_SaveSlot(int slot) {
  GetOwner()->SaveGame(SlotPath(slot + 1));
  Base::Graphics::Graphics2D::ISurface::SaveBmp(&GetOwner()->GetSaveSmallImage(), ThumbnailPath(slot + 1));
}

// A slot that cannot be read leaves the running game as it was; the return already queued then
// leaves the scene.
void CExecuteDataScene::_LoadSlot(int slot) { GetOwner()->LoadGame(SlotPath(slot + 1)); }

// --- drawing ---

void CExecuteDataScene::Draw() {
  // Drawn from back to front: the details lie over the grid, the message box over both, and the
  // load fade covers everything.
  if (m_pBackground) m_pBackground->Draw();
  CSceneLayout* layout = GetLayout();
  layout->DrawObjects();
  layout->DrawPagePictures();
  layout->DrawButtons();
  m_pGrid->Draw();
  _DrawDetails();
  _DrawCaptions();
  _DrawMessageBoxAndFade();
  _DrawLoadFade();
}

void CExecuteDataScene::_DrawGlyphs(int display, const std::vector<SLOT_GLYPH>& glyphs) {
  for (const SLOT_GLYPH& glyph : glyphs) {
    // Keeps the index inside the fixed row of m_Positions.
    if (glyph.position < 0 || glyph.position >= kMaxPositions) continue;
    const POINT at = m_Positions[display][glyph.position];
    m_pDisplays[display]->Draw(glyph.entry, float(at.x), float(at.y), G3D::kOpaqueWhite);
  }
}

void CExecuteDataScene::_DrawDetails() {
  // With no slot hovered the index is -1, for which GetSlotData gives null.
  const GameLibrary::CGameData* slot = GetSlotData(m_HoveredSlot);
  if (!slot || !slot->m_Saved) return;
  const int number = m_SubPage * m_PlacesPerPage + m_HoveredSlot + 1;
  // Unlike the date fields, the number shows its leading zeros: 24 draws 4 at position 0, 2 at
  // position 1 and 0 at position 2.
  _DrawGlyphs(DISPLAY_NUMBER, {{0, number % 10}, {1, number / 10 % 10}, {2, number / 100 % 10}});
  const std::vector<int32_t>& ints = slot->LocalSystemData;
  _DrawGlyphs(DISPLAY_DATE, DateTimeGlyphs({ints[kSaveTime], ints[kSaveTime + 1], ints[kSaveTime + 2]}, {4, 2, 2}));
  _DrawGlyphs(DISPLAY_TIME,
              DateTimeGlyphs({ints[kSaveTime + 3], ints[kSaveTime + 4], ints[kSaveTime + 5]}, {2, 2, 2}));
  // A phase without a loaded entry (outside 0..199 too) draws nothing.
  _DrawGlyphs(DISPLAY_PHASE, {{0, ints[kPhase]}});
}

void CExecuteDataScene::_DrawLoadFade() {
  if (!m_LoadPending) return;
  const GameLibrary::CConfigData& config = GetOwner()->GetConfigData();
  // The fade value becomes the alpha byte over black: 0 is clear, 128 gives 0x80000000, about half
  // dark, and 255 is solid.
  const D3DCOLOR black = D3DCOLOR(m_LoadFade.GetValue()) << 24;
  G3D::DrawFillRect(G3D::CD3DDeviceReference::GetDevice(), black,
                    G3D::RECTF{0, 0, float(config.m_ScreenWidth), float(config.m_ScreenHeight)});
}

void CExecuteDataScene::Restore() {
  if (m_pBackground) m_pBackground->Restore();
  CLayoutExecuteScene::Restore();
  m_pGrid->Restore();
}

void CExecuteDataScene::Suspend() {
  if (m_pBackground) m_pBackground->Suspend();
  CLayoutExecuteScene::Suspend();
  m_pGrid->Suspend();
}

void CExecuteDataScene::Resume() {
  if (m_pBackground) m_pBackground->Resume();
  CLayoutExecuteScene::Resume();
  m_pGrid->Resume();
}

// Update, Draw and the restore and suspend calls use m_pGrid without a test, so none of them may
// follow until Initialize has run again.
void CExecuteDataScene::Finalize() {
  m_pBackground.reset();
  m_pGrid.reset();
  for (auto& display : m_pDisplays) display.reset();
  _EndLayout();
}

}  // namespace VostGameSDK4th::GameFrameWithScript
