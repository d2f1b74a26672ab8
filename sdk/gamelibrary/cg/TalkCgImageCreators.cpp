#include "sdk/gamelibrary/cg/TalkCgImageCreators.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageColor.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"

#include <tuple>

namespace VostGameSDK4th::GameLibrary {

namespace {

using GraphicsData = TalkCgImageManagerData::GraphicsData;
using Owner = CTalkCgImageManager*;
using Params = const GraphicsData&;
using Creator = ITalkCgImageTaskBase* (*)(Owner, Params);

// The traces of the kinds that trace a failed load, each followed by the file name.
constexpr const char* kImageFailed = "CTalkCgImage::画像ロード失敗:";

// A new layer of the kind with the owner's configuration, kept when `load` succeeds on it.
template <class Layer, class Load>
ITalkCgImageTaskBase* Build(Owner owner, const char* failureTrace, const std::string& file, Load load) {
  Layer* layer = new Layer();
  if (!layer) return nullptr;
  layer->m_Config = owner->GetConfig();
  layer->m_Manager = owner;
  if (load(*layer)) return layer;
  if (failureTrace) DebugTrace("%s%s", failureTrace, file.c_str());
  delete layer;
  return nullptr;
}

// One entry a record type: the layer kind it builds and its load step. A kind not built yet
// has none, so its loads fail as a failed creation does.
const Creator kCreators[kTalkCgRecordTypeCount] = {
    /* Image */
    [](Owner o, Params p) {
      return Build<CTalkCgImage>(o, kImageFailed, p.m_FileName, [&](CTalkCgImage& l) { return l.Load(p.m_FileName, false); });
    },
    /* Anime */ nullptr,
    /* Anime2 */ nullptr,
    /* Color */
    [](Owner o, Params p) {
      return Build<CTalkCgImageColor>(o, nullptr, p.m_FileName,
                                      [&](CTalkCgImageColor& l) { return l.Create(p.m_Width, p.m_Height, p.m_Color); });
    },
    /* Noise */ nullptr,
    /* NoiseEx */ nullptr,
    /* ScrollX */ nullptr,
    /* ScrollY */ nullptr,
    /* Sand */ nullptr,
    /* Rain */ nullptr,
    /* RainEx: the extra value is recorded, not passed */ nullptr,
    /* Aura */ nullptr,
    /* Zangeki */ nullptr,
    /* Movie */ nullptr,
    /* Text: colour, effect colour, effect, face type, font width and height after the text */ nullptr,
    /* Particle1: 1000 updates after a successful create */ nullptr,
    /* Eye */ nullptr,
    /* Glasses2 */ nullptr,
};

template <class Key>
bool Same(Params a, Params b, Key key) {
  return key(a) == key(b);
}

}  // namespace

ITalkCgImageTaskBase* CreateTalkCgLayer(CTalkCgImageManager* owner, int recordType, const GraphicsData& params) {
  if (recordType < 0 || recordType >= kTalkCgRecordTypeCount || !kCreators[recordType]) return nullptr;
  return kCreators[recordType](owner, params);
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
