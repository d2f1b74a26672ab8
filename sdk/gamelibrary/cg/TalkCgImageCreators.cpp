#include "sdk/gamelibrary/cg/TalkCgImageCreators.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageAnime.h"
#include "sdk/gamelibrary/cg/TalkCgImageAnime2.h"
#include "sdk/gamelibrary/cg/TalkCgImageAura.h"
#include "sdk/gamelibrary/cg/TalkCgImageColor.h"
#include "sdk/gamelibrary/cg/TalkCgImageEffectParticles.h"
#include "sdk/gamelibrary/cg/TalkCgImageEye.h"
#include "sdk/gamelibrary/cg/TalkCgImageGlasses2.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/cg/TalkCgImageMovie.h"
#include "sdk/gamelibrary/cg/TalkCgImageNoise.h"
#include "sdk/gamelibrary/cg/TalkCgImageParticle1.h"
#include "sdk/gamelibrary/cg/TalkCgImageScroll.h"
#include "sdk/gamelibrary/cg/TalkCgImageText.h"
#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"
#include "sdk/gamelibrary/save/ConfigData.h"

#include <memory>
#include <tuple>

namespace VostGameSDK4th::GameLibrary {

namespace {

using GraphicsData = TalkCgImageManagerData::GraphicsData;
using Owner = CTalkCgImageManager*;
using Params = const GraphicsData&;
using Creator = std::unique_ptr<ITalkCgImageTaskBase> (*)(Owner, Params);

// The traces of the kinds that trace a failed load, each followed by the file name.
constexpr const char* kImageFailed = "CTalkCgImage::画像ロード失敗:";
constexpr const char* kAnimeFailed = "CTalkCgAnime::画像ロード失敗:";
constexpr const char* kFailed = "画像ロード失敗:";

// A new layer of the kind with the owner's configuration, kept when `load` succeeds on it.
template <class Layer, class Load>
std::unique_ptr<ITalkCgImageTaskBase> Build(Owner owner, const char* failureTrace, const std::string& file, Load load) {
  auto layer = std::make_unique<Layer>();
  layer->m_Config = owner->GetConfig();
  layer->m_Manager = owner;
  if (load(*layer)) return layer;
  if (failureTrace) DebugTrace("%s%s", failureTrace, file.c_str());
  return nullptr;
}

// The movie layer made whatever the extra-content switch says: it loads its movie now only while
// the switch is 1, and otherwise itself once the switch becomes 1 (see PlaceMovie).
bool CreateMovie(CTalkCgImageMovie& layer, const std::string& file, int loop) {
  const CConfigData* config = layer.m_Config;
  if (!config) return false;
  return config->ConfigData[CONFIG_EXTRA_CONTENT] != 1 || layer.Open(file, loop);
}

// The configuration keeps what the movie layer needs for a late load, and the layer listens to
// it. The configuration belongs to the owner's thread, so this waits until the layer is placed.
void PlaceMovie(CTalkCgImageMovie& layer, const std::string& file, int loop) {
  CConfigData* config = layer.m_Config;
  if (!config) return;
  const bool loaded = layer.GetMovie().HasGraph();
  if (loaded) layer.ClearMovieCleared();
  config->GlobalData[GLOBAL_MOVIE_LOADED] = loaded ? 1 : 0;
  config->GlobalData[GLOBAL_MOVIE_LOOP] = loop;
  config->GlobalString[GLOBAL_STRING_MOVIE_FILE] = file;
  config->AddNotifyUpdateConfig(&layer);
}

// A particle layer has run its first 1000 frames before it is first drawn.
bool CreateParticles(CTalkCgImageParticle1& layer, int kind, const ParticleInitializeInfo& info) {
  constexpr int kWarmUpFrames = 1000;
  if (!layer.Create(kind, info)) return false;
  for (int frame = 0; frame < kWarmUpFrames; ++frame) layer.Update();
  return true;
}

// One entry a record type: the layer kind it builds and its load step. A kind not built yet
// has none, so its loads fail as a failed creation does.
const Creator kCreators[kTalkCgRecordTypeCount] = {
    /* Image */
    [](Owner o, Params p) {
      return Build<CTalkCgImage>(o, kImageFailed, p.m_FileName, [&](CTalkCgImage& l) { return l.Load(p.m_FileName, false); });
    },
    /* Anime */
    [](Owner o, Params p) {
      return Build<CTalkCgImageAnime>(o, kAnimeFailed, p.m_FileName, [&](CTalkCgImageAnime& l) {
        if (!l.Create(p.m_FileName, p.m_AnimeParam1, p.m_AnimeFlag)) return false;
        l.SetSpeed(p.m_AnimeParam2);
        return true;
      });
    },
    /* Anime2 */
    [](Owner o, Params p) {
      return Build<CTalkCgImageAnime2>(o, kFailed, p.m_FileName, [&](CTalkCgImageAnime2& l) {
        return l.Load(p.m_FileName, p.m_AnimeParam2, p.m_AnimeFlag);
      });
    },
    /* Color */
    [](Owner o, Params p) {
      return Build<CTalkCgImageColor>(o, nullptr, p.m_FileName,
                                      [&](CTalkCgImageColor& l) { return l.Create(p.m_Width, p.m_Height, p.m_Color); });
    },
    /* Noise */
    [](Owner o, Params p) {
      return Build<CTalkCgImageNoise>(o, nullptr, p.m_FileName,
                                      [&](CTalkCgImageNoise& l) { return l.Create(p.m_Width, p.m_Height); });
    },
    /* NoiseEx */
    [](Owner o, Params p) {
      return Build<CTalkCgImageNoiseEx>(
          o, nullptr, p.m_FileName, [&](CTalkCgImageNoiseEx& l) { return l.Create(p.m_FileName, p.m_Width, p.m_Height); });
    },
    /* ScrollX: its drawing reads a configuration of its own, the base's sprite-info animation the base's */
    [](Owner o, Params p) {
      return Build<CTalkCgImageScrollX>(o, nullptr, p.m_FileName, [&](CTalkCgImageScrollX& l) {
        l.m_ScrollConfig = o->GetConfig();
        return l.Create(p.m_FileName, p.m_ScrollSpeedX);
      });
    },
    /* ScrollY */
    [](Owner o, Params p) {
      return Build<CTalkCgImageScrollY>(
          o, nullptr, p.m_FileName, [&](CTalkCgImageScrollY& l) { return l.Create(p.m_FileName, p.m_ScrollSpeedY); });
    },
    /* Sand */
    [](Owner o, Params p) {
      return Build<CTalkCgImageSand>(o, nullptr, p.m_FileName, [&](CTalkCgImageSand& l) {
        return l.Create(p.m_SandSpeed, p.m_SandRotation, p.m_SandMaxCount);
      });
    },
    /* Rain */
    [](Owner o, Params p) {
      return Build<CTalkCgImageRain>(o, nullptr, p.m_FileName, [&](CTalkCgImageRain& l) {
        return l.Create(p.m_RainSpeed, p.m_RainRotation, p.m_RainMaxCount);
      });
    },
    /* RainEx: the extra value is recorded, not passed */
    [](Owner o, Params p) {
      return Build<CTalkCgImageRainEx>(o, nullptr, p.m_FileName, [&](CTalkCgImageRainEx& l) {
        return l.Create(p.m_RainExSpeed, p.m_RainExMaxCount, p.m_RainExCenterX, p.m_RainExCenterY);
      });
    },
    /* Aura */
    [](Owner o, Params p) {
      return Build<CTalkCgImageAura>(o, nullptr, p.m_FileName,
                                     [&](CTalkCgImageAura& l) { return l.Create(p.m_FileName, p.m_AuraKind); });
    },
    /* Zangeki */
    [](Owner o, Params p) {
      return Build<CTalkCgImageZangeki>(o, nullptr, p.m_FileName, [&](CTalkCgImageZangeki& l) {
        return l.Create(p.m_ZangekiKind, p.m_ZangekiParam1, p.m_ZangekiParam2);
      });
    },
    /* Movie */
    [](Owner o, Params p) {
      return Build<CTalkCgImageMovie>(o, nullptr, p.m_FileName,
                                      [&](CTalkCgImageMovie& l) { return CreateMovie(l, p.m_FileName, p.m_MovieLoop); });
    },
    /* Text: colour, effect colour, effect, face type, font width and height after the text */
    [](Owner o, Params p) {
      return Build<CTalkCgImageText>(o, nullptr, p.m_FileName, [&](CTalkCgImageText& l) {
        return l.SetText(p.m_FileName, p.m_Color, p.m_TextEffectColor, p.m_TextEffect, p.m_TextFaceType, p.m_Width,
                         p.m_Height);
      });
    },
    /* Particle1: 1000 updates after a successful create */
    [](Owner o, Params p) {
      return Build<CTalkCgImageParticle1>(o, nullptr, p.m_FileName, [&](CTalkCgImageParticle1& l) {
        return CreateParticles(l, p.m_ParticleKind, p.m_ParticleInfo);
      });
    },
    /* Eye */
    [](Owner o, Params p) {
      return Build<CTalkCgImageEye>(o, nullptr, p.m_FileName, [&](CTalkCgImageEye& l) { return l.Load(p.m_FileName); });
    },
    /* Glasses2 */
    [](Owner o, Params p) {
      return Build<CTalkCgImageGlasses2>(o, kFailed, p.m_FileName, [&](CTalkCgImageGlasses2& l) { return l.Load(p.m_FileName); });
    },
};

template <class Key>
bool Same(Params a, Params b, Key key) {
  return key(a) == key(b);
}

}  // namespace

std::unique_ptr<ITalkCgImageTaskBase> CreateTalkCgLayer(CTalkCgImageManager* owner, int recordType,
                                                        const GraphicsData& params) {
  if (recordType < 0 || recordType >= kTalkCgRecordTypeCount || !kCreators[recordType]) return nullptr;
  return kCreators[recordType](owner, params);
}

void PlaceTalkCgLayer(ITalkCgImageTaskBase* layer, const GraphicsData& params) {
  if (params.m_Type != TalkCgRequestType_Movie) return;
  if (auto* movie = dynamic_cast<CTalkCgImageMovie*>(layer)) PlaceMovie(*movie, params.m_FileName, params.m_MovieLoop);
}

bool MatchesTalkCgRequest(int requestType, const GraphicsData& r, const GraphicsData& w) {
  switch (requestType) {
    case TalkCgRequestType_Image:
    case TalkCgRequestType_Movie:
    case TalkCgRequestType_Eye: return r.m_FileName == w.m_FileName;
    case TalkCgRequestType_Anime:
      return Same(r, w, [](Params g) { return std::tie(g.m_FileName, g.m_AnimeParam1, g.m_AnimeParam2, g.m_AnimeFlag); });
    case TalkCgRequestType_Anime2:
      return Same(r, w, [](Params g) { return std::tie(g.m_FileName, g.m_AnimeParam2, g.m_AnimeFlag); });
    case TalkCgRequestType_Color: return Same(r, w, [](Params g) { return std::tie(g.m_Color, g.m_Width, g.m_Height); });
    case TalkCgRequestType_Noise:
    case TalkCgRequestType_NoiseEx: return Same(r, w, [](Params g) { return std::tie(g.m_Width, g.m_Height); });
    case TalkCgRequestType_ScrollX: return Same(r, w, [](Params g) { return std::tie(g.m_FileName, g.m_ScrollSpeedX); });
    case TalkCgRequestType_ScrollY: return Same(r, w, [](Params g) { return std::tie(g.m_FileName, g.m_ScrollSpeedY); });
    case TalkCgRequestType_Sand:
      return Same(r, w, [](Params g) { return std::tie(g.m_SandSpeed, g.m_SandRotation, g.m_SandMaxCount); });
    case TalkCgRequestType_Rain:
      return Same(r, w, [](Params g) { return std::tie(g.m_RainSpeed, g.m_RainRotation, g.m_RainMaxCount); });
    case TalkCgRequestType_RainEx:
      return Same(r, w, [](Params g) {
        return std::tie(g.m_RainExSpeed, g.m_RainExExtra, g.m_RainExMaxCount, g.m_RainExCenterX, g.m_RainExCenterY);
      });
    case TalkCgRequestType_Aura: return Same(r, w, [](Params g) { return std::tie(g.m_FileName, g.m_AuraKind); });
    case TalkCgRequestType_Zangeki:
      return Same(r, w, [](Params g) { return std::tie(g.m_ZangekiKind, g.m_ZangekiParam1, g.m_ZangekiParam2); });
    case TalkCgRequestType_Text:
      return Same(r, w, [](Params g) {
        return std::tie(g.m_FileName, g.m_Color, g.m_TextEffectColor, g.m_TextEffect, g.m_TextFaceType, g.m_Width,
                        g.m_Height);
      });
    case TalkCgRequestType_Particle1:
      return Same(r, w, [](Params g) { return std::tie(g.m_ParticleKind, g.m_ParticleInfo); });
    default: return false;
  }
}

}  // namespace VostGameSDK4th::GameLibrary
