/*
 * Runs the message window, the button plate that slides or fades in under the cursor, and 60
 * buttons in three layers of 20. Window and plate each go through hidden, showing, shown and
 * hiding: the Start methods set counters, Update steps them, and the last step fixes the resting
 * state. UpdateInput starts the plate's motions and picks which button gets the cursor, and Update
 * then collects the hover results that drawing reads. Draw paints the window and inner buttons,
 * DrawWindow the plate with its own buttons. Picture loads wait in a queue until a show, hide,
 * input, glasses or draw call first needs them.
 */
#include "sdk/gamelibrary/talk/TalkMsgWinTask.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/motion/MotionTextureEx.h"
#include "sdk/gamebase/motion/MoveMotionTexture.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;
using GameBase::CMotionTextureBase;
using Base::Math::MatrixProduct;

namespace {

constexpr int kMotionFrames = 15;
using GameBase::kLinearFilter;
using GameBase::kPointFilter;
// kFirstUnder2 is also the end of the inner range in the loops below, so both bounds must move
// together with kLayerSize.
constexpr int kFirstInner = 20, kFirstUnder2 = 40;
constexpr int kOffCursor = -9999;
constexpr int kDisabledPlateSlide = 30;
constexpr int kInnerSlide = 300;
constexpr int kLeaveButton24 = 24;  // shown only with content bit 0
const char kIndicatorFile[] = "obj\\l002_002.bmp";

// Turns an image that did not load into null, so that buttons and cell grids are never built on an
// empty texture.
G3D::CTextureMulti::ITexture* Loaded(G3D::CTextureMulti& image) { return image.IsCreated() ? &image : nullptr; }

// The fade and zoom motions of the plate items of "#under2" and the hover images of "#under"
// and "#under2", by kind 1 to 5.
CMotionTextureBase* MakeFadeOrZoom(int kind) {
  switch (kind) {
    case 1: return new GameBase::CFadeMotionTexture;
    case 2: return new GameBase::CZoomFade10MotionTexture;
    case 3: return new GameBase::CZoomFade9MotionTexture;
    case 4: return new GameBase::CZoomFade12MotionTexture;
    case 5: return new GameBase::CZoomFade11MotionTexture;
    default: return new GameBase::CNullMotionTexture;
  }
}

CMotionTextureBase* MakeMoveFade(int kind) {
  switch (kind) {
    case 1: return new GameBase::CMoveFade1MotionTexture;
    case 2: return new GameBase::CMoveFade2MotionTexture;
    case 3: return new GameBase::CMoveFade3MotionTexture;
    case 4: return new GameBase::CMoveFade4MotionTexture;
    case 5: return new GameBase::CMoveFade5MotionTexture;
    default: return new GameBase::CNullMotionTexture;
  }
}

// Kinds outside 1-5 make the motion-less texture, as kind 0 does.
bool IsMotionKind(int kind) { return kind >= 1 && kind <= 5; }

CMotionTextureBase* MakePlateItemMotion(MsgButtonLayer layer, int kind, int cellCount) {
  if (!IsMotionKind(kind)) return new GameBase::CNullMotionTexture;
  // In this layer the kind only says whether the item moves; kinds 1 to 5 give the same cell
  // animation, as long as the first cell count.
  if (layer == kMsgLayerUnder) return new GameBase::CAnimeMotionTextureX(cellCount);
  if (layer == kMsgLayerInner) return MakeMoveFade(kind);
  return MakeFadeOrZoom(kind);
}

CMotionTextureBase* MakeHoverMotion(MsgButtonLayer layer, int kind) {
  if (!IsMotionKind(kind)) return new GameBase::CNullMotionTexture;
  if (layer == kMsgLayerInner) return new GameBase::CMotionTextureEx;
  return MakeFadeOrZoom(kind);
}

// White with the given alpha, so the texture keeps its own colours: 204 gives 0xCCFFFFFF. Without
// the clamp 256 would shift out of the DWORD and come out fully transparent.
DWORD WithAlpha(int alpha) { return DWORD(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFF; }

// Kinds 0 to 2 of the declaration file: check and stay, check and release, toggle. Settings of
// the button: they stay when the button is made again.
void ApplyButtonKind(GameBase::IButton& button, int kind) {
  // An unknown kind leaves the button's present check settings as they are.
  if (kind < 0 || kind > 2) return;
  button.SetAutoUncheck(kind == 1);
  button.SetEnableCheck(true);
  button.SetEnableUncheck(kind == 2);
}

}  // namespace

float CTalkMsgWinTask::s_Angle1 = 0.0f;
float CTalkMsgWinTask::s_Angle2 = 0.0f;

CTalkMsgWinTask::CTalkMsgWinTask(CTalkMessageManager* owner, CConfigData* config)
    : mediator<CTalkMessageManager>(owner), m_pConfig(config) {}

CTalkMsgWinTask::~CTalkMsgWinTask() {
  for (int i = 0; i < kButtonCount; ++i) {
    // The button was created with the mark texture and the motions with their pool textures, so
    // the users go first and the textures return to the pool after them.
    m_Buttons[i].Release();
    _ReleaseAnimated(m_Items[i]);
    _ReleaseAnimated(m_Hovers[i]);
    if (m_Marks[i]) m_Pool.ReleaseTexture(m_Marks[i]);
  }
}

// Coordinates are designed for a width of 1280: a 1024 wide screen gives 0.8 and an 800 wide one
// 0.625.
float CTalkMsgWinTask::_Scale() const { return float(m_pConfig->m_ScreenWidth) / 1280.0f; }

D3DMATRIX CTalkMsgWinTask::_Placed(float scale, int x, int y) const {
  // Scaling comes first, so x and y stay in screen pixels and are not scaled themselves.
  return MatrixProduct(Base::Math::Scaling(scale, scale), Base::Math::Translation(float(x), float(y)));
}

template <class Visit>
void CTalkMsgWinTask::_ForEachMotion(Visit visit) {
  // Visits the items first, then the hover images; slots without a motion are skipped, so visitors
  // need no null test.
  for (Animated* set : {m_Items, m_Hovers})
    for (int i = 0; i < kButtonCount; ++i)
      if (set[i].motion) visit(*set[i].motion);
}

// --- set-up ---

void CTalkMsgWinTask::_WithPictures(std::function<void()> load) {
  // A load may run long after the setter returned, so the lambdas must capture file names and
  // records by value. Queued loads run in call order, which lets a later image for the same slot
  // win.
  if (m_PicturesMade) load();
  else m_PendingLoads.push_back(std::move(load));
}

void CTalkMsgWinTask::_MakePictures() {
  if (m_PicturesMade) return;
  // Set before the loop: a load that itself calls _WithPictures then runs at once instead of
  // growing the vector while it is being walked.
  m_PicturesMade = true;
  for (const std::function<void()>& load : m_PendingLoads) load();
  m_PendingLoads.clear();
  m_PendingLoads.shrink_to_fit();
}

void CTalkMsgWinTask::SetWindowImage(const std::string& file, int x, int y) {
  m_WindowFile = file;
  SetPosition(x, y);
}

// Moving the window also loads its regular image again, which brings it back after
// LoadOtherWindowImage.
void CTalkMsgWinTask::SetPosition(int x, int y) { LoadOtherWindowImage(m_WindowFile, x, y); }

// Leaves m_WindowFile alone, so the other image lasts only until the next SetPosition or
// SetWindowImage. The position takes effect at once even when the load is queued.
void CTalkMsgWinTask::LoadOtherWindowImage(const std::string& file, int x, int y) {
  _WithPictures([this, file] { m_Window.texture.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true); });
  m_Window.x = x, m_Window.y = y;
}

void CTalkMsgWinTask::SetPlate(const std::string& file, int x, int y, int bottomX, int bottomY) {
  _WithPictures([this, file] { m_Plate.texture.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true); });
  m_Plate.x = x, m_Plate.y = y;
  // The bottom position is where the plate rests while hidden under show type 3; the other types
  // do not use it.
  m_PlateBottomX = bottomX, m_PlateBottomY = bottomY;
}

void CTalkMsgWinTask::SetSquare(const std::string& file, int x, int y) {
  m_SquareFile = file;
  _WithPictures([this, file] { m_Square.texture.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true); });
  m_Square.x = x, m_Square.y = y;
}

void CTalkMsgWinTask::SetGlassesFrames(const std::string& name0, const std::string& name1, const std::string& name2) {
  _WithPictures([this, names = std::vector<std::string>{name0, name1, name2}] {
    for (int i = 0; i < 3; ++i) m_Glasses[i].CreateFromFile(names[i], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true);
  });
}

void CTalkMsgWinTask::SetPhaseImage(const std::string& file, int x, int y) {
  m_PhaseFile = file;
  _WithPictures([this, file] { m_Phase.texture.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true); });
  m_Phase.x = x, m_Phase.y = y;
}

void CTalkMsgWinTask::_ReleaseAnimated(Animated& animated) {
  // The motion draws from the texture, so it is deleted before the texture goes back to the pool.
  // Both pointers become null, which makes a second call harmless.
  delete animated.motion;
  animated.motion = nullptr;
  if (animated.texture) m_Pool.ReleaseTexture(animated.texture);
  animated.texture = nullptr;
  animated.file.clear();
}

void CTalkMsgWinTask::_MakeAnimated(Animated& animated, CMotionTextureBase* motion, int x, int y,
                                    const int32_t cells[4]) {
  animated.motion = motion;
  // The four numbers of the record describe the cells to the motion; the caller must have set the
  // texture already.
  motion->SetDivideTexture(animated.texture, cells[0], cells[1], cells[2], cells[3]);
  motion->SetPosition(x, y);
}

void CTalkMsgWinTask::Create(int index, MsgButtonLayer layer, const MSG_BUTTON_DECL& record) {
  if (index < 0 || index >= kButtonCount) return;
  // The check settings are applied now and not in the queued part, so the button answers for its
  // kind before its pictures exist.
  ApplyButtonKind(m_Buttons[index], record.kind);
  _WithPictures([this, index, layer, record] { _CreateButton(index, layer, record); });
}

void CTalkMsgWinTask::_CreateButton(int index, MsgButtonLayer layer, const MSG_BUTTON_DECL& record) {
  GameBase::CButton3& button = m_Buttons[index];
  // The old button lets go of its mark before the mark is released. This order also allows a slot
  // to be created a second time.
  button.Release();
  if (m_Marks[index]) m_Pool.ReleaseTexture(m_Marks[index]);
  m_Marks[index] = m_Pool.GetTexture(record.markFile, true);
  if (layer != kMsgLayerUnder2) {
    G3D::CTextureMulti& image = m_LayerImage[layer];
    // The buttons of a layer share one image, loaded again only when a record names another file.
    // Twenty records with the same file load it once.
    if (m_LayerFile[layer] != record.buttonFile) {
      image.CreateFromFile(record.buttonFile, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
      m_LayerFile[layer] = record.buttonFile;
    }
    button.SetMode(1);
    button.SetScreenSize(m_pConfig->m_ScreenWidth, m_pConfig->m_ScreenHeight);
    if (Loaded(image))
      button.Create(&image, record.buttonCols, record.buttonRows, m_Marks[index], record.markCols, record.markRows,
                    record.markCol, record.markRow, false);
  }
  button.SetPosition(record.x, record.y);
  const int sizeIndex = m_pConfig->ConfigData[CONFIG_SIZE_CLASS];
  // The smaller size classes draw the button shrunk, so the hit area shrinks too: at class 1 a
  // button 100 wide at x 200 is hit from 200 to 280.
  if (sizeIndex == 1 || sizeIndex == 2) {
    const float k = sizeIndex == 1 ? 0.8f : 0.625f;
    int width = 0, height = 0;
    button.GetSize(&width, &height);
    button.SetHitRect(record.x, record.y, record.x + int(float(width) * k), record.y + int(float(height) * k));
  }

  _ReleaseAnimated(m_Items[index]);
  // Item and hover of an earlier creation go before the new ones are fetched, otherwise their
  // motions would leak and their pool textures would stay held.
  _ReleaseAnimated(m_Hovers[index]);
  Animated& item = m_Items[index];
  item.texture = m_Pool.GetTexture(record.itemFile, false);
  item.file = record.itemFile;
  // Without a texture no motion is made; a null motion is how the rest of the class knows that the
  // slot has nothing to draw.
  if (item.texture)
    _MakeAnimated(item, MakePlateItemMotion(layer, record.itemMotion, record.itemCells[0]),
                  record.itemX, record.itemY, record.itemCells);
  Animated& hover = m_Hovers[index];
  hover.texture = m_Pool.GetTexture(record.hoverFile, false);
  hover.file = record.hoverFile;
  if (hover.texture) {
    _MakeAnimated(hover, MakeHoverMotion(layer, record.hoverMotion), record.hoverX, record.hoverY,
                  record.hoverCells);
    if (layer == kMsgLayerInner) hover.motion->SetMotionParam(kInnerSlide, 0);
  }
  // Both start hidden at full alpha; _MotionsForButton brings them in later, by plate state for
  // the item and by cursor for the hover image.
  for (Animated* animated : {&item, &hover}) {
    if (!animated->motion) continue;
    animated->motion->SetAlpha(255);
    animated->motion->SetFrame(kMotionFrames);
    animated->motion->Hide();
  }
  // The indicator belongs to the window and not to a button, so the first button created loads it
  // for all.
  if (m_IndicatorLoaded) return;
  m_IndicatorImage.CreateFromFile(kIndicatorFile, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  m_Indicator = GameBase::CDivideTexture(Loaded(m_IndicatorImage), 5, 1);
  m_IndicatorLoaded = true;
}

// --- window and plate motions ---

void CTalkMsgWinTask::SetShown() {
  m_OffsetX = m_OffsetY = 0;
  m_Alpha = 255;
  m_State = kShown;
}

void CTalkMsgWinTask::SetHidden() {
  m_OffsetX = m_OffsetY = 0;
  m_Alpha = 0;
  m_State = kHidden;
  // The plate cannot outlast the window, so it returns to its own hidden state as well.
  ResetPlate();
}

void CTalkMsgWinTask::StartShow() {
  _MakePictures();
  // Starts from a known state: alpha 0, no offset, plate hidden. A show that interrupts a hide
  // therefore begins again from the start.
  SetHidden();
  const int height = int(m_Window.texture.GetSize().cy);
  switch (_ShowType()) {
    case 0: return SetShown();
    // Type 2 slides by the height of the window image and, through the fallthrough, also fades as
    // type 1 does.
    case 2: m_OffsetCounter.Set(height, 0, -kMotionFrames); [[fallthrough]];
    case 1: m_AlphaCounter.Set(m_Alpha, 255, kMotionFrames); break;
  }
  m_State = kShowing;
}

void CTalkMsgWinTask::StartHide() {
  _MakePictures();
  const int height = int(m_Window.texture.GetSize().cy);
  switch (_ShowType()) {
    // SetHidden resets the plate too, so the immediate case can return without reaching
    // StartPlateHide.
    case 0: return SetHidden();
    // Starts from the current offset and alpha, so hiding a half-shown window goes on from where
    // it stands instead of jumping to the shown place first.
    case 2: m_OffsetCounter.Set(m_OffsetY, height, kMotionFrames); [[fallthrough]];
    case 1: m_AlphaCounter.Set(m_Alpha, 0, kMotionFrames); break;
  }
  m_State = kHiding;
  StartPlateHide();
}

void CTalkMsgWinTask::_StepWindow() {
  if (m_State != kShowing && m_State != kHiding) return;
  bool ended = true;
  m_AlphaCounter.Increment();
  m_Alpha = m_AlphaCounter.GetValue();
  ended = m_AlphaCounter.IsEnd();
  // The offset counter is set only for type 2, so the other types neither read it nor wait for it.
  if (_ShowType() == 2) {
    m_OffsetCounter.Increment();
    m_OffsetY = m_OffsetCounter.GetValue();
    ended = ended && m_OffsetCounter.IsEnd();
  }
  // Both counters must have ended; then SetShown or SetHidden writes exact resting values and
  // stops further steps.
  if (!ended) return;
  if (m_State == kShowing) SetShown();
  else SetHidden();
}

int CTalkMsgWinTask::_PlateSlideHeight() {
  // With no plate picture in use there is no height to slide by, so the buttons alone move 30
  // pixels.
  return plateEnabled ? int(m_Plate.texture.GetSize().cy) : kDisabledPlateSlide;
}

void CTalkMsgWinTask::ResetPlate() {
  m_PlateOffsetX = m_PlateOffsetY = 0;
  m_PlateAlpha = 0;
  m_PlateState = kHidden;
  // Under type 3 the hidden plate is not invisible but rests opaque at its bottom position. With
  // the plate at y 500 and the bottom at 650 the resting offset is 150.
  if (_PlateShowType() != 3) return;
  m_PlateOffsetX = m_PlateBottomX - m_Plate.x;
  m_PlateOffsetY = m_PlateBottomY - m_Plate.y;
  m_PlateAlpha = 255;
}

void CTalkMsgWinTask::_PlateShown() {
  m_PlateOffsetX = m_PlateOffsetY = 0;
  m_PlateAlpha = 255;
  m_PlateState = kShown;
}

void CTalkMsgWinTask::StartPlateShow() {
  _MakePictures();
  // Puts offsets and alpha at their hidden values first, since the alpha counters below start from
  // m_PlateAlpha.
  ResetPlate();
  switch (_PlateShowType()) {
    case 0: return _PlateShown();
    case 1: m_PlateAlphaCounter.Set(m_PlateAlpha, 255, kMotionFrames); break;
    case 2:
      m_PlateYCounter.Set(_PlateSlideHeight(), 0, -kMotionFrames);
      m_PlateAlphaCounter.Set(m_PlateAlpha, 255, kMotionFrames);
      break;
    case 3:
      m_PlateXCounter.Set(m_PlateBottomX - m_Plate.x, 0, -kMotionFrames);
      m_PlateYCounter.Set(m_PlateBottomY - m_Plate.y, 0, -kMotionFrames);
      // The plate stays opaque while it moves; a counter from 255 to 255 lets _StepPlate treat
      // alpha the same way for all types.
      m_PlateAlphaCounter.Set(255, 255, kMotionFrames);
      break;
  }
  m_PlateState = kShowing;
}

void CTalkMsgWinTask::StartPlateHide() {
  _MakePictures();
  switch (_PlateShowType()) {
    case 0: return ResetPlate();
    case 1: m_PlateAlphaCounter.Set(m_PlateAlpha, 0, kMotionFrames); break;
    case 2:
      m_PlateYCounter.Set(m_PlateOffsetY, _PlateSlideHeight(), kMotionFrames);
      m_PlateAlphaCounter.Set(m_PlateAlpha, 0, kMotionFrames);
      break;
    case 3:
      // Runs from the current offset back to the resting offset, so a plate caught halfway does
      // not jump.
      m_PlateXCounter.Set(m_PlateOffsetX, m_PlateBottomX - m_Plate.x, -kMotionFrames);
      m_PlateYCounter.Set(m_PlateOffsetY, m_PlateBottomY - m_Plate.y, -kMotionFrames);
      m_PlateAlphaCounter.Set(255, 255, kMotionFrames);
      break;
  }
  m_PlateState = kHiding;
}

void CTalkMsgWinTask::_StepPlate() {
  if (m_PlateState != kShowing && m_PlateState != kHiding) return;
  const int type = _PlateShowType();
  m_PlateAlphaCounter.Increment();
  m_PlateAlpha = m_PlateAlphaCounter.GetValue();
  bool ended = m_PlateAlphaCounter.IsEnd();
  // Type 1 only fades, type 2 adds the vertical slide and type 3 both axes; a counter takes part
  // in the end test only when its type has set it.
  if (type >= 2) {
    m_PlateYCounter.Increment();
    m_PlateOffsetY = m_PlateYCounter.GetValue();
    ended = ended && m_PlateYCounter.IsEnd();
  }
  if (type == 3) {
    m_PlateXCounter.Increment();
    m_PlateOffsetX = m_PlateXCounter.GetValue();
    ended = ended && m_PlateXCounter.IsEnd();
  }
  if (!ended) return;
  // After a hide, ResetPlate also clears the type 2 slide or puts a type 3 plate exactly on its
  // resting place.
  if (m_PlateState == kShowing) _PlateShown();
  else ResetPlate();
}

// --- input ---

void CTalkMsgWinTask::_PlateAreaStep(int x, int y) {
  // The area that calls the plate in reaches from its top left corner to the bottom of the screen.
  // A type 3 plate takes its present offset into account, so the part still visible at rest can
  // call it.
  int left = m_Plate.x, top = m_Plate.y;
  if (_PlateShowType() == 3) left += m_PlateOffsetX, top += m_PlateOffsetY;
  const int right = plateEnabled ? m_Plate.x + int(float(m_Plate.texture.GetSize().cx) * _Scale())
                                 : m_pConfig->m_ScreenWidth;
  const int bottom = m_pConfig->m_ScreenHeight;
  const bool inside = x >= left && x < right && y >= top && y < bottom;
  // The plate reacts only under a fully shown window, and only from a resting state: a motion
  // under way finishes before the cursor can reverse it.
  if (m_State != kShown) return;
  if (m_PlateState == kHidden && inside) StartPlateShow();
  else if (m_PlateState == kShown && !inside) StartPlateHide();
}

bool CTalkMsgWinTask::_InPlateRect(int x, int y) {
  int right = m_pConfig->m_ScreenWidth, bottom = m_pConfig->m_ScreenHeight;
  if (plateEnabled) {
    const SIZE size = m_Plate.texture.GetSize();
    right = m_Plate.x + int(size.cx), bottom = m_Plate.y + int(size.cy);
  }
  // The right and bottom edges are outside, so a plate at x 100 that is 200 wide covers 100 to
  // 299.
  return x >= m_Plate.x && x < right && y >= m_Plate.y && y < bottom;
}

bool CTalkMsgWinTask::_IsButtonActive(int index, bool earlierUnder, bool inPlateRect) {
  // Buttons are asked in index order, so once one holds the cursor every later one is inactive;
  // this settles overlaps in favour of the lower index.
  if (m_State != kShown || earlierUnder) return false;
  const bool plateSteady = m_PlateState == kShown;
  // The two plate layers take turns: set 0 uses slots 0 to 19 and set 1 slots 40 to 59, and
  // neither reacts while the plate is still moving.
  if (index < kFirstInner) return plateSteady && m_PlateSet == 0;
  if (index >= kFirstUnder2) return plateSteady && m_PlateSet == 1;
  return !(plateSteady && !innerButtonsHidden && inPlateRect);
}

void CTalkMsgWinTask::_MotionsForButton(int index) {
  if (CMotionTextureBase* item = m_Items[index].motion) {
    // Tested on each input step while the plate comes in, so an item already visible and not
    // leaving must not be started again, or it would never get past its first frame.
    if (m_PlateState == kShowing && (!item->IsVisible() || item->IsOut())) item->StartIn();
    if (m_PlateState == kHidden || m_PlateState == kHiding) item->StartOut();
  }
  // Only the frame in which the cursor enters switches hover images; this button's image comes in
  // and those of the other buttons go out.
  if (!m_Buttons[index].IsEnter()) return;
  for (int i = 0; i < kButtonCount; ++i) {
    CMotionTextureBase* hover = m_Hovers[i].motion;
    if (!hover) continue;
    if (i == index && (!hover->IsVisible() || hover->IsOut())) hover->StartIn();
    if (i != index && hover->IsVisible() && !hover->IsOut()) hover->StartOut();
  }
}

// Tells whether the cursor is on any part of the interface. Hits are tested on created buttons
// even when they are disabled, so a dead button still counts as interface.
bool CTalkMsgWinTask::_CursorOnInterface(int x, int y, bool inPlateRect) {
  const bool plateSteady = m_PlateState == kShown, shown = m_State == kShown;
  auto hitIn = [&](int first) {
    for (int i = first; i < first + kLayerSize; ++i)
      if (m_Buttons[i].IsCreate() && m_Buttons[i].IsHit(x, y)) return true;
    return false;
  };
  for (GameBase::CButton3& button : m_Buttons)
    if (button.IsOver()) return true;
  if (plateSteady && inPlateRect) return true;
  // Only the layer of the current plate set is tested, since the other layer is not drawn even
  // though its buttons exist.
  if (shown && plateSteady && hitIn(m_PlateSet == 0 ? 0 : kFirstUnder2)) return true;
  return shown && hitIn(kFirstInner);
}

bool CTalkMsgWinTask::UpdateInput(int x, int y, bool decide) {
  _MakePictures();
  // The plate state is updated before the buttons are asked, because _IsButtonActive and
  // _MotionsForButton depend on it in this same call.
  _PlateAreaStep(x, y);
  const bool inPlateRect = _InPlateRect(x, y);
  bool under = false;
  for (int i = 0; i < kButtonCount; ++i) {
    GameBase::CButton3& button = m_Buttons[i];
    if (_IsButtonActive(i, under, inPlateRect)) {
      button.UpdateCursor(x, y, decide);
      // A button holds the cursor only if a click could change it: a checked button that can
      // neither release itself nor be unchecked lets later buttons have the cursor.
      if (button.IsHit(x, y) && !button.IsDisable() &&
          (button.IsAutoUncheck() || button.IsEnableUncheck() || !button.IsCheck()))
        under = true;
    } else {
      // Inactive buttons get a point far off the screen and no click, so they drop an earlier
      // hover instead of keeping it.
      button.UpdateCursor(kOffCursor, kOffCursor, false);
    }
    _MotionsForButton(i);
  }
  // No button holds the cursor, so no hover image has a reason to stay.
  if (!under)
    for (Animated& hover : m_Hovers)
      if (hover.motion) hover.motion->StartOut();
  return _CursorOnInterface(x, y, inPlateRect);
}

// --- update and draw ---

void CTalkMsgWinTask::Update() {
  _ForEachMotion([](CMotionTextureBase& motion) { motion.Update(); });
  _StepWindow();
  _StepPlate();
  // Runs before the loops below, which read the hover state of the buttons for this frame.
  for (GameBase::CButton3& button : m_Buttons) button.Update();
  m_AnyUnderHovered = false;
  for (int i = 0; i < kFirstInner; ++i) m_AnyUnderHovered = m_AnyUnderHovered || m_Buttons[i].IsOver();
  // If several inner buttons report an enter, the highest index is kept; -1 means none and turns
  // off the extra draw in Draw.
  m_EnteredInner = -1;
  for (int i = kFirstInner; i < kFirstUnder2; ++i)
    if (m_Buttons[i].IsEnter()) m_EnteredInner = i;
}

void CTalkMsgWinTask::_DrawImage(Image& image, float scale, int x, int y, DWORD color) {
  if (!image.texture.IsCreated()) return;
  const D3DMATRIX placed = _Placed(scale, x, y);
  image.texture.DrawTransform(&placed, 0.0f, 0.0f, color);
}

// The buttons pulse in their own colours, opaque; while the window or the plate under them
// shows or hides they fade with it instead of floating there without it.
void CTalkMsgWinTask::_DrawButton(int index, DWORD color, const D3DMATRIX& placed, int motionState) {
  // A resting window or plate passes kShown, so the button's fade follows only real motions.
  m_Buttons[index].SetFadeState(_IsMoving(motionState) ? motionState : kShown);
  m_Buttons[index].DrawTransform(color, placed);
}

void CTalkMsgWinTask::Draw() {
  _MakePictures();
  if (m_State == kHidden) return;
  const float s = _Scale();
  // The opacity setting is a percentage of the current fade: 80 with alpha 255 gives 204. The
  // inner buttons below use the fade alone and stay readable on a thin window.
  const DWORD color = WithAlpha(m_pConfig->ConfigData[CONFIG_WINDOW_OPACITY] * m_Alpha / 100);
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  _DrawImage(m_Window, s, m_Window.x + m_OffsetX, m_Window.y + m_OffsetY, color);
  _DrawImage(m_Phase, s, m_Phase.x + m_OffsetX, m_Phase.y + m_OffsetY, color);
  if (!innerButtonsHidden) {
    const D3DMATRIX placed = _Placed(s, m_OffsetX, m_OffsetY);
    const bool button24 = (m_pConfig->GlobalData[GLOBAL_CONTENT_FLAGS] & 1) != 0;
    auto drawInner = [&](int i) {
      if (i != kLeaveButton24 || button24) _DrawButton(i, WithAlpha(m_Alpha), placed, m_State);
    };
    // The entered button is left for last so that it is drawn over its neighbours.
    for (int i = kFirstInner; i < kFirstUnder2; ++i)
      if (i != m_EnteredInner) drawInner(i);
    if (m_EnteredInner >= 0) drawInner(m_EnteredInner);
  }
  GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkMsgWinTask::DrawWindow() {
  _MakePictures();
  const float s = _Scale();
  const int offsetX = m_OffsetX + m_PlateOffsetX, offsetY = m_OffsetY + m_PlateOffsetY;
  // The plate fades with the window as well as by itself: plate alpha 255 with window alpha 128
  // gives 128, and either at 0 hides it.
  const int p = m_PlateAlpha * m_Alpha / 255;
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  // Under type 3 the plate is drawn even in the hidden state, because it then rests at its bottom
  // position.
  if (m_PlateState != kHidden || _PlateShowType() == 3) {
    if (plateEnabled) _DrawImage(m_Plate, s, m_Plate.x + offsetX, m_Plate.y + offsetY, WithAlpha(p));
    const D3DMATRIX placed = _Placed(s, offsetX, offsetY);
    const int first = m_PlateSet == 0 ? 0 : kFirstUnder2;
    // A window in motion takes its plate along, so its state wins over that of the plate when both
    // move.
    const int motion = _IsMoving(m_State) ? m_State : m_PlateState;
    for (int i = first; i < first + kLayerSize; ++i) _DrawButton(i, WithAlpha(p), placed, motion);
  }
  const int q = m_pConfig->ConfigData[CONFIG_ASPECT_CLASS] == 1 ? 240 : 0;
  // The place is given in design pixels and scaled: at width 1280 it is 40, 615, and at 1024 it is
  // 32, 492. Aspect class 1 adds 240 before scaling, which makes 855 at full size.
  const D3DMATRIX indicator = MatrixProduct(Base::Math::Scaling(s, s),
                                            Base::Math::Translation(40.0f * s, float(m_OffsetY + 615 + q) * s));
  if (m_pConfig->ConfigData[CONFIG_CAPTIONS] != 0 && m_State != kHidden) {
    // Item 0 stands at the indicator's place when captions are on; the items of the other buttons
    // are not drawn here but still time the hover images.
    if (CMotionTextureBase* item = m_Items[0].motion) {
      item->SetAlpha(p);
      item->DrawTransform(&indicator);
    }
    const D3DMATRIX scaled = Base::Math::Scaling(s, s);
    for (int i = 0; i < kButtonCount; ++i) {
      CMotionTextureBase* hover = m_Hovers[i].motion;
      if (!hover) continue;
      CMotionTextureBase* item = m_Items[i].motion;
      // A hover image of the first layer waits until its button's item has played its last cell,
      // and it needs the cursor on some button of that layer. The other layers draw theirs without
      // this wait.
      if (i < kFirstInner && !(item && item->IsPatternEnd() && m_AnyUnderHovered)) continue;
      hover->DrawTransform(&scaled);
    }
  } else {
    m_Indicator.DrawTransform(indicator, 0.0f, 0.0f, WithAlpha(p), 0, 0);
  }
  GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkMsgWinTask::DrawCapture() {
  _MakePictures();
  if (m_State == kHidden) return;
  const DWORD color = WithAlpha(m_pConfig->ConfigData[CONFIG_WINDOW_OPACITY] * m_Alpha / 100);
  const int sizeIndex = m_pConfig->ConfigData[CONFIG_SIZE_CLASS];
  // The scale follows the configured size class here and not the screen width that _Scale divides;
  // classes other than 1 and 2 draw at full size.
  const float k = sizeIndex == 1 ? 0.8f : sizeIndex == 2 ? 0.625f : 1.0f;
  const bool scaled = sizeIndex == 1 || sizeIndex == 2;
  if (scaled) GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  _DrawImage(m_Window, k, m_Window.x, m_Window.y, color);
  _DrawImage(m_Phase, k, m_Phase.x, m_Phase.y, color);
  const D3DMATRIX placed = _Placed(k, m_OffsetX, m_OffsetY);
  for (int i = kFirstInner; i < kFirstUnder2; ++i) _DrawButton(i, WithAlpha(m_Alpha), placed, m_State);
  if (scaled) GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
}

void CTalkMsgWinTask::DrawSquare() {
  _MakePictures();
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  _DrawImage(m_Square, _Scale(), m_Square.x, m_Square.y, 0xFFFFFFFF);
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
}

// --- glasses frames ---

void CTalkMsgWinTask::UpdateGlassesFrames() {
  _MakePictures();
  s_Angle1 += 1.0f;
  s_Angle2 += 3.0f;
  // At 1 and 3 degrees a call the frames turn once in 360 and 120 calls. The angles are static, so
  // they carry on across window objects.
  for (float* angle : {&s_Angle1, &s_Angle2})
    if (*angle >= 360.0f) *angle -= 360.0f;
  const float s = _Scale();
  const float ox = float(m_ScreenOffsetX), oy = float(m_ScreenOffsetY);
  // Margins of each frame from the screen offset, before halving the image (frame 0 is placed
  // by its corner).
  constexpr int kMarginX[3] = {110, 55, 115}, kMarginY[3] = {110, 55, 5};
  for (int i = 0; i < 3; ++i) {
    const SIZE size = m_Glasses[i].GetSize();
    // Frames 1 and 2 are placed by their centres: at scale 1, frame 1 with an image 200 wide and a
    // screen offset of 500 gets x = 500 - (100 + 55) = 345.
    const int halfW = i == 0 ? 0 : int(size.cx) / 2, halfH = i == 0 ? 0 : int(size.cy) / 2;
    m_FrameX[i] = int(ox - float(halfW + kMarginX[i]) * s);
    m_FrameY[i] = int(oy - float(halfH + kMarginY[i]) * s);
    D3DMATRIX matrix = Base::Math::Scaling(s, s);
    if (i > 0) {
      D3DMATRIX rotation;
      const float angle = (i == 1 ? s_Angle1 : s_Angle2) * 3.141592f / 180.0f;
      // The centre is passed in scaled pixels because the image is already scaled when the
      // rotation is applied; the translation must follow, or the frame would circle the screen
      // corner.
      G3D::MatrixRotationCenter(&rotation, 0.0f, 0.0f, angle, int(float(size.cx) * s), int(float(size.cy) * s));
      matrix = MatrixProduct(matrix, rotation);
    }
    m_FrameMatrix[i] = MatrixProduct(matrix, Base::Math::Translation(float(m_FrameX[i]), float(m_FrameY[i])));
  }
  m_FramesComputed = true;
}

void CTalkMsgWinTask::GetGlassesFramePosition(int frame, int* x, int* y) const {
  *x = m_FrameX[frame];
  *y = m_FrameY[frame];
}

void CTalkMsgWinTask::DrawGlassesFrame() {
  _MakePictures();
  // The matrices hold nothing usable until UpdateGlassesFrames has run once.
  if (!m_FramesComputed) return;
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  for (int i = 0; i < 3; ++i)
    if (m_Glasses[i].IsCreated()) m_Glasses[i].DrawTransform(&m_FrameMatrix[i], 0.0f, 0.0f, 0xFFFFFFFF);
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
}

// --- device ---

void CTalkMsgWinTask::Restore() {
  // Buttons are rebuilt before the motions are restored, and empty motion slots are passed over.
  for (GameBase::CButton3& button : m_Buttons) button.Recreate();
  _ForEachMotion([](CMotionTextureBase& motion) { motion.Restore(); });
}

void CTalkMsgWinTask::Suspend() {
  for (Image* image : {&m_Window, &m_Phase, &m_Plate}) image->texture.Unload();
  // The textures of marks, items and hover images live in the pool and are unloaded together;
  // Resume reloads images and pool first, then resumes the motions that draw from them.
  m_Pool.UnloadAll();
  _ForEachMotion([](CMotionTextureBase& motion) { motion.Suspend(); });
}

void CTalkMsgWinTask::Resume() {
  for (Image* image : {&m_Window, &m_Phase, &m_Plate}) image->texture.Reload();
  m_Pool.ReloadAll();
  _ForEachMotion([](CMotionTextureBase& motion) { motion.Resume(); });
}

}  // namespace VostGameSDK4th::GameLibrary
