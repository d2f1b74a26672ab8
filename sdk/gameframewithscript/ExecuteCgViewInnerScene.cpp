/*
 * Shows unlocked CGs one at a time under a plate with buttons and a variant counter, until the
 * user leaves. Initialize reads the layout and then settles category, CG and variant in that
 * order, because each search works within the result of the one before. The walk methods load no
 * pictures, so _LoadCgImages must follow them. Update moves one step counter, from which Draw
 * derives the offset and alpha of plate, buttons and digits alike. On closing, the position
 * reached goes into the shared selection record.
 */
#include "sdk/gameframewithscript/ExecuteCgViewInnerScene.h"

#include "sdk/gameframewithscript/CgViewSelection.h"
#include "sdk/gameframewithscript/FrameInput.h"
#include "sdk/graphics3d/D3DMatrix.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::GameFrameWithScript {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

namespace G3D = Base::Graphics::Graphics3D;
using GameLibrary::CG_VIEW_DATA;

namespace {

constexpr char kCgViewInnerLayoutFile[] = "cfg\\CgViewSceneInner.ini";
// Cursor coordinate given to a button that must not react because another has the cursor or the
// plate is out of place.
constexpr int kBlocked = -1;
constexpr int kReturnFrames = 20;
constexpr int kGlyphEntries = 11;  // the digits 0-9 and the separator
constexpr int kSeparator = 10;

// Auto play is the one toggle, since _Buttons acts on its uncheck as well; the other buttons act
// only when checked.
const std::vector<SCENE_BUTTON_KEY> kViewerButtonKeys = {
    {"#button_auto", CExecuteCgViewInnerScene::PLACE_AUTO, kKindPulseToggles},
    {"#button_nextsub", CExecuteCgViewInnerScene::PLACE_NEXT_VARIANT, kKindPulseUnchecks},
    {"#button_nextcg", CExecuteCgViewInnerScene::PLACE_NEXT_CG, kKindPulseUnchecks},
    {"#button_win", CExecuteCgViewInnerScene::PLACE_WINDOW, kKindPulseUnchecks},
    {"#button_exit", CExecuteCgViewInnerScene::PLACE_EXIT, kKindPulseUnchecks},
};

bool InHitRect(GameBase::IButton& button, POINT cursor) {
  // The right and bottom edges are excluded, so two adjoining buttons never both contain the
  // cursor.
  const RECT hit = button.GetHitRect();
  return cursor.x >= hit.left && cursor.x < hit.right && cursor.y >= hit.top && cursor.y < hit.bottom;
}

}  // namespace

CExecuteCgViewInnerScene::CExecuteCgViewInnerScene() = default;
CExecuteCgViewInnerScene::~CExecuteCgViewInnerScene() = default;

// --- the walk through the CG list ---

bool CExecuteCgViewInnerScene::_IsVariantUnlocked(const CG_VIEW_DATA& record, int variant) {
  if (variant < 0 || variant >= int(record.variants.size())) return false;
  const std::vector<int32_t>& flags = GetOwner()->GetConfigData().CgViewFlag;
  // Flags are looked up by the variant's id, not by its place in the list. An id outside the flag
  // list counts as locked.
  const int id = record.variants[size_t(variant)].id;
  return id >= 0 && id < int(flags.size()) && flags[size_t(id)] != 0;
}

// One unlocked variant is enough. The index is relative to m_Category, so the answer changes when
// the category does.
bool CExecuteCgViewInnerScene::_IsCgUnlocked(int index) {
  const CG_VIEW_DATA* record = GetOwner()->GetConfigData().GetCgViewRecord(m_Category, index);
  if (!record) return false;
  for (int variant = 0; variant < int(record->variants.size()); ++variant)
    if (_IsVariantUnlocked(*record, variant)) return true;
  return false;
}

// Takes the category as a parameter, so that _SetCategory can examine later ones without moving
// m_Category.
bool CExecuteCgViewInnerScene::_IsCategoryUnlocked(int category) {
  const GameLibrary::CConfigData& config = GetOwner()->GetConfigData();
  for (int index = 0; index < config.GetCgViewCount(category); ++index) {
    const CG_VIEW_DATA* record = config.GetCgViewRecord(category, index);
    for (int variant = 0; record && variant < int(record->variants.size()); ++variant)
      if (_IsVariantUnlocked(*record, variant)) return true;
  }
  return false;
}

// The search ends at the last category: with no unlocked CG from the given category on, the
// current category stays.
void CExecuteCgViewInnerScene::_SetCategory(int category) {
  const int count = GetOwner()->GetConfigData().GetCgViewPageCount();
  if (count <= 0) return;
  // _SetCg asks for the current category plus one. From the last category that clamps back to the
  // last, so m_Category stays as it is, which _SetCg reads as "none follows".
  category = std::clamp(category, 0, count - 1);
  for (; category < count; ++category) {
    if (_IsCategoryUnlocked(category)) {
      m_Category = category;
      return;
    }
  }
}

// Past the end of a category the search goes on in the next category that holds an unlocked CG;
// when none follows, it starts again at the current category's first CG. A second such turn
// finds nothing at all: no CG is shown.
void CExecuteCgViewInnerScene::_SetCg(int index) {
  if (index < 0) index = 0;
  bool turned = false;
  for (;;) {
    const int count = GetOwner()->GetConfigData().GetCgViewCount(m_Category);
    for (; index < count; ++index) {
      if (_IsCgUnlocked(index)) {
        m_Index = index;
        m_HasCg = true;
        return;
      }
    }
    // Each pass either reaches another category or uses up the single turn, which is what ends the
    // loop. For example, past the last CG of the last category the category stays, the turn is
    // taken, and the search restarts at that category's index 0, not at category 0.
    const int before = m_Category;
    _SetCategory(m_Category + 1);
    if (m_Category == before) {
      if (turned) {
        m_HasCg = false;
        return;
      }
      turned = true;
    }
    index = 0;
  }
}

// Searches forward only and changes nothing when it fails. The count includes locked variants:
// with four variants and the second locked, asking for variant 1 settles on 2, and the counter
// shows 3 of 4.
bool CExecuteCgViewInnerScene::_SettleVariant(int variant) {
  const CG_VIEW_DATA* record = GetOwner()->GetConfigData().GetCgViewRecord(m_Category, m_Index);
  if (!record || variant < 0) return false;
  for (int v = variant; v < int(record->variants.size()); ++v) {
    if (_IsVariantUnlocked(*record, v)) {
      m_Variant = v;
      m_VariantCount = int(record->variants.size());
      return true;
    }
  }
  return false;
}

// Used by auto play to walk on: when no unlocked variant is left in this CG, it moves to the next
// CG.
void CExecuteCgViewInnerScene::_SetVariant(int variant) {
  if (_SettleVariant(variant)) return;
  // The CG found next holds an unlocked variant, so its first one settles.
  _SetCg(m_Index + 1);
  if (m_HasCg) _SettleVariant(0);
}

// Used by the next-variant button, which stays within the CG: after the last unlocked variant it
// starts again at the first. Compare _SetVariant, which would go on to another CG.
void CExecuteCgViewInnerScene::_NextVariant(int variant) {
  if (!_SettleVariant(variant)) _SetVariant(0);
}

// A picture that does not load stays empty: the old one never shows for a new variant.
void CExecuteCgViewInnerScene::_LoadCgImages() {
  m_Picture.Release();
  m_Overlay.Release();
  const CG_VIEW_DATA* record = GetOwner()->GetConfigData().GetCgViewRecord(m_Category, m_Index);
  // Both pictures are already released here, so returning early leaves an empty screen behind the
  // plate.
  if (!m_HasCg || !record || m_Variant < 0 || m_Variant >= int(record->variants.size())) return;
  const GameLibrary::CG_VIEW_VARIANT& variant = record->variants[size_t(m_Variant)];
  m_Picture.CreateFromFile(variant.image, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  // The alias names a second picture, which Draw lays over the first; an empty one means the
  // variant has none.
  if (!variant.alias.empty()) m_Overlay.CreateFromFile(variant.alias, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

// --- the layout file ---

bool CExecuteCgViewInnerScene::_ReadOwnRecord(const std::string& key, CLayoutRecordReader& reader) {
  // The result says whether the key belongs to this scene, not whether its contents loaded: a
  // plate that fails to load still returns true.
  if (key == "#plate") {
    SCRIPT_LAYOUT_PICTURE picture;
    reader.ReadPicture(picture);
    // A second plate replaces the first.
    m_pPlate.reset();
    // Stored in m_pPlate only after a successful load, so a non-null m_pPlate stands for a plate
    // with an image.
    auto plate = std::make_unique<CGameScript_DivideSpriteTask>(&GetOwner()->GetTexturePool());
    if (!picture.file.empty() && plate->Load(picture.file, true, picture.columns, picture.rows)) {
      plate->SetPosition(picture.x, picture.y);
      plate->m_CellColumn = picture.column, plate->m_CellRow = picture.row;
      plate->m_Form.bright = 255;
      m_pPlate = std::move(plate);
    }
    return true;
  }
  if (key == "#number") {
    _ReadNumber(reader);
    return true;
  }
  return false;
}

void CExecuteCgViewInnerScene::_ReadNumber(CLayoutRecordReader& reader) {
  const int read = ReadGlyphEntries(reader, *m_pNumber, kGlyphEntries);
  m_pNumber->Load();
  // The glyph positions follow the eleven glyph lines. A shorter record has already ended, so
  // there are none to read.
  if (read < kGlyphEntries) return;
  for (POINT& position : m_GlyphPositions) {
    int x = 0, y = 0;
    reader.ReadPair(x, y);
    position = POINT{x, y};
  }
}

// --- the task ---

void CExecuteCgViewInnerScene::Initialize() {
  CGameFrameWithScript* frame = GetOwner();
  frame->GetConfigData().AddNotifyUpdateConfig(this);
  // Must exist before the layout is read: a #number record fills it from within Read.
  m_pNumber = std::make_unique<CConfigNumber>(&frame->GetTexturePool());
  m_pLayout = std::make_unique<CSceneLayout>(&frame->GetTexturePool(), kButtonPlaces);
  const bool read = m_pLayout->Read(kCgViewInnerLayoutFile, 0, kViewerButtonKeys, [this](const std::string& key, CLayoutRecordReader& r) {
    return _ReadOwnRecord(key, r);
  });
  if (!read) return;
  if (m_pPlate) {
    // Over kPlateSteps the plate keeps its x, moves by kPlateDrop in y and fades from opaque to
    // invisible.
    m_PlateX.Set(0, 0, kPlateSteps);
    m_PlateY.Set(0, kPlateDrop, kPlateSteps);
    m_PlateAlpha.Set(255, 0, kPlateSteps);
  }
  const CgViewSelection& selection = GetCgViewSelection();
  _SetCategory(selection.category);
  _SetCg(selection.index);
  // The variant in the selection is not taken up: the viewer opens on the first unlocked one.
  _SetVariant(0);
  _LoadCgImages();
}

void CExecuteCgViewInnerScene::_Close() {
  // Hands the position back before the scene change is requested, with the flag that tells the
  // gallery the viewer has closed.
  GetCgViewSelection() = CgViewSelection{m_Category, m_Index, m_Variant, true};
  GetOwner()->_ReturnScene(G3D::Trans_Fade, kReturnFrames);
}

void CExecuteCgViewInnerScene::Update() {
  CGameFrameWithScript* frame = GetOwner();
  // While the scene control is busy, the plate, the buttons and the auto-play count all stand
  // still.
  if (frame->GetSceneControl().IsBusy()) return;
  m_pLayout->Update();  // the captions: the buttons are updated with their cursor below
  Base::Input::CVirtualKey* keys = frame->GetVirtualKey();
  const POINT cursor = frame->GetMouse() ? frame->GetMouse()->GetPos() : POINT{kOffScreen, kOffScreen};
  // Touching the bottom pixel row brings the plate back, for example y = 599 on a screen 600 high.
  // The buttons cannot do it, as they are blocked while the plate is away.
  if (cursor.y >= frame->GetConfigData().m_ScreenHeight - 1) m_PlateMotion = PLATE_BACK;
  // Step 0 is fully in place and kPlateSteps fully away. A change of direction midway continues
  // from the current step, so the plate does not jump.
  if (m_PlateMotion == PLATE_AWAY) m_PlateStep = std::min(m_PlateStep + 1, kPlateSteps);
  if (m_PlateMotion == PLATE_BACK) m_PlateStep = std::max(m_PlateStep - 1, 0);
  // Handled before the buttons, so a frame that closes the viewer cannot also press one of them.
  if (keys && keys->IsPush(kGameKeyNo)) {
    frame->PlaySystemSound2();
    _Close();
    return;
  }
  _Buttons(cursor, keys && keys->IsPush(kGameKeyOk));
  if (!m_AutoPlay) return;
  // The picture changes on the frame after the limit: with a limit of 3, counts 1 to 3 wait and
  // the fourth frame advances.
  if (++m_AutoFrames <= kAutoFrames) return;
  m_AutoFrames = 0;
  _SetVariant(m_Variant + 1);
  _LoadCgImages();
}

// One button takes the cursor a frame, and none while the plate is not fully in place.
void CExecuteCgViewInnerScene::_Buttons(POINT cursor, bool pushed) {
  bool taken = false;
  // Lower places come first, so where two buttons overlap the lower place gets the cursor.
  for (int place = 0; place < kButtonPlaces; ++place) {
    CGameScript_ButtonSpriteTask* task = m_pLayout->Button(place);
    GameBase::IButton* button = task ? task->GetButton() : nullptr;
    if (!button) continue;
    const bool blocked = taken || m_PlateStep != 0;
    if (!task->m_Intersect)
      button->UpdateCursor(kOffScreen, kOffScreen, false);
    else if (blocked)
      button->UpdateCursor(kBlocked, kBlocked, false);
    else
      button->UpdateCursor(cursor.x, cursor.y, pushed);
    // Marked only after this button has had its own cursor update; the mark blocks the buttons
    // that follow.
    if (m_PlateStep == 0 && InHitRect(*button, cursor)) taken = true;
    task->Update();
    if (button->IsEnter()) {
      GetOwner()->PlaySystemSound0();
      m_pLayout->EnterCaption(place);
    }
    if (button->IsOnCheck()) _OnCheck(place);
    if (place == PLACE_AUTO && button->IsOnUncheck()) {
      GetOwner()->PlaySystemSound2();
      m_AutoFrames = 0;
      m_AutoPlay = false;
    }
  }
  // Also reached in every frame with the plate out of place, since no button can take the cursor
  // then.
  if (!taken) m_pLayout->LeaveCaptions();
}

void CExecuteCgViewInnerScene::_OnCheck(int place) {
  CGameFrameWithScript* frame = GetOwner();
  switch (place) {
    case PLACE_AUTO:
      frame->PlaySystemSound1();
      // Restarts the wait, so the current picture gets its full time before auto play moves on.
      m_AutoFrames = 0;
      m_AutoPlay = true;
      break;
    case PLACE_NEXT_VARIANT:
      frame->PlaySystemSound1();
      _NextVariant(m_Variant + 1);
      _LoadCgImages();
      break;
    case PLACE_NEXT_CG:
      frame->PlaySystemSound1();
      // The CG must be settled first, because _SetVariant searches the record at m_Index. If this
      // is the only unlocked CG, the walk returns to it and shows its first unlocked variant.
      _SetCg(m_Index + 1);
      _SetVariant(0);
      _LoadCgImages();
      break;
    case PLACE_WINDOW:
      frame->PlaySystemSound1();
      // Only sets the direction; Update does the moving, and the buttons stay blocked from the
      // first step on.
      m_PlateMotion = PLATE_AWAY;
      break;
    case PLACE_EXIT:
      frame->PlaySystemSound1();
      _Close();
      break;
    default: break;
  }
}

void CExecuteCgViewInnerScene::Draw() {
  // All three tracks are set to the same step, which keeps position and fading together.
  m_PlateX.SetPosition(m_PlateStep);
  m_PlateY.SetPosition(m_PlateStep);
  m_PlateAlpha.SetPosition(m_PlateStep);
  const float offsetX = float(m_PlateX.GetValue()), offsetY = float(m_PlateY.GetValue());
  const int alpha = m_PlateAlpha.GetValue();
  D3DMATRIX plateMatrix;
  G3D::MatrixTranslation(&plateMatrix, offsetX, offsetY, 0.0f);
  // The CG pictures are drawn first and without the plate's matrix, so they stay still beneath the
  // moving plate.
  m_Picture.Draw(0.0f, 0.0f, 0xFFFFFFFF);
  m_Overlay.Draw(0.0f, 0.0f, 0xFFFFFFFF);
  if (m_pPlate) m_pPlate->DrawWithParent(alpha, plateMatrix);
  for (int place = 0; place < kButtonPlaces; ++place)
    if (CGameScript_ButtonSpriteTask* task = m_pLayout->Button(place)) task->DrawWithParent(alpha, plateMatrix);
  if (GetOwner()->GetConfigData().ConfigData[CONFIG_CAPTIONS] != 0) m_pLayout->DrawCaptions();
  // The digits are tinted white with the plate's alpha: 128 gives 0x80FFFFFF. Casting before the
  // shift keeps 255 << 24 out of signed overflow.
  if (m_HasCg) _DrawNumbers(DWORD(alpha) << 24 | 0xFFFFFF, offsetX, offsetY);
}

// Count's ones and tens, the separator, the variant number's ones and tens (tens also when 0).
void CExecuteCgViewInnerScene::_DrawNumbers(DWORD color, float offsetX, float offsetY) {
  // Shown counting from 1. The third of 12 variants gives the glyphs 2, 1, separator, 3, 0, in the
  // order of the layout's positions. Hundreds are dropped, so 105 shows as 05.
  const int number = m_Variant + 1;
  const int glyphs[kGlyphPositions] = {m_VariantCount % 10, m_VariantCount / 10 % 10, kSeparator, number % 10,
                                       number / 10 % 10};
  for (int k = 0; k < kGlyphPositions; ++k)
    m_pNumber->Draw(glyphs[k], float(m_GlyphPositions[k].x) + offsetX, float(m_GlyphPositions[k].y) + offsetY, color);
}

// The CG pictures need no step here: they are in the managed pool, which Direct3D restores itself
// after a device loss.
void CExecuteCgViewInnerScene::Restore() {
  if (m_pPlate) m_pPlate->Restore();
  m_pLayout->Restore();
}

void CExecuteCgViewInnerScene::Suspend() {
  if (m_pPlate) m_pPlate->Suspend();
  m_pLayout->Suspend();
}

void CExecuteCgViewInnerScene::Resume() {
  if (m_pPlate) m_pPlate->Resume();
  m_pLayout->Resume();
}

void CExecuteCgViewInnerScene::Finalize() {
  // Undoes the registration made in Initialize, so the configuration keeps no pointer to a
  // finished scene.
  GetOwner()->GetConfigData().RemoveNotifyUpdateConfig(this);
  m_pPlate.reset();
  // Destroying the glyph set returns its textures to the frame's pool, so this must happen while
  // that pool still exists.
  m_pNumber.reset();
  m_pLayout->Finalize();
}

}  // namespace VostGameSDK4th::GameFrameWithScript
