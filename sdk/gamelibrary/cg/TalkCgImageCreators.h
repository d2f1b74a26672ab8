// How the CG manager builds a layer of each kind from a load's arguments, and which waiting
// load request a load takes. Both are read from the record fields of the arguments.
#pragma once

#include "sdk/gamelibrary/save/TalkCgImageManagerData.h"

#include <memory>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageManager;
class ITalkCgImageTaskBase;

// A new layer of the record type (0..17) with the owner's configuration, loaded from the
// fields of `params`; null (after the kind's trace, if it has one) when it cannot be built.
std::unique_ptr<ITalkCgImageTaskBase> CreateTalkCgLayer(CTalkCgImageManager* owner, int recordType,
                                                        const TalkCgImageManagerData::GraphicsData& params);

// The part of a layer's making that touches the configuration, done on the owner's thread once
// the layer is in place: a layer built ahead on the preload thread must not write the
// configuration, nor join its listeners, while the owner's thread walks them.
void PlaceTalkCgLayer(ITalkCgImageTaskBase* layer, const TalkCgImageManagerData::GraphicsData& params);

// Whether a waiting request of the request type answers a load of that type with `wanted`:
// every field that the type's load compares is equal.
bool MatchesTalkCgRequest(int requestType, const TalkCgImageManagerData::GraphicsData& request,
                          const TalkCgImageManagerData::GraphicsData& wanted);

}  // namespace VostGameSDK4th::GameLibrary
