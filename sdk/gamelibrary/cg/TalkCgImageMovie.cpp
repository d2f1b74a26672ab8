/*
 * Plays a movie as one of the talk player's picture layers. Update advances the state each frame:
 * it rewinds looped movies, marks play-once ones finished, and starts or pauses playback by the
 * configuration, while Draw stretches the current movie frame to the screen width. In and out
 * motions, window messages and configuration changes also start, pause or stop the same movie. The
 * finished flag and the extra-content switch live in the shared configuration, and the play
 * position goes through the manager's record, so that a later load can continue there.
 */
#include "sdk/gamelibrary/cg/TalkCgImageMovie.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/window/Window.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;
using Base::AppFrame::CAppManager;
using Base::Multimedia::CMovieTexture;

namespace {

using GameBase::kLinearFilter;
using GameBase::kPointFilter;

}  // namespace

// A null movie is replaced by an empty one, so the methods use m_Movie without a null test.
CTalkCgImageMovie::CTalkCgImageMovie(std::unique_ptr<CMovieTexture> movie)
    : m_Movie(movie ? std::move(movie) : std::make_unique<CMovieTexture>()) {
  CAppManager::GetInstance()->AddWinMsgHook(this);
}

CTalkCgImageMovie::~CTalkCgImageMovie() {
  // The hook and the configuration listener registered `this`; both must go, or they would call a
  // destroyed layer.
  CAppManager::GetInstance()->RemoveWinMsgHook(this);
  m_Movie->Stop();
  m_Movie->Release();
  if (m_Config) m_Config->RemoveNotifyUpdateConfig(this);
}

bool CTalkCgImageMovie::Create(const std::string& fileName, int loop) {
  if (!Open(fileName, loop)) return false;
  ClearMovieCleared();
  return true;
}

bool CTalkCgImageMovie::Open(const std::string& fileName, int loop) {
  if (!m_Movie->Load(fileName)) return false;
  // A movie already marked finished is put at its end and held, so Draw shows nothing; loop
  // becomes 0 so that Update does not rewind it.
  if (m_Config && _Config(CONFIG_MOVIE_FINISHED) != 0) {
    m_Hold = true;
    m_Movie->SetPosition(m_Movie->GetDuration());
    loop = 0;
  }
  m_Loop = loop;
  return true;
}

void CTalkCgImageMovie::ClearMovieCleared() {
  if (m_Config) _Config(CONFIG_MOVIE_UNUSED) = 0;
}

void CTalkCgImageMovie::Update() {
  if (!m_Config) return;
  if (m_Loop > 0) {
    const double position = m_Movie->GetPosition(), duration = m_Movie->GetDuration();
    // The tests on position and duration keep a movie that reports 0 for either from being rewound
    // on every frame.
    if (position > 0 && duration != 0 && duration <= position) {
      m_Movie->SetPosition(0);
      m_Movie->ClearEnded();
      m_Hold = false;
      _Config(CONFIG_MOVIE_FINISHED) = 0;
    }
  } else if (m_Movie->GetDuration() <= m_Movie->GetPosition()) {
    m_Movie->Pause();
    _Config(CONFIG_MOVIE_FINISHED) = 1;
  }
  // Multiplied before dividing, so a setting of 55 gives 550. This also ends the silence set by
  // BeginInMotion.
  m_Movie->SetVolume(_Config(CONFIG_SE_VOLUME) * 1000 / 100);
  if (_Config(CONFIG_EXTRA_CONTENT) != 0) {
    if (!m_Movie->IsPlay()) {
      if (m_Loop > 0) {
        m_Movie->Play();
      } else if (m_Movie->GetDuration() > m_Movie->GetPosition() && !m_Hold && _Config(CONFIG_MOVIE_FINISHED) != 0) {
        // Kept as designed: a paused play-once movie resumes here only while the finished flag is
        // set; a fresh one is started by the in motion.
        m_Movie->Play();
      }
      m_IsPlaying = true;
    }
  } else {
    m_Movie->Pause();
    m_IsPlaying = false;
  }
}

void CTalkCgImageMovie::Draw() {
  G3D::CD3DTexture* texture = m_Movie->UpdateTexture();
  if (!texture || m_Hold || !m_Config || _Config(CONFIG_EXTRA_CONTENT) == 0) return;
  int size[2] = {0, 0};
  m_Movie->GetVideoSize(size);
  // Without a video width the division below has no valid result.
  if (size[0] <= 0) return;
  // The width alone sets the scale for both axes: a 640 wide movie on a 1280 wide screen is drawn
  // at 2.0, keeping its proportions.
  const float scale = float(m_Config->m_ScreenWidth) / float(size[0]);
  if (scale == 1.0f) {
    texture->Draw(0.0f, 0.0f, 0xFFFFFFFF);
    return;
  }
  const D3DMATRIX matrix = Scaling3(scale, scale, 1.0f);
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  texture->DrawTransform(&matrix, 0.0f, 0.0f, 0xFFFFFFFF);
  // Point filtering is put back for whatever is drawn next.
  GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkCgImageMovie::BeginInMotion() {
  m_Movie->SetVolume(0);
  m_Movie->ResetBalance();
  if (m_Movie->HasGraph() && !m_Movie->IsPlay()) m_Movie->Play();
}

void CTalkCgImageMovie::EndInMotion() {
  m_Movie->ResetBalance();
  // The in motion may have started a movie that is already finished; it goes back to its end and
  // is hidden.
  if (m_Config && _Config(CONFIG_MOVIE_FINISHED) != 0) {
    m_Hold = true;
    m_Movie->SetPosition(m_Movie->GetDuration());
  }
}

void CTalkCgImageMovie::BeginOutMotion() { m_Movie->Pause(); }

void CTalkCgImageMovie::EndOutMotion() { m_Movie->Stop(); }

LRESULT CTalkCgImageMovie::OnWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!m_Movie->HasGraph()) return 0;
  if (message == WM_SIZE) {
    if (wParam == SIZE_MINIMIZED) {
      if (!m_Movie->IsPause()) {
        m_Movie->Pause();
        m_IsPlaying = false;
      }
    } else if (m_Movie->IsPause()) {
      m_Movie->Play();
    }
  } else if (message == WM_ACTIVATE) {
    // Only the low word holds the activation state; the high word tells whether the window is
    // minimized.
    if (LOWORD(wParam) == WA_INACTIVE) {
      if (!m_Movie->IsPause()) m_Movie->Pause();
      return 0;
    }
    Base::AppFrame::IAppBase* app = CAppManager::GetInstance()->GetAppBase();
    Base::AppFrame::IWindow* window = app ? app->GetWindow() : nullptr;
    if (!window || window->IsIconic() || !m_Config || _Config(CONFIG_MOVIE_FINISHED) != 0 ||
        _Config(CONFIG_EXTRA_CONTENT) == 0 || m_Movie->IsPlay())
      return 0;
    const double position = m_Movie->GetPosition(), duration = m_Movie->GetDuration();
    // A looped movie standing at its end is rewound before it plays again.
    if (m_Loop > 0 && position > 0 && duration != 0 && duration <= position) {
      m_Movie->SetPosition(0);
      m_Hold = false;
    }
    m_Movie->Play();
    m_IsPlaying = true;
  }
  return 0;
}

void CTalkCgImageMovie::_PauseAndKeepPosition() {
  m_Movie->Pause();
  const double position = m_Movie->GetPosition(), duration = m_Movie->GetDuration();
  // Only a position inside the movie is stored: with a duration of 30, 12 is recorded, while 30
  // rewinds to 0.
  if (position == -1 || duration == 0 || duration <= position) {
    m_Movie->SetPosition(0);
    DebugTrace("ムービーを最初へ");
  } else if (m_Manager) {
    m_Manager->StoreMoviePosition(position);
  }
}

void CTalkCgImageMovie::_LateLoad() {
  const std::string file = m_Config->GlobalString[GLOBAL_STRING_MOVIE_FILE];
  const int loop = m_Config->GlobalData[GLOBAL_MOVIE_LOOP];
  if (!Create(file, loop)) {
    const size_t extension = file.find(".wmv");
    if (extension == std::string::npos) {
      DebugTrace("ムービーよみこみ失敗");
    } else {
      // Second try without the extension: "a.wmv" is loaded as "a".
      if (!Create(std::string(file).erase(extension, 4), loop)) DebugTrace("ムービーよみこみ失敗");
      DebugTrace("ムービーを読み込んだよ");
    }
  }
  double position = 0;
  if (m_Manager && m_Manager->FindMoviePosition(&position)) m_Movie->SetPosition(position);
  m_Config->GlobalData[GLOBAL_MOVIE_LOADED] = 1;
  // Open may have set the hold and zeroed the loop for a finished movie; both are overridden here.
  m_Hold = false;
  m_IsPlaying = true;
  m_Loop = loop;
  // A looping movie restored within 0.1 of its end starts over: with a duration of 30, 29.95
  // becomes 0.
  if (m_Loop != 0 && m_Movie->GetDuration() - 0.1 <= m_Movie->GetPosition()) m_Movie->SetPosition(0);
}

void CTalkCgImageMovie::OnUpdateConfig(CConfigData* config) {
  // The first configuration received is kept; later calls read that one, whatever they pass.
  if (!m_Config) m_Config = config;
  const int extra = _Config(CONFIG_EXTRA_CONTENT);
  const bool loaded = m_Config->GlobalData[GLOBAL_MOVIE_LOADED] != 0;
  if (extra == 1 && !loaded) {
    _LateLoad();
  } else if (extra == 1 || (extra == 0 && loaded)) {
    // Playback is only paused here; with extra content on, a later Update can resume it, and with
    // it off the hold hides the picture.
    _PauseAndKeepPosition();
    m_Loop = m_Config->GlobalData[GLOBAL_MOVIE_LOOP];
    m_IsPlaying = true;
    m_Hold = extra == 0;
  } else if (extra == 0) {
    m_Hold = true;
  }
}

}  // namespace VostGameSDK4th::GameLibrary
