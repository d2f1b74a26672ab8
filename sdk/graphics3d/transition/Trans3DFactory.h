// Transition ids, the names scripts give them, and the factory that makes an effect of an id.
#pragma once

#include <array>
#include <cstdint>

#include "sdk/graphics3d/transition/Trans3DBase.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// A transition id: -1..56; any other id makes the empty transition.
enum TransType : int32_t {
  Trans_Flush = -1, Trans_None = 0, Trans_Fade, Trans_BitmapFade, Trans_Bit1, Trans_Bit2, Trans_Bit3,
  Trans_Mosaic1, Trans_MosaicFade1, Trans_Mosaic2, Trans_MosaicFade2, Trans_Mosaic3, Trans_MosaicFade3,
  Trans_Wave1, Trans_Wave2, Trans_Wave3, Trans_Wave4, Trans_Wave5, Trans_Wave6, Trans_Zoom1, Trans_ZoomFade1,
  Trans_Zoom2, Trans_ZoomFade2, Trans_RotateZoom1, Trans_RotateZoomFade1, Trans_RotateZoom2,
  Trans_RotateZoomFade2, Trans_RotateZoom3, Trans_RotateZoomFade3, Trans_RotateZoom4, Trans_RotateZoomFade4,
  Trans_TriangleBreak1, Trans_TriangleBreakFade1, Trans_TriangleBreak2, Trans_TriangleBreakFade2,
  Trans_TriangleBreak3, Trans_TriangleBreakFade3, Trans_TriangleBreak4, Trans_TriangleBreakFade4, Trans_Blur1,
  Trans_Blur2, Trans_Blur3, Trans_Blind1, Trans_BlindFade1, Trans_Blind2, Trans_BlindFade2, Trans_Blind3,
  Trans_BlindFade3, Trans_Blind4, Trans_BlindFade4, Trans_Blind5, Trans_BlindFade5, Trans_Blind6,
  Trans_BlindFade6, Trans_Zoom3, Trans_ZyamiZyami1, Trans_ZyamiZyami2, Trans_FlushFade,
};

struct TransitionName {
  int32_t id;
  const char* name;
};
// The ids 0..55 in order, then -1; the fading flash (56) has no name, so scripts cannot ask for it.
inline constexpr int kTransitionNameCount = 57;
extern const std::array<TransitionName, kTransitionNameCount> TransitionNameTable;

class ITrans3DFactory {
 public:
  // A new effect of the id, owned by the caller until it hands it to Release; null when out of memory.
  virtual ITrans3DBase* Create(int id) = 0;
  virtual void Release(ITrans3DBase* effect) = 0;
  virtual ~ITrans3DFactory() = default;
};

// Ids whose effect the card cannot carry get the cross-fade; the capabilities are read on every call.
class CTrans3DFactory : public ITrans3DFactory {
 public:
  ITrans3DBase* Create(int id) override;
  void Release(ITrans3DBase* effect) override;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
