// The movie layer: a movie played into a texture and drawn across the screen width, once or in a
// loop. It pauses with the window, follows the sound-effect volume and the extra-content switch
// of the configuration (no movie while it is off), and keeps the movie-finished flag there.
#pragma once

#include "sdk/base/window/WinMsgHook.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/multimedia/MovieTexture.h"

#include <memory>
#include <string>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageMovie : public ITalkCgImageTaskBase,
                          public Base::AppFrame::IWinMsgHook,
                          public INotifyUpdateConfig {
 public:
  static constexpr int kType = 13;

  // Listens to the calling thread's window; the movie object may be a stand-in.
  explicit CTalkCgImageMovie(std::unique_ptr<Base::Multimedia::CMovieTexture> movie = nullptr);
  ~CTalkCgImageMovie() override;

  int GetType() override { return kType; }
  void Update() override;
  void Draw() override;
  // Save thumbnails leave the movie out.
  bool DrawSmall() override { return true; }

  void BeginInMotion() override;
  void EndInMotion() override;
  void BeginOutMotion() override;
  void EndOutMotion() override;

  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnUpdateConfig(CConfigData* config) override;

  // Loads the movie without starting it; held at its end when the movie-finished flag is set.
  bool Create(const std::string& fileName, int loop);
  // Create in two halves: the load, which writes nothing of the configuration (it may run on
  // the preload thread), and the configuration's movie-cleared flag cleared (the owner's thread).
  bool Open(const std::string& fileName, int loop);
  void ClearMovieCleared();

  bool IsHold() const { return m_Hold; }
  int GetLoop() const { return m_Loop; }
  Base::Multimedia::CMovieTexture& GetMovie() { return *m_Movie; }

 private:
  int& _Config(int index) { return m_Config->ConfigData[index]; }
  // Pauses, then rewinds a movie at its end or keeps its position in the owner's live record.
  void _PauseAndKeepPosition();
  // Loads the movie named in the configuration now that extra content is on.
  void _LateLoad();

  std::unique_ptr<Base::Multimedia::CMovieTexture> m_Movie;
  int m_Loop = 0;
  bool m_Hold = false;
};

}  // namespace VostGameSDK4th::GameLibrary
