// The music room: the tracks of the sound list as buttons, the unlocked ones played on a player
// of the room's own with play, pause, stop, previous and next, three play modes (repeat one,
// all in order, random order) and a volume slider. The menu music and the talk sounds are
// silenced while the room is open and come back when it is left.
#pragma once

#include "game/app/GameTask.h"
#include "game/menu/MenuLayout.h"
#include "game/menu/TrackOrder.h"
#include "game/widget/ButtonManager.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/sound/SoundEx.h"

#include <memory>
#include <vector>

class CSoundViewScene : public Velmora::IGameTask {
 public:
  static constexpr int kControlCount = 7;
  enum Control { kPrev, kPlay, kPause, kStop, kNext, kAll, kRandom };
  static constexpr int kFadeMs = 500;

  ~CSoundViewScene() override;
  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override { m_Chrome.Restore(); }
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  // The generator every music room shuffles with, seeded from the clock on first use.
  static VostGameSDK4th::Base::Math::CRandom& SharedRandom();
  // The pictures it always loads first: the menus' background and frame, its header, speakers,
  // panel, icons, control base and labels.
  static ScenePictureFiles ScenePictures();
  // The pictures of its track list with `tracks` tracks (the sound table's).
  static ScenePictureFiles TrackPictures(int tracks);

  void _Play();
  void _Pause();
  void _Stop();
  void _Next() { _Step(true); }
  void _Prev() { _Step(false); }
  void _SelectTrack(int track);
  void _SetRandom(bool on);
  void _Shuffle();
  void _CheckEnd();
  void _Leave();

  CMenuSceneChrome m_Chrome;
  CButtonManager m_Controls, m_Tracks;
  VostGameSDK4th::GameBase::CButton3 m_Control[kControlCount];
  std::vector<std::unique_ptr<VostGameSDK4th::GameBase::CButton>> m_TrackButtons;
  CTrackOrder m_Order;
  VostGameSDK4th::Base::Sound::CSoundEx m_Player;
  int m_Volume = 100;
  bool m_Dragging = false;
  bool m_Playing = false;
  bool m_Paused = false;
  bool m_MenuMusic = false;
  bool m_RepeatOne = true;
  bool m_RestorePending = false;
  int m_SpeakerState = 0;
  int m_SpeakerFrame = 0;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  bool _Is43();
  void _LoadPictures();
  void _CreateControls(float s);
  void _CreateTracks();
  void _Step(bool forwards);
  void _PlayTrack(int track);
  void _UpdateTrackButtons();
  void _SetCheck(int control, bool checked);
  void _UpdateSlider(bool click, POINT cursor, float s);
  void _ReadControls();
  void _UpdateSpeakers();
  void _DrawSlider(float s);

  CTextureMulti m_Background, m_Header, m_Bottom43, m_Frame, m_Panel, m_Icons, m_ControlBase, m_LabelPicture;
  CTextureMulti m_SpeakerPictures[2];
  VostGameSDK4th::GameBase::CDivideTexture m_Speakers[2];
  VostGameSDK4th::Base::Math::CLinearCounter m_SpeakerCounter;
  VostGameSDK4th::GameBase::CFadeMotionTexture m_Labels[kControlCount];
  CTextureMulti m_TrackList, m_TitlePlate;
  std::vector<std::unique_ptr<CTextureMulti>> m_TrackPictures, m_TitlePictures;
  CTextureMulti m_SliderFrame, m_SliderFill, m_SliderKnob, m_HintPicture;
  VostGameSDK4th::GameBase::CFadeMotionTexture m_Hint;
};
