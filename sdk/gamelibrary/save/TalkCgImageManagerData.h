// The stored state of the CG layers: one record per layer with its load arguments and every
// setting made since, plus the running shake and motion blur.
#pragma once

#include <list>
#include <string>

#include "sdk/gamelibrary/save/SaveRecord.h"

namespace VostGameSDK4th::GameLibrary {

// The set-up of a particle layer.
struct ParticleInitializeInfo : SaveRecordOf<ParticleInitializeInfo> {
  std::string m_ImageFile[5];
  float m_SpeedFactor = 0;
  float m_SwayFactor = 0;
  int32_t m_Direction = 0;
  int32_t m_WindowWidth = 0;
  int32_t m_Amount = 0;
  float m_EmitterX = 0;
  float m_EmitterY = 0;

  // Stored size without the bytes of the five names.
  static constexpr uint32_t kFixedBytes = 48;

  void Serialize(IArchive* archive) override;
  bool operator==(const ParticleInitializeInfo&) const = default;
};

struct TalkCgImageManagerData : SaveRecordOf<TalkCgImageManagerData> {
  // One layer. Pairs (sizes and points) are stored as two int32, first then second. Fields
  // named m_Reserved* are kept and copied for the files that carry them; no layer reads them.
  struct GraphicsData : SaveRecordOf<GraphicsData> {
    bool m_Valid = false;
    bool m_Shown = false;
    int32_t m_Type = 0;
    int32_t m_Id = 0;
    std::string m_FileName;
    int32_t m_AnimeParam1 = 0;
    int32_t m_AnimeParam2 = 0;
    bool m_AnimeFlag = false;
    int32_t m_DrawMode = 0;
    uint32_t m_Color = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_TextEffectColor = 0;
    int32_t m_TextEffect = 0;
    int32_t m_TextFaceType = 0;
    int32_t m_ReservedWidth = 0;
    int32_t m_ReservedHeight = 0;
    int32_t m_AuraKind = 0;
    int32_t m_ZangekiKind = 0;
    int32_t m_ZangekiParam1 = 0;
    int32_t m_ZangekiParam2 = 0;
    float m_ScrollSpeedX = 0;
    float m_ScrollSpeedY = 0;
    int32_t m_ParticleKind = 0;
    ParticleInitializeInfo m_ParticleInfo;
    int32_t m_SandSpeed = 0;
    int32_t m_SandRotation = 0;
    int32_t m_SandMaxCount = 0;
    int32_t m_RainSpeed = 0;
    int32_t m_RainRotation = 0;
    int32_t m_RainMaxCount = 0;
    int32_t m_RainExSpeed = 0;
    int32_t m_RainExExtra = 0;
    int32_t m_RainExMaxCount = 0;
    int32_t m_RainExCenterX = 0;
    int32_t m_RainExCenterY = 0;
    int32_t m_PosX = 0;
    int32_t m_PosY = 0;
    int32_t m_Rotate = 0;
    int32_t m_RotateCenterX = 0;
    int32_t m_RotateCenterY = 0;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    int32_t m_ScaleCenterX = 0;
    int32_t m_ScaleCenterY = 0;
    int32_t m_Bright = 256;
    float m_Matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool m_BlurOn = false;
    int32_t m_Blur = 0;
    int32_t m_InMotionKind = 0;
    int32_t m_InMotionFrames = 0;
    int32_t m_OutMotionKind = 0;
    int32_t m_OutMotionFrames = 0;
    bool m_WaveOn = false;
    int32_t m_WaveSpeed = 0;
    int32_t m_WavePitch = 0;
    int32_t m_WaveAmplitude = 0;
    bool m_AnimeRunning = false;
    bool m_AnimeLoop = false;
    std::string m_AnimeText;
    int32_t m_AnimeFrame = 0;
    int32_t m_AnimeEndPosX = 0;
    int32_t m_AnimeEndPosY = 0;
    int32_t m_AnimeEndBright = 256;
    int32_t m_AnimeEndBlur = 0;
    float m_AnimeEndScaleX = 1.0f;
    float m_AnimeEndScaleY = 1.0f;
    int32_t m_AnimeEndScaleCenterX = 0;
    int32_t m_AnimeEndScaleCenterY = 0;
    int32_t m_AnimeEndRotate = 0;
    int32_t m_AnimeEndRotateCenterX = 0;
    int32_t m_AnimeEndRotateCenterY = 0;
    int32_t m_Reserved[10] = {};
    int32_t m_DesignPosX = 0;
    int32_t m_DesignPosY = 0;
    int32_t m_AnimeEndPosZ = 0;
    bool m_ReservedFlag = false;
    double m_MoviePosition = 0;
    int32_t m_MovieLoop = 0;
    int32_t m_ReservedValue = 0;

    // Stored size without the bytes of its seven strings.
    static constexpr uint32_t kFixedBytes = 440;

    void Serialize(IArchive* archive) override;
    bool operator==(const GraphicsData&) const = default;
  };

  std::list<GraphicsData> m_GraphicsList;
  bool m_ShakeOn = false;
  int32_t m_ShakeKind = 0;
  bool m_MotionBlurOn = false;
  int32_t m_MotionBlurLevel = 0;

  void Serialize(IArchive* archive) override;
  // The first record with this layer id, or null.
  GraphicsData* Find(int id);
  // Erases the first record with this layer id, if any.
  void Remove(int id);
  bool operator==(const TalkCgImageManagerData&) const = default;
};

}  // namespace VostGameSDK4th::GameLibrary
