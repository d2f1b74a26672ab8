/*
 * Turns a kind number into a new motion texture through a table of creation functions, one for
 * each concrete class. The caller owns the result and gives it back through the factory's Release,
 * which deletes it through the virtual destructor.
 */
#include "sdk/gamebase/motion/MotionTextureFactory.h"

#include "sdk/gamebase/motion/MoveMotionTexture.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"
#include "sdk/gamebase/motion/ZyamizyamiMotionTexture.h"

namespace VostGameSDK4th::GameBase {

namespace {

// Gives every class the same function signature so that one table can hold them all; Motion must
// be constructible without arguments.
template <class Motion>
CMotionTextureBase* Make() {
  return new Motion;
}

using Maker = CMotionTextureBase* (*)();

// Index = kind - 1.
constexpr Maker kMakers[] = {
    Make<CFadeMotionTexture>,
    Make<CZoom1MotionTexture>,      Make<CZoomFade1MotionTexture>,
    Make<CZoom2MotionTexture>,      Make<CZoomFade2MotionTexture>,
    Make<CZoom3MotionTexture>,      Make<CZoomFade3MotionTexture>,
    Make<CZoom4MotionTexture>,      Make<CZoomFade4MotionTexture>,
    Make<CZoom5MotionTexture>,      Make<CZoomFade5MotionTexture>,
    Make<CZoom6MotionTexture>,      Make<CZoomFade6MotionTexture>,
    Make<CZoom7MotionTexture>,      Make<CZoomFade7MotionTexture>,
    Make<CZoom8MotionTexture>,      Make<CZoomFade8MotionTexture>,
    Make<CZoom9MotionTexture>,      Make<CZoomFade9MotionTexture>,
    Make<CZoom10MotionTexture>,     Make<CZoomFade10MotionTexture>,
    Make<CZoom11MotionTexture>,     Make<CZoomFade11MotionTexture>,
    Make<CZoom12MotionTexture>,     Make<CZoomFade12MotionTexture>,
    Make<CMove1MotionTexture>,      Make<CMoveFade1MotionTexture>,
    Make<CMove2MotionTexture>,      Make<CMoveFade2MotionTexture>,
    Make<CMove3MotionTexture>,      Make<CMoveFade3MotionTexture>,
    Make<CMove4MotionTexture>,      Make<CMoveFade4MotionTexture>,
    Make<CMove5MotionTexture>,      Make<CMoveFade5MotionTexture>,
    Make<CMove6MotionTexture>,      Make<CMoveFade6MotionTexture>,
    Make<CRotate1MotionTexture>,    Make<CRotateFade1MotionTexture>,
    Make<CRotate2MotionTexture>,    Make<CRotateFade2MotionTexture>,
    Make<CZyamizyami1MotionTexture>, Make<CZyamizyami2MotionTexture>,
};
constexpr int kKinds = int(sizeof(kMakers) / sizeof(kMakers[0]));
// Catches a row added or dropped, but not two rows swapped. The order is the numbering that
// callers' data relies on: zoom n is kind 2n and its fade 2n + 1, while move n is kind 24 + 2n, so
// CMove1MotionTexture is kind 26 at index 25.
static_assert(kKinds == 43, "kinds 1 to 43");

}  // namespace

CMotionTextureBase* CMotionTextureFactory::Create(int kind) {
  // The range test keeps the index inside the table: kind 43 reads entry 42, while 0 and negative
  // numbers fall through to the null motion.
  if (kind >= 1 && kind <= kKinds) return kMakers[kind - 1]();
  return new CNullMotionTexture;
}

}  // namespace VostGameSDK4th::GameBase
