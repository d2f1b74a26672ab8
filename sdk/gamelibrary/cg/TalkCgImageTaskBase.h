// The abstract picture layer of the talk player's CG manager: a task with placement, bright,
// blur, draw mode, wave, shake offset, motions and a thumbnail draw. A kind overrides what it
// supports; every other operation answers the shared default (nothing, 0, false or the
// identity). The base itself plays the sprite-info animation, a small keyed text whose lines
// move one attribute each from its running value to a new one over a number of frames.
#pragma once

#include "platform/d3d8/D3D8Types.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/task/Task.h"

#include <list>
#include <memory>
#include <string>

namespace VostGameSDK4th::GameLibrary {

class CConfigData;
class CTalkCgImageManager;

enum SpriteInfoTrackKind : int {
  SPRITE_INFO_POS_X = 0,
  SPRITE_INFO_POS_Y = 1,
  SPRITE_INFO_POS_Z = 2,
  SPRITE_INFO_SCALE = 3,
  SPRITE_INFO_SCALE_X = 4,
  SPRITE_INFO_SCALE_Y = 5,
  SPRITE_INFO_ROTATE = 6,
  SPRITE_INFO_BRIGHT = 7,
  SPRITE_INFO_BLUR = 8,
};

struct SPRITE_INFO_TRACK {
  int kind = SPRITE_INFO_POS_X;
  std::unique_ptr<Base::Math::ICounter> counter;
  int centerX = 0, centerY = 0;  // scale and rotation kinds
  int startFrame = 0;
};

// The running values of a sprite-info text: what the layer reports before the first line and
// what it will hold after the last.
struct SPRITE_INFO_VALUES {
  int pos[2] = {0, 0};
  int z = 0;
  int bright = 0;
  int blur = 0;
  float scaleX = 0.0f, scaleY = 0.0f;
  int scaleCenter[2] = {0, 0};
  int angle = 0;
  int rotateCenter[2] = {0, 0};
};

class ITalkCgImageTaskBase : public GameBase::ITask {
 public:
  ITalkCgImageTaskBase() = default;
  ITalkCgImageTaskBase(const ITalkCgImageTaskBase&) = delete;
  ITalkCgImageTaskBase& operator=(const ITalkCgImageTaskBase&) = delete;

  void Initialize() override {}
  void Update() override {}
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }
  // Frees every track with its counter.
  ~ITalkCgImageTaskBase() override;

  // The layer kind number 0..17.
  virtual int GetType() = 0;
  virtual void SetPosition(int, int) {}
  virtual void SetPositionZ(int) {}
  virtual void SetScale(float, float, int, int) {}
  virtual void SetRotate(int, int, int) {}
  virtual void SetMatrix(const float*) {}
  virtual void SetBright(int) {}
  virtual void SetBlur(int) {}
  virtual void SetDrawMode(int) {}
  virtual void GetPosition(int* x, int* y);
  virtual int GetPositionZ() { return 0; }
  // Kinds without scale or rotation leave the outputs as the caller set them.
  virtual void GetScale(float*, float*, int*) {}
  virtual void GetRotate(int*, int*) {}
  virtual void GetMatrix(float* matrix);
  virtual int GetBright() { return 0; }
  virtual int GetBlur() { return 0; }
  virtual int GetDrawMode() { return 0; }
  virtual void GetImageSize(int* width, int* height);
  virtual void SetWave(bool) {}
  virtual void SetWaveSpeed(int) {}
  virtual void SetWavePitch(int) {}
  virtual void SetWaveAmplitude(int) {}
  virtual bool IsWave() { return false; }
  virtual int GetWaveSpeed() { return 0; }
  virtual int GetWavePitch() { return 0; }
  virtual int GetWaveAmplitude() { return 0; }
  virtual void SetOffset(int, int) {}
  virtual void GetOffset(int* x, int* y);
  virtual void SetInMotion(int, int) {}
  virtual void SetOutMotion(int, int) {}
  virtual void BeginInMotion() {}
  virtual void EndInMotion() {}
  virtual void BeginOutMotion() {}
  virtual void EndOutMotion() {}

  // Sprite-info animation. The parsers end a running one-shot animation first, replace the
  // tracks and return the end values; they change no attribute of the layer otherwise.
  virtual void ClearSpriteInfoAnime();
  virtual void SetSpriteInfoAnime(const std::string& text, int* pos, int* bright, int* blur, float* scaleX,
                                  float* scaleY, int* scaleCenter, int* angle, int* rotateCenter);
  virtual void SetSpriteInfoAnimeText(const std::string& text);
  virtual void SetSpriteInfoAnime3D(const std::string& text, int* pos, int* z, int* bright, int* blur, float* scaleX,
                                    float* scaleY, int* scaleCenter, int* angle, int* rotateCenter);
  virtual void SetSpriteInfoAnime3DText(const std::string& text);
  virtual void StartSpriteInfoAnime(bool loop);
  // A one-shot animation jumps to its end state; a looping one stops where it is.
  virtual void EndSpriteInfoAnime();
  virtual bool IsSpriteInfoAnime() { return m_IsSpriteInfoAnime; }
  virtual void SetSpriteInfoAnimeFrame(int frame) { m_SpriteInfoAnimeFrame = frame; }
  virtual int GetSpriteInfoAnimeFrame() { return m_SpriteInfoAnimeFrame; }

  // The save thumbnail; by default the normal draw.
  virtual bool DrawSmall() {
    Draw();
    return true;
  }

  // Written by the manager into every layer; (-9999, -9999) while input is off.
  void SetPointerPos(int x, int y) {
    m_PointerPos[0] = x;
    m_PointerPos[1] = y;
  }
  POINT GetPointerPos() const { return POINT{m_PointerPos[0], m_PointerPos[1]}; }

  // A movie layer that plays.
  bool IsPlaying() const { return m_IsPlaying; }

  CConfigData* m_Config = nullptr;
  CTalkCgImageManager* m_Manager = nullptr;

 protected:
  // One animation step; the animating kinds call it at the end of their Update.
  void _UpdateSpriteInfoAnime();

  // What the configuration says (a layer without one: effects off, the 1280-wide screen).
  bool _IsScreenEffect() const;
  int _ScreenSizeIndex() const;
  // 1.0, 0.8 or 0.625 by the screen-size index (1.0 for any other index).
  float _ScreenSizeFactor() const;
  // The screen width over 1280.
  float _ScreenFactor() const;

  std::list<std::unique_ptr<SPRITE_INFO_TRACK>> m_SpriteInfoTrackList;
  bool m_IsSpriteInfoAnime = false;
  bool m_IsSpriteInfoAnimeLoop = false;
  int m_SpriteInfoAnimeFrame = 0;
  int m_Alpha = 255;
  int m_PointerPos[2] = {-9999, -9999};
  bool m_IsPlaying = false;

 private:
  SPRITE_INFO_VALUES _ParseSpriteInfo(const std::string& text, bool allowZ);
  // Applies the track's counter at `step`.
  void _ApplyTrack(SPRITE_INFO_TRACK& track, int step);
  void _DeleteTracks();
};

// The diffuse colour of a layer draw: (bright x alpha / 255) as the alpha, white.
inline D3DCOLOR LayerColor(int bright, int alpha) { return D3DCOLOR(bright * alpha / 255) << 24 | 0xFFFFFF; }

}  // namespace VostGameSDK4th::GameLibrary
