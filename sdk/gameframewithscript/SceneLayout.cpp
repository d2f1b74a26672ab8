/*
 * Builds a scene's pictures, buttons and hover captions from a layout file, then switches and
 * draws them. Read walks the file key by key and hands each record to a shared reader, a button
 * place or the scene's own handler. Two index rules tie pages together: a page picture sits at
 * category * 10 + page, and places 10-19 and 20-29 hold the category and page buttons. Pictures
 * and buttons are hidden by brightness 0, captions by their motions. Textures come from the pool
 * passed in, which has to outlive the layout.
 */
#include "sdk/gameframewithscript/SceneLayout.h"

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"

namespace VostGameSDK4th::GameFrameWithScript {
namespace {

constexpr int kNoButton = -1;

// The loops give category keys places 10-19 and page keys 20-29: "#button_sub_page03" has i = 2
// and gets place 22. SelectCategory and SelectPage rely on these offsets.
std::vector<SCENE_BUTTON_KEY> MakeSceneButtonKeys() {
  std::vector<SCENE_BUTTON_KEY> keys = {
      {"#button_gotosave", 0, kKindPulseStaysChecked},     {"#button_gotoload", 1, kKindPulseStaysChecked},
      {"#button_gotocgview", 2, kKindPulseStaysChecked},   {"#button_gotoplayview", 3, kKindPulseStaysChecked},
      {"#button_gotosoundview", 4, kKindPulseStaysChecked}, {"#button_gotoconfig", 5, kKindPulseStaysChecked},
      {"#button_gototitle", 6, kKindPulseStaysChecked},    {"#button_gotoexit", 7, kKindPulseStaysChecked},
      {"#button_return", 8, kKindPulseUnchecks},           {"#button_init", 9, kNoButton},
  };
  static const char* const kCategoryKeys[10] = {
      "#button_category_page01", "#button_category_page02", "#button_category_page03", "#button_category_page04",
      "#button_category_page05", "#button_category_page06", "#button_category_page07", "#button_category_page08",
      "#button_category_page09", "#button_category_page10"};
  static const char* const kPageKeys[10] = {"#button_sub_page01", "#button_sub_page02", "#button_sub_page03",
                                            "#button_sub_page04", "#button_sub_page05", "#button_sub_page06",
                                            "#button_sub_page07", "#button_sub_page08", "#button_sub_page09",
                                            "#button_sub_page10"};
  for (int i = 0; i < 10; ++i) keys.push_back({kCategoryKeys[i], 10 + i, kKindPulseStaysChecked});
  for (int i = 0; i < 10; ++i) keys.push_back({kPageKeys[i], 20 + i, kKindStaysChecked});
  return keys;
}

template <class Motion>
std::unique_ptr<GameBase::CMotionTextureBase> Make() {
  return std::make_unique<Motion>();
}

}  // namespace

const std::vector<SCENE_BUTTON_KEY> kSceneButtonKeys = MakeSceneButtonKeys();

std::unique_ptr<GameBase::CMotionTextureBase> CreateCaptionMotion(int kind, ITexture* picture, int x, int y) {
  using Maker = std::unique_ptr<GameBase::CMotionTextureBase> (*)();
  // The kind number from the file is the index here, so the order of rows matters. The numbers in
  // the class names do not follow it: kind 2 makes CZoomFade10MotionTexture, kind 3
  // CZoomFade9MotionTexture.
  static constexpr Maker kMakers[] = {
      Make<GameBase::CNullMotionTexture>,        Make<GameBase::CFadeMotionTexture>,
      Make<GameBase::CZoomFade10MotionTexture>,  Make<GameBase::CZoomFade9MotionTexture>,
      Make<GameBase::CZoomFade12MotionTexture>,  Make<GameBase::CZoomFade11MotionTexture>,
  };
  if (kind < 0 || kind >= int(std::size(kMakers))) return nullptr;
  auto motion = kMakers[kind]();
  motion->SetTexture(picture);
  motion->SetPosition(x, y);
  motion->SetAlpha(255);
  motion->SetFrame(CSceneLayout::kCaptionFrames);
  // Starting hidden lets the first SwitchCaptions that picks this caption start it in.
  motion->Hide();
  return motion;
}

CSceneLayout::CSceneLayout(CTexturePool* pool, int captionPlaces) : m_Pool(pool), m_Captions(captionPlaces) {}

CSceneLayout::~CSceneLayout() { Finalize(); }

bool CSceneLayout::Read(const std::string& path, unsigned records, const std::vector<SCENE_BUTTON_KEY>& buttonKeys,
                        const RecordHandler& own) {
  CLayoutRecordReader reader;
  if (!reader.Load(path)) return false;
  using Reader = void (CSceneLayout::*)(CLayoutRecordReader&);
  struct SHARED_RECORD {
    const char* key;
    unsigned flag;
    Reader read;
  };
  static constexpr SHARED_RECORD kShared[] = {
      {"#object", RECORD_OBJECT, &CSceneLayout::_ReadObject},
      {"#page_frame_num", RECORD_PAGE_FRAME_NUM, nullptr},
      {"#frame", RECORD_FRAME, &CSceneLayout::_ReadFrame},
      {"#page_show_object", RECORD_PAGE_SHOW_OBJECT, &CSceneLayout::_ReadPageShowObject},
  };
  std::string key;
  while (reader.NextKey(&key)) {
    reader.BeginRecord();
    bool matched = false;
    for (const SHARED_RECORD& shared : kShared) {
      // A shared key the scene did not ask for stays unmatched, so the button keys and the scene's
      // own handler can still claim it.
      if (!(records & shared.flag) || key != shared.key) continue;
      if (shared.read) {
        (this->*shared.read)(reader);
      } else {
        reader.ReadPair(m_GridColumns, m_GridRows);
      }
      matched = true;
    }
    for (const SCENE_BUTTON_KEY& button : buttonKeys) {
      // The first match takes the record, so a key listed twice is built once.
      if (matched || key != button.key) continue;
      SCENE_BUTTON_RECORD record;
      ReadButtonRecord(reader, record);
      if (button.kind != kNoButton) BuildButton(button.place, button.kind, record);
      matched = true;
    }
    if (!matched && own) matched = own(key, reader);
    // A line that is no key of the scene is passed over alone.
    if (matched) reader.EndRecord();
  }
  return true;
}

void CSceneLayout::ReadButtonRecord(CLayoutRecordReader& reader, SCENE_BUTTON_RECORD& record) {
  reader.ReadButton(record.button);
  ReadCaptionRecord(reader, record.caption);
}

void CSceneLayout::ReadCaptionRecord(CLayoutRecordReader& reader, SCENE_CAPTION_RECORD& caption) {
  // The reads follow the order of the lines in the file. The two unused pairs are read too, as the
  // kind comes after them.
  reader.ReadFile(caption.file);
  reader.ReadPair(caption.x, caption.y);
  reader.ReadPair(caption.unused[0], caption.unused[1]);
  reader.ReadPair(caption.unused[2], caption.unused[3]);
  reader.ReadInt(caption.kind);
}

void CSceneLayout::_ReadObject(CLayoutRecordReader& reader) {
  SCRIPT_LAYOUT_PICTURE picture;
  reader.ReadPicture(picture);
  if (picture.file.empty()) return;
  // A picture that fails to load is left out, so m_Objects holds no null and its loops need no
  // test.
  if (auto task = _LoadPicture(picture, 255)) m_Objects.push_back(std::move(task));
}

std::unique_ptr<CGameScript_DivideSpriteTask> CSceneLayout::_LoadPicture(const SCRIPT_LAYOUT_PICTURE& picture,
                                                                         int bright) {
  auto task = std::make_unique<CGameScript_DivideSpriteTask>(m_Pool);
  if (!task->Load(picture.file, true, picture.columns, picture.rows)) return nullptr;
  task->SetPosition(picture.x, picture.y);
  task->m_CellColumn = picture.column, task->m_CellRow = picture.row;
  task->m_Form.bright = bright;
  return task;
}

void CSceneLayout::ReadFrameRecord(CLayoutRecordReader& reader, SCENE_FRAME& frame) {
  // Both file names come before either button's sheet size and cells, which is why the loop over
  // the parts starts only after them.
  reader.ReadFile(frame.back.file);
  reader.ReadFile(frame.front.file);
  for (SCRIPT_LAYOUT_BUTTON* part : {&frame.back, &frame.front}) {
    reader.ReadPair(part->columns, part->rows);
    for (auto& cell : part->cells.cell) reader.ReadPair(cell[0], cell[1]);
  }
  for (int part = 0; part < 4; ++part) {
    reader.ReadPair(frame.origin[part][0], frame.origin[part][1]);
    reader.ReadPair(frame.step[part][0], frame.step[part][1]);
  }
  reader.ReadInt(frame.captionKind);
}

void CSceneLayout::_ReadPageShowObject(CLayoutRecordReader& reader) {
  int category = 0, page = 0;
  reader.ReadPair(category, page);
  SCRIPT_LAYOUT_PICTURE picture;
  reader.ReadFile(picture.file);
  reader.ReadPair(picture.x, picture.y);
  reader.ReadPair(picture.columns, picture.rows);
  reader.ReadPair(picture.column, picture.row);
  // Room for ten categories of ten pages only: other records are ignored.
  if (!_InRange(category, 10) || !_InRange(page, 10)) return;
  // The earlier picture of the page goes first; the new one starts hidden.
  std::unique_ptr<CGameScript_DivideSpriteTask>& slot = m_PagePictures[category * 10 + page];
  slot.reset();
  // Category 3, page 4 lands in slot 34, where ShowPage looks for it. A failed load leaves the
  // slot empty, and the page then has no picture.
  slot = _LoadPicture(picture, 0);
}

bool CSceneLayout::BuildButton(int place, int kind, const SCENE_BUTTON_RECORD& record) {
  if (!_InRange(place, kPlaces)) return false;
  const SCRIPT_LAYOUT_BUTTON& layout = record.button;
  // A second record for a place replaces its button.
  auto task = std::make_unique<CGameScript_ButtonSpriteTask>(m_Pool);
  const bool loaded = task->Load(kind, layout.file, true, layout.columns < 1 ? 1 : layout.columns,
                                 layout.rows < 1 ? 1 : layout.rows, layout.cells);
  if (loaded) {
    task->SetPosition(layout.x, layout.y);
    task->m_Form.bright = 255;
    m_Buttons[place] = std::move(task);
  } else {
    // A failed image also removes the button an earlier record put here, while the caption below
    // is built either way.
    m_Buttons[place].reset();
  }
  BuildCaption(place, record.caption);
  return loaded;
}

void CSceneLayout::BuildCaption(int place, const SCENE_CAPTION_RECORD& record) {
  if (!_InRange(place, int(m_Captions.size()))) return;
  SCENE_CAPTION& caption = m_Captions[place];
  // Resets share to -1, so a share of 0 or more after the loop can only come from a match found
  // there.
  _ReleaseCaption(caption);
  for (int i = 0; i < int(m_Captions.size()); ++i) {
    const SCENE_CAPTION& other = m_Captions[i];
    // Only a place with a motion of its own is taken, so share names an owner and not another
    // sharer. The loop looks at places after this one too, and the last match wins.
    if (i == place || other.file != record.file || !other.motion) continue;
    int otherX = 0, otherY = 0;
    other.motion->GetPosition(&otherX, &otherY);
    if (otherX == record.x && otherY == record.y) caption.share = i;
  }
  if (caption.share >= 0 || record.file.empty()) return;
  caption.texture = m_Pool->GetTexture(record.file, false);
  caption.file = record.file;
  // For a kind outside 0-5 no motion is made and the place shows no caption; the texture is still
  // held until _ReleaseCaption.
  if (caption.texture) caption.motion = CreateCaptionMotion(record.kind, caption.texture, record.x, record.y);
}

void CSceneLayout::_ReleaseCaption(SCENE_CAPTION& caption) {
  // The motion was given the texture pointer, so it goes before the texture is handed back.
  // Clearing the pointer afterwards keeps a second call, such as Finalize followed by the
  // destructor, from releasing it twice.
  caption.motion.reset();
  if (caption.texture) m_Pool->ReleaseTexture(caption.texture);
  caption.texture = nullptr;
  caption.file.clear();
  caption.share = -1;
}

bool CSceneLayout::CheckGrid(const std::string& path) {
  // Multiplied in 64 bits, as two large counts from a file could overflow an int. 25 x 20 gives
  // 500 and passes, 167 x 3 gives 501 and fails; testing each side for 1 or more keeps -5 x -5
  // from passing as 25.
  const long long places = (long long)m_GridColumns * m_GridRows;
  if (m_GridColumns >= 1 && m_GridRows >= 1 && places <= kMaxGridPlaces) return true;
  DebugLog("%s: page grid %d x %d unusable (1 to %d places)", VostReadablePath(path).c_str(), m_GridColumns, m_GridRows,
           kMaxGridPlaces);
  return false;
}

void CSceneLayout::ShowPage(int category, int page) {
  // A page outside the ten of a category has no picture (the next category's would stand there).
  const int shown = _InRange(category, 10) && _InRange(page, 10) ? category * 10 + page : -1;
  // With shown at -1 no index matches and every picture goes dark.
  for (int i = 0; i < kPages; ++i)
    if (m_PagePictures[i]) m_PagePictures[i]->m_Form.bright = i == shown ? 255 : 0;
}

// Leaves the shown page buttons unchecked and the page picture as it was, so SelectPage has to
// follow. With pageCount 3, places 20-22 are shown and 23-29 disabled and hidden.
void CSceneLayout::SelectCategory(int category, int pageCount) {
  for (int i = 0; i < 10; ++i) {
    if (GameBase::IButton* button = m_Buttons[10 + i] ? m_Buttons[10 + i]->GetButton() : nullptr) {
      if (i == category) {
        button->Check();
      } else {
        button->Uncheck();
      }
    }
    CGameScript_ButtonSpriteTask* page = m_Buttons[20 + i].get();
    if (!page || !page->GetButton()) continue;
    if (i < pageCount) {
      page->GetButton()->Uncheck();
      page->m_Form.bright = 255;
    } else {
      page->GetButton()->Disable();
      page->m_Form.bright = 0;
    }
  }
}

// Expects page to be below the pageCount last given to SelectCategory: the matching button is
// checked without a look at whether it is disabled, while other disabled ones are left alone.
void CSceneLayout::SelectPage(int category, int page) {
  for (int i = 0; i < 10; ++i) {
    GameBase::IButton* button = m_Buttons[20 + i] ? m_Buttons[20 + i]->GetButton() : nullptr;
    if (!button) continue;
    if (i == page) {
      button->Check();
    } else if (!button->IsDisable()) {
      button->Uncheck();
    }
  }
  ShowPage(category, page);
}

// If place 5 shares the caption of place 2, both return 2. An owner without a motion gives -1.
int CSceneLayout::CaptionFor(int place) const {
  if (!_InRange(place, int(m_Captions.size()))) return -1;
  const int owner = m_Captions[place].share >= 0 ? m_Captions[place].share : place;
  return m_Captions[owner].motion ? owner : -1;
}

// The tests on visible and out let this be called again with the same place without restarting a
// motion. When the cursor moves between two places that share a caption, shown stays the same and
// the caption stays up.
void SwitchCaptions(std::span<SCENE_CAPTION> captions, int shown) {
  for (int i = 0; i < int(captions.size()); ++i) {
    GameBase::CMotionTextureBase* motion = captions[size_t(i)].motion.get();
    if (!motion) continue;
    if (i == shown) {
      if (!motion->IsVisible() || motion->IsOut()) motion->StartIn();
    } else if (motion->IsVisible() && !motion->IsOut()) {
      motion->StartOut();
    }
  }
}

void CSceneLayout::EnterCaption(int place) { SwitchCaptions(m_Captions, CaptionFor(place)); }

void CSceneLayout::LeaveCaptions() { SwitchCaptions(m_Captions, -1); }

// Works on four kinds of element at once; the actions passed in take them as GameBase::ITask.
// Empty slots are skipped, so an action gets a live task each time.
template <class Action>
void CSceneLayout::_ForEachTask(Action action) {
  for (auto& task : m_Objects) action(*task);
  for (auto& task : m_PagePictures)
    if (task) action(*task);
  for (auto& task : m_Buttons)
    if (task) action(*task);
  for (SCENE_CAPTION& caption : m_Captions)
    if (caption.motion) action(*caption.motion);
}

void CSceneLayout::Update() {
  for (auto& task : m_Objects) task->Update();
  for (auto& task : m_PagePictures)
    if (task) task->Update();
  for (SCENE_CAPTION& caption : m_Captions)
    if (caption.motion) caption.motion->Update();
}

void CSceneLayout::DrawObjects() {
  for (auto& task : m_Objects) task->Draw();
}

void CSceneLayout::DrawPagePictures() {
  for (auto& task : m_PagePictures)
    if (task) task->Draw();
}

void CSceneLayout::DrawButtons() {
  for (auto& task : m_Buttons)
    if (task) task->Draw();
}

void CSceneLayout::DrawCaptions() {
  for (SCENE_CAPTION& caption : m_Captions)
    if (caption.motion) caption.motion->Draw();
}

void CSceneLayout::Restore() {
  _ForEachTask([](GameBase::ITask& task) { task.Restore(); });
}

void CSceneLayout::Suspend() {
  _ForEachTask([](GameBase::ITask& task) { task.Suspend(); });
}

void CSceneLayout::Resume() {
  _ForEachTask([](GameBase::ITask& task) { task.Resume(); });
}

// The caption places themselves stay, so the layout can be filled again by another Read.
// m_GridColumns, m_GridRows and m_Frame keep their values.
void CSceneLayout::Finalize() {
  m_Objects.clear();
  for (auto& task : m_PagePictures) task.reset();
  for (auto& task : m_Buttons) task.reset();
  for (SCENE_CAPTION& caption : m_Captions) _ReleaseCaption(caption);
}

}  // namespace VostGameSDK4th::GameFrameWithScript
