// The owner of the talk player's picture layers. Every layer has an id and lives in a task
// control under the task id 2 x id, so that the picture can change through a transition; every
// load and setting is recorded, so that the picture can be rebuilt from the record alone. A
// worker thread can build layers ahead of their loads from queued requests. The manager also
// shakes the whole picture and draws the small picture of save thumbnails.
#pragma once

#include "sdk/base/math/Random.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/gamebase/task/TaskControlWithTrans.h"
#include "sdk/gamelibrary/cg/CgPreloader.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/save/TalkCgImageManagerData.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

#include <list>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameBase {
class CTexturePool;
}

namespace VostGameSDK4th::GameLibrary {

// The kind a layer answers with GetType.
enum TalkCgImageType : int {
  TalkCgImageType_Image = 0,
  TalkCgImageType_Anime = 1,
  TalkCgImageType_Anime2 = 2,
  TalkCgImageType_Color = 3,
  TalkCgImageType_Aura = 4,
  TalkCgImageType_Noise = 5,
  TalkCgImageType_NoiseEx = 6,
  TalkCgImageType_Rain = 7,
  TalkCgImageType_RainEx = 8,
  TalkCgImageType_ScrollX = 9,
  TalkCgImageType_ScrollY = 10,
  TalkCgImageType_Sand = 11,
  TalkCgImageType_Zangeki = 12,
  TalkCgImageType_Movie = 13,
  TalkCgImageType_Text = 14,
  TalkCgImageType_Particle1 = 15,
  TalkCgImageType_Eye = 16,
  TalkCgImageType_Glasses2 = 17,
};

// The manager owns its preload queue and worker, which build layers through the manager's
// `MakeRequestedLayer` alone; the queue's lock is the manager's lock (see CgPreloader.h).
class CTalkCgImageManager : public GameBase::ITask, public INotifyUpdateConfig, private ICgLayerMaker {
 public:
  using GraphicsData = TalkCgImageManagerData::GraphicsData;
  // Fixed layer ids.
  static constexpr int kBaseLayerId = -999999;
  static constexpr int kMovieLayerId = 102;
  static constexpr int kZangekiLayerId = 100001;
  // The preload thread runs only on cards with more texture memory than this.
  static constexpr DWORD kPreloadTextureMemory = 0x2800000;

  // Neither the configuration nor the pool is owned; both outlive the manager.
  CTalkCgImageManager(CConfigData* config, GameBase::CTexturePool* texturePool);
  ~CTalkCgImageManager() override;
  CTalkCgImageManager(const CTalkCgImageManager&) = delete;
  CTalkCgImageManager& operator=(const CTalkCgImageManager&) = delete;

  GameBase::CTexturePool* GetTexturePool() { return m_TexturePool; }
  CConfigData* GetConfig() { return m_Config; }

  // Transition ended, motion blur stopped, shake ended, every layer and record gone, queue cleared.
  void Reset();

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void DrawCapture() override { Draw(); }
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override {}
  void OnUpdateConfig(CConfigData* config) override;

  // Loads: true when the new layer is in the task control. Immediate layers join the current
  // picture, others the picture the next transition brings in.
  bool LoadImage(int id, bool immediate, const std::string& file);
  bool LoadImageAnime(int id, bool immediate, const std::string& file, int frameCount, int speed, bool crossFade);
  bool LoadImageAnime2(int id, const std::string& file, int speed, bool loop);
  bool LoadImageColor(int id, bool immediate, unsigned argb, int width, int height);
  bool LoadImageNoise(int id, bool immediate, int width, int height);
  bool LoadImageNoiseEx(int id, bool immediate, const std::string& file, int width, int height);
  bool LoadImageScrollX(int id, bool immediate, const std::string& file, float speed);
  bool LoadImageScrollY(int id, bool immediate, const std::string& file, float speed);
  bool LoadImageSand(int id, bool immediate, int speed, int rotation, int maxCount);
  bool LoadImageRain(int id, bool immediate, int speed, int rotation, int maxCount);
  bool LoadImageRainEx(int id, bool immediate, int speed, int extra, int maxCount, int centerX, int centerY);
  bool LoadImageAura(int id, bool immediate, const std::string& file, int kind);
  bool LoadImageZangeki(int kind, int param1, int param2);
  // Neither ends a transition nor deletes an older movie layer: while one is there, the load fails.
  bool LoadImageMovie(int id, bool immediate, const std::string& file, int loop);
  bool LoadImageText(int id, bool immediate, const std::string& text, unsigned color, unsigned effectColor,
                     int effect, int faceType, int fontWidth, int fontHeight);
  bool LoadImageParticle1(int id, bool immediate, int kind, const ParticleInitializeInfo& info);
  bool LoadImageEye(int id, const std::string& file);
  bool LoadImageGlasses2(int id, bool immediate, const std::string& file);

  // Not immediate: the layer stays in the old picture until the next transition ends.
  void DeleteImage(int id, bool immediate);
  // Every layer of an even task id; the recorded shake and motion blur stay.
  void DeleteImageAll(bool immediate);
  ITalkCgImageTaskBase* GetImage(int id);
  bool IsMoviePlaying();
  void UpdateMovieLayer();
  // The mouse position for every layer; (-9999, -9999) while input is off.
  void SetPointerPos(int x, int y);
  // The small pictures of every layer of an even task id, lowest first.
  void DrawCaptureSmall();

  // Per-layer operations: nothing (or the neutral answer) for an id without a layer.
  virtual void SetPosition(int id, int x, int y);
  virtual void SetScale(int id, float sx, float sy, int centerX, int centerY);
  virtual void SetRotate(int id, int angle, int centerX, int centerY);
  virtual void SetMatrix(int id, const float* matrix);
  virtual void SetBright(int id, int bright);
  virtual void SetBlur(int id, int blur);
  virtual void SetDrawMode(int id, int mode);
  virtual void GetPosition(int id, int* x, int* y);
  virtual void GetScale(int id, float* sx, float* sy, int* center);
  virtual void GetRotate(int id, int* angle, int* center);
  virtual void GetMatrix(int id, float* matrix);
  virtual int GetBright(int id);
  virtual int GetBlur(int id);
  virtual int GetDrawMode(int id);
  virtual void GetImageSize(int id, int* width, int* height);
  virtual void SetWave(int id, bool on);
  virtual void SetWaveSpeed(int id, int speed);
  virtual void SetWavePitch(int id, int pitch);
  virtual void SetWaveAmplitude(int id, int amplitude);
  virtual bool IsWave(int id);
  virtual int GetWaveSpeed(int id);
  virtual int GetWavePitch(int id);
  virtual int GetWaveAmplitude(int id);
  virtual void SetInMotion(int id, int kind, int frames);
  virtual void SetOutMotion(int id, int kind, int frames);
  virtual void BeginInMotion(int id);
  virtual void EndInMotion(int id);
  virtual void BeginOutMotion(int id);
  virtual void EndOutMotion(int id);
  virtual void ClearSpriteInfoAnime(int id);
  virtual void SetSpriteInfoAnime(int id, const std::string& text, int* pos, int* bright, int* blur, float* scaleX,
                                  float* scaleY, int* scaleCenter, int* angle, int* rotateCenter);
  virtual void SetSpriteInfoAnimeText(int id, const std::string& text);
  virtual void SetSpriteInfoAnime3D(int id, const std::string& text, int* pos, int* z, int* bright, int* blur,
                                    float* scaleX, float* scaleY, int* scaleCenter, int* angle, int* rotateCenter);
  virtual void SetSpriteInfoAnime3DText(int id, const std::string& text);
  virtual void StartSpriteInfoAnime(int id, bool loop);
  virtual void EndSpriteInfoAnime(int id);
  virtual bool IsSpriteInfoAnime(int id);
  virtual void SetSpriteInfoAnimeFrame(int id, int frame);
  virtual int GetSpriteInfoAnimeFrame(int id);

  // Screen-wide operations. With screen effects off a transition runs as kind 0 over 0 frames
  // and a motion blur is only recorded, to start when effects come on.
  virtual bool StartTrans(int kind, int frames);
  virtual void EndTrans();
  virtual bool IsTrans();
  virtual bool StartFadeTrans(int kind, int a, int b, int c, int d);
  virtual bool SetMotionBlur(int level);
  virtual void FadeMotionBlur(int frames);
  virtual void StopMotionBlur();
  virtual bool IsMotionBlur();
  virtual bool BeginShake(int kind);
  // Gradual: the shake ends at the next point of its cycle.
  virtual void EndShake(bool gradual);
  virtual bool IsShake();

  // Save records: the live record with the running animations' frames, and the picture rebuilt
  // from a record.
  void GetSaveData(TalkCgImageManagerData& out);
  void SetSaveData(const TalkCgImageManagerData& data);

  // The preload queue.
  void ClearRequest();
  // False only while a movie request of exactly this file waits.
  bool HasNoMovieRequest(const std::string& file);
  // The queue itself, for a producer: nothing in the manager adds to it; a producer appends
  // requests under its lock (the manager's) and sets its request event.
  CCgPreloader& GetPreloader() { return m_Preloader; }

  // The live record, for the layers that store state of their own in it (the movie's position).
  TalkCgImageManagerData& GetLiveSaveData() { return m_SaveData; }
  // The movie's play position in the live record of the movie layer (102), under the lock, so
  // that a later load of the movie starts there; false when there is no such record.
  bool StoreMoviePosition(double position);
  bool FindMoviePosition(double* position);
  GameBase::CTaskControlWithTrans& GetTaskControl() { return m_TaskControl; }

 protected:
  // Builds a layer of the record type from the request fields; null when it cannot.
  std::unique_ptr<ITalkCgImageTaskBase> _CreateLayer(int recordType, const GraphicsData& params);
  bool _BeginShake(int kind);
  void _EndShake(bool gradual);
  void _UpdateShake();
  void _SetAllLayerOffset(int x, int y);

 private:
  Base::Thread::CCriticalSection& GetLock() { return m_Preloader.Lock(); }
  // A preload pass's layer, built as a load would build it.
  std::unique_ptr<ITalkCgImageTaskBase> MakeRequestedLayer(int type, const GraphicsData& params) override {
    return _CreateLayer(type, params);
  }
  enum class LoadRule { kReplaceOld, kKeepOld };
  // The shared load: the old layer replaced (or kept), a waiting request taken or the layer
  // created, then added and recorded.
  bool _Load(int id, bool immediate, LoadRule rule, const GraphicsData& params, int requestType);
  // The record of the id, or null; and the layer with it.
  GraphicsData* _Record(int id) { return m_SaveData.Find(id); }
  // Calls `act` on the layer of the id when there is one.
  template <class Act>
  void _WithLayer(int id, Act act);
  // The layer's answer, or `fallback` without a layer.
  template <class Value, class Ask>
  Value _Ask(int id, Value fallback, Ask ask);
  // Calls `write` on the record of the id when there is one.
  template <class Write>
  void _Recorded(int id, Write write);
  // One per-layer setting, under the lock: the sprite-info animation ended first or left
  // running, then `act` on the layer and `write` on its record where they exist.
  enum class Animation { kEnds, kRuns };
  template <class Act, class Write>
  void _Apply(int id, Animation animation, Act act, Write write);
  void _Motion(int id, void (ITalkCgImageTaskBase::*motion)(), bool shown);
  void _RecordAnime(int id, const std::string& text, const SPRITE_INFO_VALUES& end, const int* z);
  static SPRITE_INFO_VALUES _Values(const int* pos, const int* bright, const int* blur, const float* scaleX,
                                    const float* scaleY, const int* scaleCenter, const int* angle,
                                    const int* rotateCenter);
  // A design-space position at the configuration's screen size.
  POINT _ToScreen(int x, int y) const;
  std::vector<int> _TaskIds();
  // A layer killed at once is destroyed only at the control's next Update; until then it must not
  // hear configuration changes meant for a layer made again under its id.
  void _StopListening(int32_t taskId);
  int _ScreenSizeIndex() const;
  bool _IsScreenEffect() const;
  POINT _ShakeOffset();
  int _SwingStep();
  bool _LoadRecord(const GraphicsData& record);
  void _ReplayRecord(const GraphicsData& record);

  Base::Graphics::Graphics3D::CTrans3DFactory m_TransFactory;
  GameBase::CTaskControlWithTrans m_TaskControl;
  CConfigData* m_Config;
  GameBase::CTexturePool* m_TexturePool;
  TalkCgImageManagerData m_SaveData;
  bool m_Shake = false;
  bool m_ShakeEnding = false;
  int m_ShakeKind = 0;
  int m_ShakeCount = 0;
  Base::Math::CRandom m_Random;
  // Last: its worker ends before the layers and record it builds for go.
  CCgPreloader m_Preloader{this};
};

}  // namespace VostGameSDK4th::GameLibrary
