/*
 * Runs the music room: m_Order decides which track is current, m_Player plays it, and the control
 * buttons mirror the state held in m_Playing and m_Paused. Initialize silences the menu music and
 * the talk sounds, and _Leave brings them back once. Each Update feeds the cursor to the button
 * groups, moves on when a track has ended, then handles leaving, the slider, the controls and the
 * track buttons. _Step and _SelectTrack call _Stop before _Play, so that the new track is opened
 * instead of the old one resumed.
 */
#include "game/menu/SoundViewScene.h"

#include "game/app/App.h"
#include "game/core/ChangeWindow.h"
#include "game/core/GameKey.h"
#include "game/menu/MenuMusic.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"

#include <algorithm>
#include <cstdio>

using VostGameSDK4th::Base::Math::Scaling;
using VostGameSDK4th::GameBase::SetCurrentTextureFilter;
using Velmora::CApp;

namespace {

constexpr int kMusicRoomBarEntry = 4;
constexpr int kLabelFrames = 15;
constexpr int kSpeakerColumns = 4;
constexpr D3DCOLOR kSpeakerColor = 0x96FFFFFF;
// Slider design geometry: the frame, the fill's left end, the knob's range.
constexpr float kSliderX = 85, kSliderY = 576, kFillX = 145, kFillY = 618, kKnobLeft = 141, kKnobRight = 241;
constexpr float kKnobY = 617, kHintY = 457;
// The player's linear volume for the room's volume 0..100.
int PlayerVolume(int volume) { return volume * 1000 / 100; }
// The volume last given to any music room's player.
int g_AppliedVolume = 0;

struct SpeakerSpot {
  int picture;
  float x, y;
};
constexpr SpeakerSpot kSpeakerSpots[] = {{0, 314, 15}, {0, 913, 8}, {0, 924, 544},
                                         {1, 702, 50}, {1, 298, 597}, {1, 110, 408}};

std::string Numbered(const char* format, int index) {
  char name[64];
  std::snprintf(name, sizeof name, format, index);
  return name;
}

// The pictures of the track list, after the ones loaded first; each track's button and title
// picture follow the list's plate and the title plate.
constexpr const char* kTrackListPicture = "obj\\g000_001.bmp";
constexpr const char* kTitlePlatePicture = "obj\\g000_003.bmp";
constexpr const char* kSliderPictures[] = {"obj\\g004_000.bmp", "obj\\g004_001.bmp", "obj\\g004_002.bmp"};
constexpr const char* kHintPicture = "obj\\g006_001.bmp";
std::string TrackPicture(int track) { return Numbered("obj\\g001_%03d.bmp", track); }
std::string TitlePicture(int track) { return Numbered("obj\\g002_%03d.bmp", track); }

}  // namespace

VostGameSDK4th::Base::Math::CRandom& CSoundViewScene::SharedRandom() {
  static VostGameSDK4th::Base::Math::CRandom random;
  return random;
}

CSoundViewScene::~CSoundViewScene() = default;

bool CSoundViewScene::_Is43() { return GetOwner()->GetConfigData().ConfigData[Velmora::CONFIG_ASPECT_CLASS] == 1; }

void CSoundViewScene::Initialize() {
  CApp* app = GetOwner();
  const float s = GetMenuScale();
  // Noted before the fade-out below, after which IsPlay could no longer tell whether there was
  // music to bring back.
  m_MenuMusic = app->m_BgmSound.IsPlay();
  app->m_BgmSound.StopFadeOut(kFadeMs);
  for (auto* talk : {app->m_pTalkManager, app->m_pPlayViewTalkManager})
    if (talk) talk->GetSoundManager().MuteAll(kFadeMs);
  m_Chrome.Create(app, kMusicRoomBarEntry, s);
  m_Order.m_Random = false;
  m_RepeatOne = true;
  m_Volume = 100;
  _LoadPictures();
  _CreateControls(s);
  _CreateTracks();
  m_Controls.SetOwner(app);
  m_Tracks.SetOwner(app);
  m_Controls.m_State = m_Tracks.m_State = BUTTON_GROUP_OPEN;
  // Sets checks on the controls, so they must exist by now. With no unlocked track all of them are
  // disabled, and that has to come after these checks.
  _Stop();
  if (!m_Order.HasUnlocked())
    for (auto& control : m_Control) control.Disable();
  _UpdateTrackButtons();
  m_RestorePending = true;
}

ScenePictureFiles CSoundViewScene::ScenePictures() {
  return {kMenuBackgroundPicture, kMenuFramePicture, "obj\\g000_000.bmp", "obj\\g005_001.bmp", "obj\\g005_002.bmp",
          "obj\\g000_002.bmp",    "obj\\g003_000.bmp", "obj\\g003_001.bmp", "obj\\g006_000.bmp"};
}

ScenePictureFiles CSoundViewScene::TrackPictures(int tracks) {
  ScenePictureFiles files{kTrackListPicture, kTitlePlatePicture, kHintPicture};
  files.insert(files.end(), std::begin(kSliderPictures), std::end(kSliderPictures));
  for (int i = 0; i < tracks; ++i) {
    files.push_back(TrackPicture(i));
    files.push_back(TitlePicture(i));
  }
  return files;
}

void CSoundViewScene::_LoadPictures() {
  // Targets and ScenePictures pair up by position, nine of each, so both lists must change
  // together.
  LoadScenePictures({&m_Background, &m_Frame, &m_Header, &m_SpeakerPictures[0], &m_SpeakerPictures[1], &m_Panel,
                     &m_Icons, &m_ControlBase, &m_LabelPicture},
                    ScenePictures());
  if (_Is43()) LoadScenePicture(m_Bottom43, "obj\\n000_000.bmp");
  for (int i = 0; i < 2; ++i)
    m_Speakers[i] = VostGameSDK4th::GameBase::CDivideTexture(&m_SpeakerPictures[i], kSpeakerColumns, 1);
  m_SpeakerState = m_SpeakerFrame = 0;
}

void CSoundViewScene::_CreateControls(float s) {
  const SIZE client = GetMenuClientSize();
  const SIZE labels = m_LabelPicture.GetSize();
  // The label picture is one strip of seven equal labels: at 700 pixels wide, label 2 covers 200
  // to 300.
  const LONG w = labels.cx / kControlCount;
  for (int j = 0; j < kControlCount; ++j) {
    auto& control = m_Control[j];
    control.SetMode(1);
    control.SetScreenSize(client.cx, client.cy);
    control.Create(&m_ControlBase, 1, 5, &m_Icons, kControlCount, 1, j, 0, false);
    // The common rule is that a checked control stays checked and a click can't clear it. The
    // loops at the end make the exceptions: previous and next release themselves, while pause, all
    // and random can be clicked off.
    control.SetAutoUncheck(false);
    control.SetEnableCheck(true);
    control.SetEnableUncheck(false);
    m_Labels[j].SetTexture(&m_LabelPicture);
    m_Labels[j].SetSrcRect(RECT{j * w, 0, (j + 1) * w, labels.cy});
    m_Labels[j].SetAlpha(255);
    m_Labels[j].SetFrame(kLabelFrames);
    m_Labels[j].SetPosition(ScaleToPixels(280.0f + 72.0f * float(j), s), ScaleToPixels(459, s));
    PlaceButton(control, 363.0f + 72.0f * float(j), 578, s);
    m_Controls.AddButton(&control, &m_Labels[j]);
  }
  for (int push : {kPrev, kNext}) m_Control[push].SetAutoUncheck(true);
  for (int toggle : {kPause, kAll, kRandom}) m_Control[toggle].SetEnableUncheck(true);
}

void CSoundViewScene::_CreateTracks() {
  const auto& config = GetOwner()->GetConfigData();
  const int n = int(config.GetSoundViewTable().size());
  std::vector<bool> unlocked(size_t(n), false);
  for (int i = 0; i < n; ++i) unlocked[size_t(i)] = config.SoundViewFlag[size_t(i)] == 1;
  m_Order.SetTracks(std::move(unlocked));
  LoadScenePicture(m_TrackList, kTrackListPicture);
  m_TrackButtons.clear();
  m_TrackPictures.clear();
  m_TitlePictures.clear();
  for (int i = 0; i < n; ++i) {
    // Held by unique_ptr because the button is given the picture's address and m_Tracks the
    // button's; growing the vectors must not move either object.
    m_TrackPictures.push_back(std::make_unique<CTextureMulti>());
    LoadScenePicture(*m_TrackPictures.back(), TrackPicture(i).c_str());
    auto button = std::make_unique<VostGameSDK4th::GameBase::CButton>();
    button->Create(m_TrackPictures.back().get(), 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4);
    SetRadio(*button);
    m_Tracks.AddButton(button.get(), nullptr);
    m_TrackButtons.push_back(std::move(button));
  }
  LoadScenePicture(m_TitlePlate, kTitlePlatePicture);
  for (int i = 0; i < n; ++i) {
    m_TitlePictures.push_back(std::make_unique<CTextureMulti>());
    LoadScenePicture(*m_TitlePictures.back(), TitlePicture(i).c_str());
  }
  LoadScenePicture(m_SliderFrame, kSliderPictures[0]);
  LoadScenePicture(m_SliderFill, kSliderPictures[1]);
  LoadScenePicture(m_SliderKnob, kSliderPictures[2]);
  LoadScenePicture(m_HintPicture, kHintPicture);
  m_Hint.SetTexture(&m_HintPicture);
  m_Hint.SetAlpha(255);
  m_Hint.SetFrame(kLabelFrames);
}

void CSoundViewScene::_SetCheck(int control, bool checked) {
  if (checked)
    m_Control[control].Check();
  else
    m_Control[control].Uncheck();
}

// Opens the file anew and plays it from the start. The volume is set here as well, since
// _UpdateSlider sends it only when it differs from the one last applied.
void CSoundViewScene::_PlayTrack(int track) {
  m_Player.Open(GetOwner()->GetConfigData().GetSoundViewFile(track));
  m_Player.SetVolumeLinear(PlayerVolume(m_Volume));
  m_Player.Play(false, 0.0);
}

// Resumes the track when m_Paused is set, otherwise opens the current one. With no current track
// the first unlocked one is taken; if there is none either, the room falls back to stopped.
void CSoundViewScene::_Play() {
  _SetCheck(kPlay, true);
  _SetCheck(kPause, false);
  _SetCheck(kStop, false);
  if (m_Order.m_Current < 0) m_Order.m_Current = m_Order.FirstUnlocked();
  if (m_Order.m_Current < 0) {
    _Stop();
    return;
  }
  if (m_Paused)
    m_Player.Replay();
  else
    _PlayTrack(m_Order.m_Current);
  m_Playing = true;
  m_Paused = false;
  _UpdateTrackButtons();
}

// A paused track keeps m_Playing set, so code that means running playback has to test m_Paused as
// well. With no track playing this falls back to _Stop.
void CSoundViewScene::_Pause() {
  if (!m_Playing) {
    _Stop();
    return;
  }
  _SetCheck(kPlay, false);
  _SetCheck(kPause, true);
  _SetCheck(kStop, false);
  m_Playing = m_Paused = true;
  m_Player.Pause();
}

void CSoundViewScene::_Stop() {
  _SetCheck(kPlay, false);
  m_Control[kPause].Disable();
  _SetCheck(kStop, true);
  // Clearing m_Paused is what makes the next _Play open a file instead of resuming.
  m_Playing = m_Paused = false;
  m_Player.StopFadeOut(kFadeMs);
}

// Does nothing when the order has no track to move to. A stopped room only marks the new track; a
// playing or paused one starts it.
void CSoundViewScene::_Step(bool forwards) {
  if (!(forwards ? m_Order.Next() : m_Order.Prev())) return;
  _UpdateTrackButtons();
  if (m_Playing) {
    _Stop();
    _Play();
  }
}

void CSoundViewScene::_SelectTrack(int track) {
  m_Order.Select(track);
  _UpdateTrackButtons();
  if (m_Playing || m_Paused) {
    _Stop();
    _Play();
  }
}

// m_RepeatOne has no effect while random is on, since _CheckEnd looks at m_Random first; it is the
// mode that remains once random is switched off.
void CSoundViewScene::_SetRandom(bool on) {
  _SetCheck(kRandom, on);
  m_Order.m_Random = on;
  _Shuffle();
  m_RepeatOne = true;
  _SetCheck(kAll, false);
}

void CSoundViewScene::_Shuffle() { m_Order.Shuffle(SharedRandom()); }

// Track i sits in column i / 5 and row i % 5: track 7 goes to x 155 + 310 = 465, y 169 + 102 =
// 271. Locked tracks are parked but still count, so they leave a gap and the others keep their
// places.
void CSoundViewScene::_UpdateTrackButtons() {
  const float s = GetMenuScale();
  for (int i = 0; i < int(m_TrackButtons.size()); ++i) {
    auto& button = *m_TrackButtons[size_t(i)];
    if (m_Order.IsUnlocked(i)) {
      if (i == m_Order.m_Current)
        button.Check();
      else
        button.Uncheck();
      PlaceButton(button, 155.0f + 310.0f * float(i / 5), 169.0f + 51.0f * float(i % 5), s);
    } else {
      button.Disable();
      ParkButton(button);
    }
  }
  for (auto& control : m_Control) UpdateHitRect(control, s);
}

// A track is over when the room counts as playing but the player no longer plays. Random and
// all-in-order go on to the next track; repeat one opens the same file again.
void CSoundViewScene::_CheckEnd() {
  if (!m_Playing || m_Paused || m_Player.IsPlay()) return;
  if (m_Order.m_Random || !m_RepeatOne)
    _Next();
  else
    _PlayTrack(m_Order.m_Current);
}

// Undoes the silencing done by Initialize. It can be reached in several frames while the bar is
// leaving, and through GK_NO; m_RestorePending lets only the first call through.
void CSoundViewScene::_Leave() {
  if (!m_RestorePending) return;
  CApp* app = GetOwner();
  m_Player.StopFadeOut(kFadeMs);
  if (m_MenuMusic) StartMenuMusic(*app);
  // The CG viewer layer of the talk pictures is not part of this game, so sound effects always
  // come back with the rest.
  for (auto* talk : {app->m_pTalkManager, app->m_pPlayViewTalkManager})
    if (talk) talk->GetSoundManager().UnmuteAll(kFadeMs, true);
  m_RestorePending = false;
}

void CSoundViewScene::Update() {
  CApp* app = GetOwner();
  const float s = GetMenuScale();
  m_Chrome.m_MenuBar.Update();
  m_Chrome.UpdateConfirm(app->GetVirtualKey().IsPush(GK_OK), app->GetMouse().GetPos());
  // Comes before the busy check, which would otherwise skip the restore once the scene change has
  // begun.
  if (m_Chrome.m_MenuBar.m_Leaving) _Leave();
  if (m_Chrome.IsConfirmClosed()) m_Chrome.m_Strip.Update();
  if (app->IsSceneBusy()) return;
  auto& keys = app->GetVirtualKey();
  const bool click = keys.IsPush(GK_OK);
  const POINT cursor = app->GetMouse().GetPos();
  // While the question is open both groups get an off-screen cursor and no click, so no button
  // behind it reacts.
  for (CButtonManager* group : {&m_Controls, &m_Tracks}) {
    if (m_Chrome.IsConfirmClosed())
      group->UpdateCursor(click, cursor.x, cursor.y);
    else
      group->UpdateCursor(false, kOffScreenCursor, kOffScreenCursor);
  }
  m_Controls.Update();
  m_Tracks.Update();
  _CheckEnd();
  if (keys.IsPush(GK_NO) && m_Chrome.IsConfirmClosed()) {
    // On a paused track GK_NO only resumes it; another press is needed to leave the room.
    if (m_Paused) {
      _Play();
      return;
    }
    app->PlaySystemSound1();
    app->PopScene();
    _Leave();
    return;
  }
  _UpdateSlider(click, cursor, s);
  _ReadControls();
  for (int i = 0; i < int(m_TrackButtons.size()); ++i) {
    if (m_TrackButtons[size_t(i)]->IsEnter()) app->PlaySystemSound2();
    if (m_TrackButtons[size_t(i)]->IsOnCheck()) {
      app->PlaySystemSound0();
      _SelectTrack(i);
    }
  }
  _UpdateSpeakers();
}

// A volume changed here reaches the player at the start of the next call. A click inside the frame
// begins a drag, which then follows the cursor even outside the frame until the left button is up.
void CSoundViewScene::_UpdateSlider(bool click, POINT cursor, float s) {
  if (m_Volume != g_AppliedVolume) {
    m_Player.SetVolumeLinear(PlayerVolume(m_Volume));
    g_AppliedVolume = m_Volume;
  }
  const SIZE frame = m_SliderFrame.GetSize();
  const int left = ScaleToPixels(kSliderX, s), top = ScaleToPixels(kSliderY, s);
  const bool inside = cursor.x >= left && cursor.x < left + ScaleToPixels(float(frame.cx), s) && cursor.y >= top &&
                      cursor.y < top + ScaleToPixels(float(frame.cy), s);
  if (inside && !m_Hint.IsVisible()) m_Hint.StartIn();
  if (!inside) m_Hint.StartOut();
  m_Hint.Update();
  if (click && inside) m_Dragging = true;
  if (!m_Dragging) return;
  // The knob's travel in pixels, at least 1 so that the division is defined. At scale 1 it is 100,
  // so a cursor at x 195 gives (195 - 145) * 100 / 100 = 50; positions past either end clamp to 0
  // or 100.
  const int range = std::max(1, ScaleToPixels(kKnobRight * s - kKnobLeft * s, 1));
  m_Volume = std::clamp((int(cursor.x) - ScaleToPixels(kFillX, s)) * 100 / range, 0, 100);
  if (!GetOwner()->GetMouse().IsDownL()) m_Dragging = false;
}

void CSoundViewScene::_ReadControls() {
  CApp* app = GetOwner();
  for (int j = 0; j < kControlCount; ++j) {
    if (m_Control[j].IsEnter()) app->PlaySystemSound2();
    if (!m_Control[j].IsOnCheck()) continue;
    app->PlaySystemSound0();
    switch (j) {
      case kPrev: _Prev(); break;
      case kPlay: _Play(); break;
      case kPause: _Pause(); break;
      case kStop: _Stop(); break;
      case kNext: _Next(); break;
      case kAll:
        _SetCheck(kAll, true);
        m_RepeatOne = false;
        m_Order.m_Random = false;
        _SetCheck(kRandom, false);
        break;
      case kRandom: _SetRandom(true); break;
    }
  }
  // Clicking pause off resumes: m_Paused is still set, so _Play continues the same track.
  if (m_Control[kPause].IsOnUncheck()) {
    app->PlaySystemSound1();
    _Play();
  }
  if (m_Control[kAll].IsOnUncheck()) {
    app->PlaySystemSound1();
    _SetCheck(kRandom, false);
    m_Order.m_Random = false;
    _Shuffle();
    m_RepeatOne = true;
    _SetCheck(kAll, false);
  }
  if (m_Control[kRandom].IsOnUncheck()) {
    app->PlaySystemSound1();
    _SetCheck(kAll, false);
    m_RepeatOne = true;
    m_Order.m_Random = false;
    _SetCheck(kRandom, false);
  }
}

// The frame moves on at counter values divisible by ten and returns to 0 when the counter ends.
// Stopping or pausing resets the state but not the frame, so the picture holds still and the next
// run counts on from there.
void CSoundViewScene::_UpdateSpeakers() {
  if (!m_Playing || m_Paused) {
    m_SpeakerState = 0;
    return;
  }
  if (m_SpeakerState == 0) {
    m_SpeakerCounter.Set(1, 41, 40);
    m_SpeakerState = 1;
    return;
  }
  m_SpeakerCounter.Increment();
  if (m_SpeakerCounter.GetValue() % 10 == 0) ++m_SpeakerFrame;
  if (m_SpeakerCounter.IsEnd()) m_SpeakerFrame = m_SpeakerState = 0;
}

void CSoundViewScene::Draw() {
  const float s = GetMenuScale();
  SetCurrentTextureFilter(2, 2);
  const auto draw = [s](CTextureMulti& picture, float x, float y) {
    const D3DMATRIX placed = DesignPlacement(x, y, s);
    picture.DrawTransform(&placed, 0, 0, kOpaque);
  };
  draw(m_Background, 0, 0);
  draw(m_Frame, 0, 0);
  // Counting on after a pause can take the frame past the last column, so it is capped: frame 5
  // still draws cell 3.
  const int cell = std::min(m_SpeakerFrame, kSpeakerColumns - 1);
  for (const SpeakerSpot& spot : kSpeakerSpots)
    m_Speakers[spot.picture].DrawTransform(DesignPlacement(spot.x, spot.y, s), 0, 0, kSpeakerColor, cell, 0);
  m_Chrome.m_Strip.Draw();
  draw(m_Header, 0, 0);
  if (_Is43()) draw(m_Bottom43, 0, 720);
  draw(m_TrackList, 159, 120);
  m_Tracks.DrawTransformColor(Scaling(s, s), kOpaque);
  _DrawSlider(s);
  draw(m_TitlePlate, 353, 422);
  if (m_Order.m_Current >= 0 && m_Order.m_Current < int(m_TitlePictures.size()))
    draw(*m_TitlePictures[size_t(m_Order.m_Current)], 353, 422);
  draw(m_Panel, 323, 531);
  m_Controls.DrawTransformColor(Scaling(s, s), kOpaque);
  m_Chrome.DrawBarAndConfirm(s);
  SetCurrentTextureFilter(1, 1);
}

void CSoundViewScene::_DrawSlider(float s) {
  const D3DMATRIX frame = DesignPlacement(kSliderX, kSliderY, s);
  m_SliderFrame.DrawTransform(&frame, 0, 0, kOpaque);
  const SIZE fill = m_SliderFill.GetSize();
  const float f = float(m_Volume * fill.cx / 100);
  const D3DMATRIX fillAt = DesignPlacement(kFillX, kFillY, s);
  m_SliderFill.DrawTransformSrc(&fillAt, 0, 0, VostGameSDK4th::Base::Graphics::Graphics3D::RECTF{0, 0, f, float(fill.cy)},
                                kOpaque);
  const D3DMATRIX scale = Scaling(s, s);
  // Already in screen pixels, which is why the translation is applied after the scale. Volume 50
  // at scale 1 gives 141 + 100 * 0.5 = 191.
  const float knobX = kKnobLeft * s + (kKnobRight * s - kKnobLeft * s) * float(m_Volume) / 100.0f;
  const D3DMATRIX knob = VostGameSDK4th::Base::Math::MatrixProduct(
      scale, VostGameSDK4th::Base::Math::Translation(knobX, kKnobY * s));
  m_SliderKnob.DrawTransform(&knob, 0, 0, kOpaque);
  if (GetOwner()->GetConfigData().ConfigData[Velmora::CONFIG_CAPTIONS] != 0) {
    // The knob travels 100 design units, so one step of volume moves the hint by one unit along
    // with it.
    const D3DMATRIX hint = DesignPlacement(kKnobLeft + float(m_Volume), kHintY, s);
    m_Hint.DrawTransform(&hint);
  }
}
