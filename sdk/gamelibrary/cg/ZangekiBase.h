// The slash cut-in effects: scripted sequences of slash pictures revealed by wipes, white
// flashes, horizontal shakes, sparks and sounds in an 800 x 600 area. The area is drawn scaled to
// cover the screen, centred: a 16:9 screen cuts equal bands off its top and bottom.
// Every update is one frame; a step may wait, flash or run on into the next step at once.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/motion/SpriteTexture.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/sound/SoundEx.h"

#include <functional>
#include <memory>
#include <vector>

namespace VostGameSDK4th::GameLibrary {

class CConfigData;
class CSparkTexture;

class CZangekiBase : public GameBase::ITask {
 public:
  using SoundFactory = std::function<std::unique_ptr<Base::Sound::CSoundEx>()>;
  static constexpr int kChannels = 10;
  static constexpr int kAreaWidth = 800, kAreaHeight = 600;

  // The configuration is not owned. Without a factory the channels are plain sounds.
  explicit CZangekiBase(CConfigData* config, const SoundFactory& makeSound = nullptr);
  ~CZangekiBase() override = default;
  CZangekiBase(const CZangekiBase&) = delete;
  CZangekiBase& operator=(const CZangekiBase&) = delete;

  void Initialize() override {}
  // Parts, then a step unless waiting, then the flash count and the shake.
  void Update() override;
  // A white fill while flashing, else the sequence's parts.
  void Draw() override;
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  virtual void Start(int a, int b) = 0;
  virtual void End() { m_Step = 0; }
  virtual bool IsEnd() { return m_Step == 0; }
  // Copies the shake into the sprites and the sparks, then updates them.
  virtual void UpdateParts();
  // Runs the current step and every step that continues in the same frame.
  virtual void Step();
  virtual void DrawParts() = 0;
  virtual void RestoreParts();
  virtual void SuspendParts();
  virtual void ResumeParts();

  int GetStep() const { return m_Step; }
  int GetShakeMode() const { return m_ShakeMode; }
  int GetShakeOffsetX() const { return m_ShakeOffsetX; }
  int GetFlashFrames() const { return m_FlashFrames; }
  int GetWaitFrames() const { return m_WaitFrames; }
  // Where the area lands on the configuration's screen (the area itself while no size is known).
  GameBase::SPRITE_PLACEMENT GetScreenPlacement() const;

 protected:
  // One step; true when the next step runs in the same frame.
  virtual bool _StepOnce() = 0;
  virtual std::vector<GameBase::CSpriteTexture*> _Sprites() = 0;
  virtual CSparkTexture* _Spark() { return nullptr; }
  // The ITask operation on every part.
  void _ForEachPart(void (GameBase::ITask::*operation)());

  // Volume percent x sound-effect volume / 100 x 10 on the linear scale, centred, played once.
  void _PlaySound(int channel, int percent);
  bool _OpenSound(int channel, const char* fileName);
  void _StartShake(int mode);
  void _StopShake();
  void _UpdateShake();
  void _FillScreen(D3DCOLOR color);
  void _Flash(int frames) { m_FlashFrames = frames; }
  void _Wait(int frames) { m_WaitFrames = frames; }

  // Sets c0 for a wipe in the direction: 0 down, 1 up, 2 right, 3 left, over 10 frames.
  static void _SetWipe(Base::Math::CLinearCounter& c0, int direction);
  // One wipe frame of the sprite; true once c0 has reached its end.
  static bool _Wipe(GameBase::CSpriteTexture& sprite, int direction, Base::Math::CLinearCounter& c0);
  // One zoom frame: destination (-c0, -c1, c0 + 800, bottom), bottom = bottomBase (+ c1 when it
  // follows), alpha c2 when given; true once c0 has reached its end.
  static bool _Zoom(GameBase::CSpriteTexture& sprite, Base::Math::CLinearCounter& c0, Base::Math::CLinearCounter& c1,
                    Base::Math::CLinearCounter* c2, int bottomBase, bool bottomFollows);
  // Slash picture `index` of the fixed table into the sprite, with its wipe direction and c0;
  // an index outside the table loads nothing and sets nothing.
  static void _LoadSlashImage(GameBase::CSpriteTexture& sprite, int index, int* direction,
                              Base::Math::CLinearCounter& c0);
  // A hidden sprite would blend to no change: it is not drawn at all.
  void _DrawSprite(GameBase::CSpriteTexture& sprite) const {
    if (sprite.m_Alpha > 0) sprite.DrawPlaced(m_Placement);
  }
  static void _Show(GameBase::CSpriteTexture& sprite) { sprite.m_Alpha = 255; }
  static void _Hide(GameBase::CSpriteTexture& sprite) { sprite.m_Alpha = 0; }

  int m_ShakeMode = 0;
  int m_ShakeOffsetX = 0, m_ShakeOffsetY = 0;
  int m_ShakeCount = 0;
  int m_FlashFrames = 0;
  int m_WaitFrames = 0;
  CConfigData* m_Config;
  std::unique_ptr<Base::Sound::CSoundEx> m_Sound[kChannels];
  int m_Step = 0;
  // The screen placement of the draw in progress.
  GameBase::SPRITE_PLACEMENT m_Placement;
};

}  // namespace VostGameSDK4th::GameLibrary
