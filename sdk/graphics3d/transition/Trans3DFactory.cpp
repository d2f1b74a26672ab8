/*
 * Turns a transition id into a newly built effect object and takes it back again. One table holds,
 * for each id, the script name, a maker function and a rule for when the card gets the cross-fade
 * instead; both Create and the public name list draw on it. Create finds the row by position,
 * checks its rule against the device's capabilities and runs the chosen maker. Effects are built
 * in memory from MemoryAllocate, so they have to go back through Release and never through delete.
 */
#include "sdk/graphics3d/transition/Trans3DFactory.h"

#include <new>

#include "sdk/base/memory/Allocator.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/transition/Trans3DBit.h"
#include "sdk/graphics3d/transition/Trans3DBitmapFade.h"
#include "sdk/graphics3d/transition/Trans3DBlind.h"
#include "sdk/graphics3d/transition/Trans3DBlur.h"
#include "sdk/graphics3d/transition/Trans3DFade.h"
#include "sdk/graphics3d/transition/Trans3DMosaic.h"
#include "sdk/graphics3d/transition/Trans3DTriangleBreak.h"
#include "sdk/graphics3d/transition/Trans3DWave.h"
#include "sdk/graphics3d/transition/Trans3DZyamiZyami.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// When an id's own effect gives way to the cross-fade.
enum class Fallback {
  kNever,
  kMemory,             // the card has 40 MiB of texture memory or less
  kMemoryAndHardware,  // that, and no hardware transform and lighting either
};

// Lookups go by a row's position in kKinds, not by its id field, so rows must stay in id order.
struct Kind {
  int32_t id;
  const char* name;  // null: no script name
  // A plain function pointer keeps the table constexpr; no effect exists until Create calls it.
  ITrans3DBase* (*make)();
  Fallback fallback;
};

template <class Effect>
ITrans3DBase* Make() {
  void* place = MemoryAllocate(sizeof(Effect));
  // A failed allocation skips the constructor, and the null travels out through Create.
  return place ? new (place) Effect() : nullptr;
}

// Builds the script name and the class from one token: Blur1 gives "Trans_Blur1" and
// Make<CTrans3DBlur1>. Renaming a class here therefore also changes the name scripts use.
#define VOST_KIND(id, name, fallback) {id, "Trans_" #name, &Make<CTrans3D##name>, Fallback::fallback}
// Every id from -1 to 56 in order.
constexpr Kind kKinds[] = {
    VOST_KIND(-1, Flush, kNever),
    VOST_KIND(0, None, kNever),
    VOST_KIND(1, Fade, kNever),
    VOST_KIND(2, BitmapFade, kMemory),
    VOST_KIND(3, Bit1, kNever),
    VOST_KIND(4, Bit2, kNever),
    VOST_KIND(5, Bit3, kNever),
    VOST_KIND(6, Mosaic1, kMemoryAndHardware),
    VOST_KIND(7, MosaicFade1, kMemoryAndHardware),
    VOST_KIND(8, Mosaic2, kMemoryAndHardware),
    VOST_KIND(9, MosaicFade2, kMemoryAndHardware),
    VOST_KIND(10, Mosaic3, kMemoryAndHardware),
    VOST_KIND(11, MosaicFade3, kMemoryAndHardware),
    VOST_KIND(12, Wave1, kNever),
    VOST_KIND(13, Wave2, kNever),
    VOST_KIND(14, Wave3, kNever),
    VOST_KIND(15, Wave4, kNever),
    VOST_KIND(16, Wave5, kNever),
    VOST_KIND(17, Wave6, kNever),
    VOST_KIND(18, Zoom1, kNever),
    VOST_KIND(19, ZoomFade1, kNever),
    VOST_KIND(20, Zoom2, kNever),
    VOST_KIND(21, ZoomFade2, kNever),
    VOST_KIND(22, RotateZoom1, kNever),
    VOST_KIND(23, RotateZoomFade1, kNever),
    VOST_KIND(24, RotateZoom2, kNever),
    VOST_KIND(25, RotateZoomFade2, kNever),
    VOST_KIND(26, RotateZoom3, kNever),
    VOST_KIND(27, RotateZoomFade3, kNever),
    VOST_KIND(28, RotateZoom4, kNever),
    VOST_KIND(29, RotateZoomFade4, kNever),
    VOST_KIND(30, TriangleBreak1, kNever),
    VOST_KIND(31, TriangleBreakFade1, kNever),
    VOST_KIND(32, TriangleBreak2, kNever),
    VOST_KIND(33, TriangleBreakFade2, kNever),
    VOST_KIND(34, TriangleBreak3, kNever),
    VOST_KIND(35, TriangleBreakFade3, kNever),
    VOST_KIND(36, TriangleBreak4, kNever),
    VOST_KIND(37, TriangleBreakFade4, kNever),
    VOST_KIND(38, Blur1, kMemoryAndHardware),
    VOST_KIND(39, Blur2, kMemoryAndHardware),
    VOST_KIND(40, Blur3, kMemoryAndHardware),
    VOST_KIND(41, Blind1, kNever),
    VOST_KIND(42, BlindFade1, kNever),
    VOST_KIND(43, Blind2, kNever),
    VOST_KIND(44, BlindFade2, kNever),
    VOST_KIND(45, Blind3, kNever),
    VOST_KIND(46, BlindFade3, kNever),
    VOST_KIND(47, Blind4, kNever),
    VOST_KIND(48, BlindFade4, kNever),
    VOST_KIND(49, Blind5, kNever),
    VOST_KIND(50, BlindFade5, kNever),
    VOST_KIND(51, Blind6, kNever),
    VOST_KIND(52, BlindFade6, kNever),
    VOST_KIND(53, Zoom3, kNever),
    VOST_KIND(54, ZyamiZyami1, kMemory),
    VOST_KIND(55, ZyamiZyami2, kMemory),
    {56, nullptr, &Make<CTrans3DFlushFade>, Fallback::kNever},
};
#undef VOST_KIND
constexpr int kFirstId = -1;
constexpr int kLastId = 56;
// Checks only the row count, 56 - (-1) + 1 = 58. Two swapped rows would still compile and make the
// wrong effects.
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == kLastId - kFirstId + 1);

// Ids 0 to 55 land at the index equal to the id: index 38 takes row 39, Trans_Blur1. The flash's
// id of -1 cannot be an index, so it goes into the last slot.
constexpr std::array<TransitionName, kTransitionNameCount> NameTable() {
  std::array<TransitionName, kTransitionNameCount> names{};
  for (int id = 0; id <= 55; ++id) names[id] = {id, kKinds[id - kFirstId].name};
  names[56] = {-1, kKinds[0].name};
  return names;
}

// Exactly 40 MiB fails, and so do unknown capabilities.
bool PassesMemoryTest(const CD3DDeviceCaps* caps) {
  return caps && caps->m_TextureVideoMemory > kTextureMemory40MiB;
}

bool PassesHardwareTest(const CD3DDeviceCaps* caps) {
  return caps && (caps->m_Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
}

// With kMemoryAndHardware one passed test is enough to keep the effect: a 32 MiB card with
// hardware transform and lighting keeps the mosaics and blurs but loses the bitmap fade. Without
// capabilities both tests fail, so every rule except kNever gives the cross-fade.
bool FallsBack(Fallback fallback) {
  const CD3DDeviceCaps* caps = CD3DDeviceReference::GetDeviceCaps();
  switch (fallback) {
    case Fallback::kNever: return false;
    case Fallback::kMemory: return !PassesMemoryTest(caps);
    case Fallback::kMemoryAndHardware: return !PassesMemoryTest(caps) && !PassesHardwareTest(caps);
  }
  return false;
}

}  // namespace

const std::array<TransitionName, kTransitionNameCount> TransitionNameTable = NameTable();

ITrans3DBase* CTrans3DFactory::Create(int id) {
  // This check has to precede the indexing below, which has no bounds of its own.
  if (id < kFirstId || id > kLastId) return Make<CTrans3DNone>();
  const Kind& kind = kKinds[id - kFirstId];
  // The cross-fade draws only the old picture, while a blur or mosaic draws both, so the draw mode
  // must be taken from the object made and not from the id.
  return FallsBack(kind.fallback) ? Make<CTrans3DFade>() : kind.make();
}

void CTrans3DFactory::Release(ITrans3DBase* effect) {
  if (!effect) return;
  // Placement new is undone in two steps: the destructor first, then the memory.
  effect->~ITrans3DBase();
  MemoryFree(effect);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
