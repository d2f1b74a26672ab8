/*
 * Runs the music room as a small state machine around one sound object. Button presses, read in
 * Update, go to the page functions, which rebuild the list buttons, or to the player functions,
 * which change m_Playing, m_Paused, m_Random and m_Repeat. Both meet in _SelectTrack, which keeps
 * page, checked button, play order position, title and sound in step with the chosen track. The
 * layout has to be read before a page is built, because the grid gives the page size. Leaving
 * fades the track out and undoes the muting done in Initialize.
 */
#include "sdk/gameframewithscript/ExecuteSoundViewScene.h"

#include "sdk/base/math/SaturatedInt.h"

#include <algorithm>
#include <utility>

namespace VostGameSDK4th::GameFrameWithScript {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

namespace {

// The shared places 0-29 and the player's 30-36.
std::vector<SCENE_BUTTON_KEY> MakeSoundViewButtonKeys() {
  using Scene = CExecuteSoundViewScene;
  std::vector<SCENE_BUTTON_KEY> keys = kSceneButtonKeys;
  keys.insert(keys.end(), {{"#button_play", Scene::PLACE_PLAY, kKindPulseStaysChecked},
                           {"#button_pause", Scene::PLACE_PAUSE, kKindPulseStaysChecked},
                           {"#button_stop", Scene::PLACE_STOP, kKindPulseStaysChecked},
                           {"#button_prev", Scene::PLACE_PREV, kKindPulseUnchecks},
                           {"#button_next", Scene::PLACE_NEXT, kKindPulseUnchecks},
                           {"#button_random", Scene::PLACE_RANDOM, kKindPulseToggles},
                           {"#button_repeat", Scene::PLACE_REPEAT, kKindPulseToggles}});
  return keys;
}

// The frame's sounds that the room silences while it is open.
template <class Action>
void ForEachTalkSound(CGameFrameWithScript& frame, Action action) {
  // Either manager may be absent, so the action runs for none, one or both.
  for (GameLibrary::CTalkManager* manager : {frame.GetTalkManager(), frame.GetPlayViewTalkManager()})
    if (manager) action(manager->GetSoundManager());
}

}  // namespace

CExecuteSoundViewScene::CExecuteSoundViewScene() = default;
CExecuteSoundViewScene::~CExecuteSoundViewScene() = default;

// Seeded from the clock at its first use; every music room draws from it.
Base::Math::CRandom& CExecuteSoundViewScene::_SharedRandom() {
  static Base::Math::CRandom random;
  return random;
}

// The sound list may be longer than the fixed-size play order, so the cap keeps track numbers
// valid as indices into it.
int CExecuteSoundViewScene::GetTrackCount() {
  return std::min(int(GetOwner()->GetConfigData().GetSoundViewTable().size()), kMaxTracks);
}

// Rounds up: 45 tracks at 20 per page give (45 + 19) / 20 = 3 pages. No tracks give 19 / 20 = 0,
// raised to 1 so that there is still a page to select.
int CExecuteSoundViewScene::GetPageCount() {
  if (m_PerPage == 0) return 1;
  return std::max(1, (GetTrackCount() + m_PerPage - 1) / m_PerPage);
}

// The range is tested first, so an out-of-range track counts as locked and its flag is not read.
bool CExecuteSoundViewScene::_IsUnlocked(int track) {
  return track >= 0 && track < GetTrackCount() && GetOwner()->GetConfigData().SoundViewFlag[size_t(track)] == 1;
}

void CExecuteSoundViewScene::Initialize() {
  _BeginLayout();
  static const std::vector<SCENE_BUTTON_KEY> kButtonKeys = MakeSoundViewButtonKeys();
  const bool read = _ReadLayout(kLayoutFile, CSceneLayout::RECORD_OBJECT | CSceneLayout::RECORD_PAGE_SHOW_OBJECT,
                                kButtonKeys, [this](const std::string& key, CLayoutRecordReader& reader) {
                                  return _ReadOwnRecord(key, reader);
                                });
  if (!read) return;
  CSceneLayout& layout = *GetLayout();
  // Needed before _SelectCategory, which takes the page count and the list from it. A grid that
  // fails the check gives 0, and the room then runs without list buttons.
  m_PerPage = layout.CheckGrid(kLayoutFile) ? layout.m_GridColumns * layout.m_GridRows : 0;
  _Shuffle();
  _Check(PLACE_SOUNDVIEW);
  _SelectCategory(0);
  _Stop();
  ForEachTalkSound(*GetOwner(), [](GameLibrary::CTalkSoundManager& sound) { sound.MuteAll(kTalkFadeMs); });
  // Comes after the selection and the stop above, which work on some of the same buttons, so that
  // the disabling has the last word.
  if (GetOwner()->GetConfigData().IsNoSoundViewed()) _DisableWhenNothingUnlocked();
}

// Returns whether the key was one of the room's own records, and reads the record in that case.
bool CExecuteSoundViewScene::_ReadOwnRecord(const std::string& key, CLayoutRecordReader& reader) {
  static const char* const kStateKeys[] = {"#state_play", "#state_pause", "#state_stop"};
  if (key == "#page_sound") {
    _ReadPageSound(reader);
    return true;
  }
  // The index in kStateKeys is also the picture's place: 0, 1 and 2 match STATE_PLAY, STATE_PAUSE
  // and STATE_STOP, so the order of the keys must follow that enum.
  for (int place = 0; place < int(std::size(kStateKeys)); ++place) {
    if (key != kStateKeys[place]) continue;
    _ReadStatePicture(place, reader);
    return true;
  }
  return false;
}

// The grid goes where the list scenes keep theirs, so that one check serves every scene.
void CExecuteSoundViewScene::_ReadPageSound(CLayoutRecordReader& reader) {
  CSceneLayout& layout = *GetLayout();
  reader.ReadPair(layout.m_GridColumns, layout.m_GridRows);
  reader.ReadPair(m_ItemX, m_ItemY);
  reader.ReadPair(m_ItemDx, m_ItemDy);
  reader.ReadPair(m_TitleX, m_TitleY);
}

void CExecuteSoundViewScene::_ReadStatePicture(int place, CLayoutRecordReader& reader) {
  SCRIPT_LAYOUT_PICTURE picture;
  reader.ReadPicture(picture);
  // Emptied before loading, so a picture that fails to load leaves the place null; drawing and
  // updating skip null places.
  m_StatePictures[place].reset();
  auto task = std::make_unique<CGameScript_DivideSpriteTask>(&GetOwner()->GetTexturePool());
  if (!task->Load(picture.file, true, picture.columns, picture.rows)) return;
  task->SetPosition(picture.x, picture.y);
  task->m_CellColumn = picture.column, task->m_CellRow = picture.row;
  task->m_Form.bright = 255;
  m_StatePictures[place] = std::move(task);
}

// Nothing to play: the categories, pages and player take no input, and the page buttons go.
void CExecuteSoundViewScene::_DisableWhenNothingUnlocked() {
  CSceneLayout& layout = *GetLayout();
  // Takes an inclusive range of places and passes over those without a button. The player's call
  // relies on PLACE_PLAY to PLACE_REPEAT being consecutive, 30 to 36.
  const auto disable = [&](int first, int last) {
    for (int place = first; place <= last; ++place)
      if (CGameScript_ButtonSpriteTask* task = layout.Button(place); task && task->GetButton())
        task->GetButton()->Disable();
  };
  disable(PLACE_CATEGORY, PLACE_CATEGORY + 9);
  disable(PLACE_PAGE, PLACE_PAGE + 9);
  for (int place = PLACE_PAGE; place < PLACE_PAGE + 10; ++place) layout.RemoveButton(place);
  disable(PLACE_PLAY, PLACE_REPEAT);
}

// The two arrays hold different task types; the actions passed in take GameBase::ITask&, so one
// action serves both.
template <class Action>
void CExecuteSoundViewScene::_ForEachOwnTask(Action action) {
  for (auto& task : m_StatePictures)
    if (task) action(*task);
  for (auto& task : m_ListButtons)
    if (task) action(*task);
}

void CExecuteSoundViewScene::Update() {
  CSceneLayout& layout = *GetLayout();
  layout.Update();
  _UpdateMessageBox();
  _UpdateQuitFade();
  for (auto& task : m_StatePictures)
    if (task) task->Update();
  // Runs before the presses are handled, so a track that has ended is followed up first and a
  // click in the same frame then acts on the new selection.
  _UpdatePlayback();
  _UpdateListButtons();
  _UpdateReturnKey();
  if (!_UpdatePageButtons(CAPTION_WHILE_ASKING)) layout.LeaveCaptions();
  _AnswerQuestion();
  // Choosing a category also goes back to its page 0; a page press handled after it applies within
  // the new category.
  for (int category = 0; category < 10; ++category)
    if (_IsOnCheck(PLACE_CATEGORY + category)) _SelectCategory(category);
  for (int page = 0; page < 10; ++page)
    if (_IsOnCheck(PLACE_PAGE + page)) _SelectSubPage(page);
  _NavigationActions(true);
  _PlayerActions();
}

// Every list button gets the cursor (no one-button rule); they make no sound and have no caption.
void CExecuteSoundViewScene::_UpdateListButtons() {
  const bool blocked = _IsInputBlocked();
  for (int item = 0; item < kListPlaces; ++item) {
    CGameScript_ButtonSpriteTask* task = m_ListButtons[item].get();
    GameBase::IButton* button = task ? task->GetButton() : nullptr;
    if (!button) continue;
    // The button is fed and updated even while the controls are busy; only the choice below is
    // dropped then.
    _FeedButton(*button, blocked);
    task->Update();
    if (_IsControlBusy() || !button->IsOnCheck()) continue;
    // On page 2 with 20 per page, item 5 is track 45. The track lies on the shown page by
    // construction, so _SelectTrack does not rebuild the list while this loop is still walking it.
    _SelectTrack(m_Page * m_PerPage + item);
    // While playing, _SelectTrack has already switched the sound to the new track, or just opened
    // it if paused. Only from the stopped state does a click have to start the player.
    if (!m_Playing) _Play();
  }
}

void CExecuteSoundViewScene::_PlayerActions() {
  if (_IsOnCheck(PLACE_PLAY)) _Play();
  if (_IsOnCheck(PLACE_PAUSE)) _Pause();
  if (_IsOnCheck(PLACE_STOP)) _Stop();
  if (_IsOnCheck(PLACE_PREV)) _Prev();
  if (_IsOnCheck(PLACE_NEXT)) _Next();
  // Random and repeat exclude each other.
  if (_IsOnCheck(PLACE_RANDOM)) {
    _Check(PLACE_RANDOM), _Uncheck(PLACE_REPEAT);
    m_Random = true, m_Repeat = false;
  }
  if (_IsOnUncheck(PLACE_RANDOM)) _Uncheck(PLACE_RANDOM), m_Random = false;
  if (_IsOnCheck(PLACE_REPEAT)) {
    _Uncheck(PLACE_RANDOM), _Check(PLACE_REPEAT);
    m_Random = false, m_Repeat = true;
  }
  if (_IsOnUncheck(PLACE_REPEAT)) _Uncheck(PLACE_REPEAT), m_Repeat = false;
}

// Pause is tested first because _Pause leaves m_Playing set. Without a selected track and with
// neither flag set there is no state to show.
int CExecuteSoundViewScene::GetShownState() const {
  if (m_Paused) return STATE_PAUSE;
  if (m_Playing) return STATE_PLAY;
  return m_SelectedTrack >= 0 ? STATE_STOP : -1;
}

// Later items cover earlier ones: the title and state picture lie over the page pictures, the
// buttons over those, and the message box and fade over the whole room.
void CExecuteSoundViewScene::Draw() {
  CSceneLayout& layout = *GetLayout();
  layout.DrawObjects();
  layout.DrawPagePictures();
  if (m_StatePictures[STATE_TITLE]) m_StatePictures[STATE_TITLE]->Draw();
  const int state = GetShownState();
  if (state >= 0 && m_StatePictures[state]) m_StatePictures[state]->Draw();
  layout.DrawButtons();
  for (auto& task : m_ListButtons)
    if (task) task->Draw();
  _DrawCaptions();
  _DrawMessageBoxAndFade();
}

void CExecuteSoundViewScene::Restore() {
  CLayoutExecuteScene::Restore();
  _ForEachOwnTask([](GameBase::ITask& task) { task.Restore(); });
}

void CExecuteSoundViewScene::Suspend() {
  CLayoutExecuteScene::Suspend();
  _ForEachOwnTask([](GameBase::ITask& task) { task.Suspend(); });
}

void CExecuteSoundViewScene::Resume() {
  CLayoutExecuteScene::Resume();
  _ForEachOwnTask([](GameBase::ITask& task) { task.Resume(); });
}

void CExecuteSoundViewScene::Finalize() {
  _EndLayout();
  for (auto& task : m_StatePictures) task.reset();
  for (auto& task : m_ListButtons) task.reset();
}

void CExecuteSoundViewScene::OnUpdateConfig(GameLibrary::CConfigData* config) {
  // Scales the setting to the sound's range: 75 becomes 750.
  m_TrackSound.SetVolumeLinear(config->ConfigData[CONFIG_BGM_VOLUME] * 10);
}

// --- pages ---

void CExecuteSoundViewScene::_SelectCategory(int category) {
  GetLayout()->SelectCategory(category, GetPageCount());
  m_Category = category;
  _SelectSubPage(0);
}

void CExecuteSoundViewScene::_SelectSubPage(int page) {
  CSceneLayout& layout = *GetLayout();
  layout.SelectPage(m_Category, page);
  m_Page = page;
  // Dropped before anything is built, so places past the last track, locked ones and failed loads
  // stay null.
  for (auto& task : m_ListButtons) task.reset();
  if (m_PerPage == 0) return;
  const auto& tracks = GetOwner()->GetConfigData().GetSoundViewTable();
  // Not zero here, since m_PerPage is a product with it and was tested above, so the divisions by
  // rows hold. With 10 rows, item 23 goes to column 23 / 10 = 2 and row 23 % 10 = 3. The offsets
  // are computed in 64 bits and then saturated, so large layout values cannot overflow an int.
  const int rows = layout.m_GridRows;
  for (int item = 0; item < m_PerPage; ++item) {
    const int track = page * m_PerPage + item;
    // Ends a partly filled last page. It also keeps item inside m_ListButtons, as there are at
    // most 100 tracks for 500 places.
    if (track >= GetTrackCount()) break;
    if (!_IsUnlocked(track)) continue;  // a locked track leaves its place empty
    const GameLibrary::SOUND_VIEW_DATA& data = tracks[size_t(track)];
    SCRIPT_BUTTON_CELLS cells{};
    for (int state = 0; state < 5; ++state) cells.cell[state][0] = data.cells[state][0], cells.cell[state][1] = data.cells[state][1];
    auto task = std::make_unique<CGameScript_ButtonSpriteTask>(&GetOwner()->GetTexturePool());
    if (!task->Load(kKindStaysChecked, data.button, true, std::max(1, data.columns), std::max(1, data.rows), cells))
      continue;
    // Items fill a column top to bottom, then the next column.
    task->SetPosition(Base::Math::SaturatedInt(m_ItemX + int64_t(item / rows) * m_ItemDx),
                      Base::Math::SaturatedInt(m_ItemY + int64_t(item % rows) * m_ItemDy));
    task->m_Form.bright = 255;
    // The buttons are new on each page change, so the mark of the chosen track has to be set again
    // when its page is shown.
    if (track == m_SelectedTrack) task->GetButton()->Check();
    m_ListButtons[item] = std::move(task);
  }
}

// --- tracks ---

void CExecuteSoundViewScene::_SelectTrack(int track) {
  if (track < 0 || GetTrackCount() == 0) {
    for (auto& task : m_ListButtons)
      if (task && task->GetButton()) task->GetButton()->Uncheck();
    m_SelectedTrack = -1;
    m_OrderPosition = 0;
    return;
  }
  track = std::clamp(track, 0, GetTrackCount() - 1);
  // Turns to the track's page before the marking below, because the page change replaces the
  // buttons.
  if (m_PerPage > 0 && track / m_PerPage != m_Page) _SelectSubPage(track / m_PerPage);
  // The track's place on the shown page: track 45 on page 2 with 20 per page is place 5. Without a
  // grid, -1 matches no place.
  const int checked = m_PerPage > 0 ? track - m_Page * m_PerPage : -1;
  for (int item = 0; item < kListPlaces; ++item) {
    GameBase::IButton* button = m_ListButtons[item] ? m_ListButtons[item]->GetButton() : nullptr;
    if (!button) continue;
    if (item == checked) {
      button->Check();
    } else {
      button->Uncheck();
    }
  }
  m_SelectedTrack = track;
  // Keeps the random order aligned with a track chosen by hand, so that next and previous go on
  // from it. Only the first GetTrackCount() entries are in use.
  const auto found = std::find(m_PlayOrder.begin(), m_PlayOrder.begin() + GetTrackCount(), track);
  if (found != m_PlayOrder.begin() + GetTrackCount()) m_OrderPosition = int(found - m_PlayOrder.begin());
  _LoadTitle(track);
  // Tested before m_Playing, since both flags are set when a playing track was paused.
  if (m_Paused) {
    _OpenTrack(track);
  } else if (m_Playing) {
    _PlayTrack(track);
  }
}

void CExecuteSoundViewScene::_LoadTitle(int track) {
  std::unique_ptr<CGameScript_DivideSpriteTask>& title = m_StatePictures[STATE_TITLE];
  // The old title goes first, so a track whose title picture does not load shows none instead of
  // the previous one's.
  title.reset();
  auto task = std::make_unique<CGameScript_DivideSpriteTask>(&GetOwner()->GetTexturePool());
  if (!task->Load(GetOwner()->GetConfigData().GetSoundViewTitle(track), true, 1, 1)) return;
  task->SetPosition(m_TitleX, m_TitleY);
  task->m_Form.bright = 255;
  title = std::move(task);
}

void CExecuteSoundViewScene::_OpenTrack(int track) {
  m_TrackSound.Open(GetOwner()->GetConfigData().GetSoundViewFile(track));
  m_TrackSound.SetVolumeLinear(GetOwner()->GetConfigData().ConfigData[CONFIG_BGM_VOLUME] * 10);
  m_TrackSound.SetPanLinear(0);
}

void CExecuteSoundViewScene::_PlayTrack(int track) {
  _OpenTrack(track);
  m_TrackSound.Play(false, 0.0);
}

// Starts from 0, 1, 2 and so on and only swaps entries, so each track stays in the order exactly
// once. With no tracks the loop body is not entered, and the remainder by zero does not arise.
void CExecuteSoundViewScene::_Shuffle() {
  const int count = GetTrackCount();
  for (int i = 0; i < count; ++i) m_PlayOrder[size_t(i)] = i;
  Base::Math::CRandom& random = _SharedRandom();
  for (int i = 0; i < count; ++i) std::swap(m_PlayOrder[size_t(i)], m_PlayOrder[random.GetRandom() % DWORD(count)]);
}

// --- the player ---

void CExecuteSoundViewScene::_Play() {
  // With nothing chosen, play takes the first unlocked track, in a freshly shuffled order if
  // random is on. If each track is locked, the selection stays -1 and the player does not start.
  if (m_SelectedTrack < 0) {
    if (m_Random) _Shuffle();
    for (int i = 0; i < GetTrackCount(); ++i) {
      const int track = m_Random ? m_PlayOrder[size_t(i)] : i;
      if (!_IsUnlocked(track)) continue;
      _SelectTrack(track);
      break;
    }
  }
  if (m_SelectedTrack < 0) return;  // nothing unlocked
  // A track chosen while paused was only opened: it starts from its beginning.
  if (m_Paused && m_TrackSound.IsPause()) {
    m_TrackSound.Replay();
  } else {
    _PlayTrack(m_SelectedTrack);
  }
  _Check(PLACE_PLAY), _Uncheck(PLACE_PAUSE), _Uncheck(PLACE_STOP);
  m_Paused = false;
  m_Playing = true;
}

void CExecuteSoundViewScene::_Pause() {
  _Uncheck(PLACE_PLAY), _Check(PLACE_PAUSE);
  m_TrackSound.Pause();
  // m_Playing is left as it was; the pause flag alone holds _UpdatePlayback back and decides the
  // shown state.
  m_Paused = true;
}

// Also brings the player into its starting state from Initialize. The selection is kept, so a
// later play starts the same track from its beginning.
void CExecuteSoundViewScene::_Stop() {
  m_TrackSound.Stop();
  _Uncheck(PLACE_PLAY), _Check(PLACE_STOP);
  if (CGameScript_ButtonSpriteTask* pause = GetLayout()->Button(PLACE_PAUSE); pause && pause->GetButton())
    pause->GetButton()->Disable();
  m_Playing = false;
  m_Paused = false;
  _Shuffle();
}

// One step through the unlocked tracks, in the play order in random mode, wrapping at the ends.
void CExecuteSoundViewScene::_Step(int direction) {
  const int count = GetTrackCount();
  // Without a selection the step enters the list from its end: with 45 tracks, next looks from
  // track 0 upwards and previous from 44 downwards.
  if (m_SelectedTrack < 0) {
    for (int i = 0; i < count; ++i) {
      const int track = direction > 0 ? i : count - 1 - i;
      if (!_IsUnlocked(track)) continue;
      _SelectTrack(track);
      return;
    }
    return;
  }
  // The remainder of a negative number is negative in C++, hence the added count: with 45 tracks,
  // -1 gives -1 + 45 = 44, and 45 gives 0.
  const auto wrap = [count](int place) { return (place % count + count) % count; };
  int place = m_Random ? m_OrderPosition : m_SelectedTrack;
  // In random mode a place is a position in the play order and has to be translated; otherwise the
  // place is the track itself.
  const auto trackAt = [&](int at) { return m_Random ? m_PlayOrder[size_t(at)] : at; };
  // At most count steps, which lead back to the starting place, so the search ends on the same
  // track when no other is unlocked.
  for (int steps = 0; steps < count; ++steps) {
    place = wrap(place + direction);
    if (_IsUnlocked(trackAt(place))) break;
  }
  _SelectTrack(trackAt(place));
}

void CExecuteSoundViewScene::_UpdatePlayback() {
  // Goes on only when the sound has ended by itself: a stopped, paused or departing player is
  // silent on purpose.
  if (!m_Playing || m_Leaving || m_Paused || m_TrackSound.IsPlay()) return;
  // With repeat or random on, the next unlocked track is selected first, in list order or play
  // order; with neither, the same track starts over.
  if (m_Repeat || m_Random) _Next();
  m_TrackSound.Play(false, 0.0);
}

void CExecuteSoundViewScene::_Leave() {
  // Can be reached more than once; the guard lets the fade and the unmuting run a single time. The
  // flag also keeps _UpdatePlayback from restarting the track once the fade has silenced it.
  if (m_Leaving) return;
  m_TrackSound.StopFadeOut(kTrackFadeOutMs);
  ForEachTalkSound(*GetOwner(), [](GameLibrary::CTalkSoundManager& sound) { sound.UnmuteAll(kTalkFadeMs, true); });
  m_Leaving = true;
}

}  // namespace VostGameSDK4th::GameFrameWithScript
