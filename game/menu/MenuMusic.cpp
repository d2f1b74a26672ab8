/*
 * Opens the menu track, records its volume scale in the application and starts it with a fade.
 */
#include "game/menu/MenuMusic.h"

#include "game/app/App.h"

namespace {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

constexpr int kMenuMusicScale = 500;
constexpr int kMenuMusicFadeMs = 500;

}  // namespace

void StartMenuMusic(Velmora::CApp& app) {
  app.m_BgmSound.Open("bgm\\M01.ogg");
  app.m_BgmVolumeScale = kMenuMusicScale;
  // A setting of 70 gives 70 * 500 / 100 = 350.
  app.m_BgmSound.SetVolumeLinear(app.GetConfigData().ConfigData[CONFIG_BGM_VOLUME] * kMenuMusicScale / 100);
  app.m_BgmSound.PlayFadeIn(0, kMenuMusicFadeMs, 0.0);
}
