/*
 * Checks that the transition factory turns an id into the right effect class, and that the
 * simplest effects and the name table behave as expected. One table of ids, names, classes and
 * draw modes drives most of the factory checks, which compare the runtime type of each created
 * effect. Weak cards get the cross fade for some ids, decided from texture memory and hardware
 * transform at each Create. An effect goes back through Release, which destroys it and returns its
 * block to the framework's allocator. The direct effects share a global colour record that a test
 * must put back after changing it.
 */
#include <algorithm>
#include <mutex>
#include <new>
#include <typeinfo>

#include "sdk/base/math/SinTable.h"
#include "sdk/base/memory/Allocator.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"
#include "sdk/graphics3d/transition/Trans3DBit.h"
#include "sdk/graphics3d/transition/Trans3DBitmapFade.h"
#include "sdk/graphics3d/transition/Trans3DBlind.h"
#include "sdk/graphics3d/transition/Trans3DBlur.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"
#include "sdk/graphics3d/transition/Trans3DFade.h"
#include "sdk/graphics3d/transition/Trans3DMosaic.h"
#include "sdk/graphics3d/transition/Trans3DTriangleBreak.h"
#include "sdk/graphics3d/transition/Trans3DWave.h"
#include "sdk/graphics3d/transition/Trans3DZyamiZyami.h"

namespace Graphics3DTesting {
namespace {

// What the factory is expected to make for one id. The mode is the number from GetDrawMode: 0
// draws directly, 1 draws the old picture, 2 the new one and 3 both.
struct KindCase {
  int id;
  const char* name;
  const std::type_info* effect;
  int mode;
};

// Rows run without gaps from id -1, so the row of an id is at index id + 1: id 2 is at index 3.
// Other tests index the table that way, so a new row must keep the order. Id 56 has no name
// because the name table leaves it out.
const KindCase kKindCases[] = {
      {-1, "Trans_Flush", &typeid(G3D::CTrans3DFlush), 0},
      {0, "Trans_None", &typeid(G3D::CTrans3DNone), 0},
      {1, "Trans_Fade", &typeid(G3D::CTrans3DFade), 1},
      {2, "Trans_BitmapFade", &typeid(G3D::CTrans3DBitmapFade), 1},
      {3, "Trans_Bit1", &typeid(G3D::CTrans3DBit1), 1},
      {4, "Trans_Bit2", &typeid(G3D::CTrans3DBit2), 1},
      {5, "Trans_Bit3", &typeid(G3D::CTrans3DBit3), 1},
      {6, "Trans_Mosaic1", &typeid(G3D::CTrans3DMosaic1), 3},
      {7, "Trans_MosaicFade1", &typeid(G3D::CTrans3DMosaicFade1), 3},
      {8, "Trans_Mosaic2", &typeid(G3D::CTrans3DMosaic2), 3},
      {9, "Trans_MosaicFade2", &typeid(G3D::CTrans3DMosaicFade2), 3},
      {10, "Trans_Mosaic3", &typeid(G3D::CTrans3DMosaic3), 3},
      {11, "Trans_MosaicFade3", &typeid(G3D::CTrans3DMosaicFade3), 3},
      {12, "Trans_Wave1", &typeid(G3D::CTrans3DWave1), 1},
      {13, "Trans_Wave2", &typeid(G3D::CTrans3DWave2), 2},
      {14, "Trans_Wave3", &typeid(G3D::CTrans3DWave3), 3},
      {15, "Trans_Wave4", &typeid(G3D::CTrans3DWave4), 1},
      {16, "Trans_Wave5", &typeid(G3D::CTrans3DWave5), 2},
      {17, "Trans_Wave6", &typeid(G3D::CTrans3DWave6), 3},
      {18, "Trans_Zoom1", &typeid(G3D::CTrans3DZoom1), 2},
      {19, "Trans_ZoomFade1", &typeid(G3D::CTrans3DZoomFade1), 2},
      {20, "Trans_Zoom2", &typeid(G3D::CTrans3DZoom2), 1},
      {21, "Trans_ZoomFade2", &typeid(G3D::CTrans3DZoomFade2), 1},
      {22, "Trans_RotateZoom1", &typeid(G3D::CTrans3DRotateZoom1), 2},
      {23, "Trans_RotateZoomFade1", &typeid(G3D::CTrans3DRotateZoomFade1), 2},
      {24, "Trans_RotateZoom2", &typeid(G3D::CTrans3DRotateZoom2), 1},
      {25, "Trans_RotateZoomFade2", &typeid(G3D::CTrans3DRotateZoomFade2), 1},
      {26, "Trans_RotateZoom3", &typeid(G3D::CTrans3DRotateZoom3), 2},
      {27, "Trans_RotateZoomFade3", &typeid(G3D::CTrans3DRotateZoomFade3), 2},
      {28, "Trans_RotateZoom4", &typeid(G3D::CTrans3DRotateZoom4), 1},
      {29, "Trans_RotateZoomFade4", &typeid(G3D::CTrans3DRotateZoomFade4), 1},
      {30, "Trans_TriangleBreak1", &typeid(G3D::CTrans3DTriangleBreak1), 1},
      {31, "Trans_TriangleBreakFade1", &typeid(G3D::CTrans3DTriangleBreakFade1), 1},
      {32, "Trans_TriangleBreak2", &typeid(G3D::CTrans3DTriangleBreak2), 2},
      {33, "Trans_TriangleBreakFade2", &typeid(G3D::CTrans3DTriangleBreakFade2), 2},
      {34, "Trans_TriangleBreak3", &typeid(G3D::CTrans3DTriangleBreak3), 1},
      {35, "Trans_TriangleBreakFade3", &typeid(G3D::CTrans3DTriangleBreakFade3), 1},
      {36, "Trans_TriangleBreak4", &typeid(G3D::CTrans3DTriangleBreak4), 2},
      {37, "Trans_TriangleBreakFade4", &typeid(G3D::CTrans3DTriangleBreakFade4), 2},
      {38, "Trans_Blur1", &typeid(G3D::CTrans3DBlur1), 3},
      {39, "Trans_Blur2", &typeid(G3D::CTrans3DBlur2), 3},
      {40, "Trans_Blur3", &typeid(G3D::CTrans3DBlur3), 3},
      {41, "Trans_Blind1", &typeid(G3D::CTrans3DBlind1), 2},
      {42, "Trans_BlindFade1", &typeid(G3D::CTrans3DBlindFade1), 2},
      {43, "Trans_Blind2", &typeid(G3D::CTrans3DBlind2), 2},
      {44, "Trans_BlindFade2", &typeid(G3D::CTrans3DBlindFade2), 2},
      {45, "Trans_Blind3", &typeid(G3D::CTrans3DBlind3), 2},
      {46, "Trans_BlindFade3", &typeid(G3D::CTrans3DBlindFade3), 2},
      {47, "Trans_Blind4", &typeid(G3D::CTrans3DBlind4), 2},
      {48, "Trans_BlindFade4", &typeid(G3D::CTrans3DBlindFade4), 2},
      {49, "Trans_Blind5", &typeid(G3D::CTrans3DBlind5), 2},
      {50, "Trans_BlindFade5", &typeid(G3D::CTrans3DBlindFade5), 2},
      {51, "Trans_Blind6", &typeid(G3D::CTrans3DBlind6), 2},
      {52, "Trans_BlindFade6", &typeid(G3D::CTrans3DBlindFade6), 2},
      {53, "Trans_Zoom3", &typeid(G3D::CTrans3DZoom3), 3},
      {54, "Trans_ZyamiZyami1", &typeid(G3D::CTrans3DZyamiZyami1), 3},
      {55, "Trans_ZyamiZyami2", &typeid(G3D::CTrans3DZyamiZyami2), 3},
      {56, nullptr, &typeid(G3D::CTrans3DFlushFade), 0},};

class Trans3DFactoryTest : public GraphicsFixture {
 protected:
  // The class the factory makes for `id`, its mode checked, the effect given back.
  const std::type_info& Made(int id, int* mode = nullptr) {
    G3D::ITrans3DBase* effect = m_Factory.Create(id);
    EXPECT_NE(nullptr, effect) << id;
    // The type void matches no effect class, so the caller's comparison fails as well instead of
    // reading through null.
    if (!effect) return typeid(void);
    // The type is read before the release, because typeid looks at the live object. The reference
    // stays valid afterwards, since type_info objects last until the program ends.
    const std::type_info& made = typeid(*effect);
    if (mode) *mode = effect->GetDrawMode();
    m_Factory.Release(effect);
    return made;
  }
  // Changes this one capability bit and keeps the others as the card reported them.
  void SetHardwareTransform(bool on) {
    DWORD& caps = Caps()->m_Caps.DevCaps;
    caps = on ? (caps | D3DDEVCAPS_HWTRANSFORMANDLIGHT) : (caps & ~DWORD(D3DDEVCAPS_HWTRANSFORMANDLIGHT));
  }

  G3D::CTrans3DFactory m_Factory;
};

TEST_F(Trans3DFactoryTest, EveryIdGivesItsClassAndModeOnALargeCard) {
  StartFrame();
  for (const KindCase& kind : kKindCases) {
    int mode = -1;
    EXPECT_EQ(*kind.effect, Made(kind.id, &mode)) << kind.id;
    EXPECT_EQ(kind.mode, mode) << kind.id;
  }
  // Ids just past both ends of the table and far outside it give the effect that does nothing, not
  // null.
  for (int id : {57, -2, 1000, INT32_MIN}) EXPECT_EQ(typeid(G3D::CTrans3DNone), Made(id)) << id;
}

TEST_F(Trans3DFactoryTest, SmallCardsGetTheCrossFade) {
  // The cards separate the two conditions: 40 MiB fails the memory test with and without hardware
  // transform, 41 passes it without, and 8 with hardware transform shows that memory is then
  // ignored for some ids.
  const struct { DWORD textureMiB; bool hardwareTransform; } cards[] = {
      {40, false}, {40, true}, {41, false}, {8, true}};
  // These ids need the memory, and hardware transform does not make up for it.
  const int memoryIds[] = {2, 54, 55};
  // For these ids either enough memory or hardware transform will do.
  const int memoryOrHardwareIds[] = {6, 7, 8, 9, 10, 11, 38, 39, 40};
  for (const auto& card : cards) {
    Machine machine;
    machine.textureMiB = card.textureMiB;
    m_Frame.reset();
    StartFrame(machine);
    SetHardwareTransform(card.hardwareTransform);
    const bool enoughMemory = card.textureMiB > 40;  // exactly 0x2800000 bytes is not enough
    for (int id : memoryIds) {
      const std::type_info& expected = enoughMemory ? *kKindCases[id + 1].effect : typeid(G3D::CTrans3DFade);
      EXPECT_EQ(expected, Made(id)) << id << " at " << card.textureMiB << " MiB";
    }
    for (int id : memoryOrHardwareIds) {
      const bool own = enoughMemory || card.hardwareTransform;
      const std::type_info& expected = own ? *kKindCases[id + 1].effect : typeid(G3D::CTrans3DFade);
      EXPECT_EQ(expected, Made(id)) << id << " at " << card.textureMiB << " MiB";
    }
    EXPECT_EQ(typeid(G3D::CTrans3DWave1), Made(12));  // never falls back
  }
}

TEST_F(Trans3DFactoryTest, CapabilitiesAreReadOnEveryCall) {
  Machine machine;
  machine.textureMiB = 40;
  StartFrame(machine);
  SetHardwareTransform(false);
  EXPECT_EQ(typeid(G3D::CTrans3DFade), Made(6));
  // The same factory on the same device now answers differently, so the result of the first call
  // was not kept.
  SetHardwareTransform(true);
  EXPECT_EQ(typeid(G3D::CTrans3DMosaic1), Made(6));
}

// An effect that counts its destructions, in a block of the framework's allocator as the
// factory's own are.
class CountedEffect : public G3D::CTrans3DDrawModeOf<G3D::Trans3DDrawMode_Direct> {
 public:
  explicit CountedEffect(int& destroyed) : m_Destroyed(destroyed) {}
  // Runs through a base pointer when the factory releases the effect, so the count also shows that
  // destruction reaches the derived class.
  ~CountedEffect() override { ++m_Destroyed; }

 private:
  // Refers to the test's own counter, which has to outlive the effect.
  int& m_Destroyed;
};

// Passes every request on to the heap and notes the blocks given back.
class FreedBlocks : public VostGameSDK4th::Base::Memory::IAllocator {
 public:
  FreedBlocks() {
    MemoryFree(MemoryAllocate(1));  // the allocator exists
    // From here on, blocks given back to the framework pass through Free below. The destructor
    // takes the replacement out again, so the manager does not keep a pointer to a dead object.
    VostGameSDK4th::Base::Memory::CAllocatorManager::GetCurrent()->SetReplacement(this);
  }
  ~FreedBlocks() override { VostGameSDK4th::Base::Memory::CAllocatorManager::GetCurrent()->SetReplacement(nullptr); }
  void Initialize() override {}
  // Null here and false from Free decline the request, which leaves the heap to do the work.
  void* Allocate(size_t) override { return nullptr; }
  bool Free(void* block) override {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Freed.push_back(block);
    return false;
  }
  // Other threads may give blocks back meanwhile: only the one asked about counts.
  long Count(const void* block) {
    // The same lock guards the list here, as another thread may be adding to it during the count.
    std::lock_guard<std::mutex> lock(m_Lock);
    return std::count(m_Freed.begin(), m_Freed.end(), block);
  }

 private:
  std::mutex m_Lock;
  std::vector<void*> m_Freed;
};

TEST_F(Trans3DFactoryTest, ReleaseDestroysTheEffectAndFreesItsBlockOnceAndLeavesNullAlone) {
  int destroyed = 0;
  // The block has to come from the framework's allocator, because Release gives it back there. A
  // plain new would pair two different allocators.
  void* block = MemoryAllocate(sizeof(CountedEffect));
  ASSERT_NE(nullptr, block);
  G3D::ITrans3DBase* effect = new (block) CountedEffect(destroyed);
  G3D::ITrans3DFactory& factory = m_Factory;
  {
    // The inner scope removes the replacement before the test ends, so it sees little more than
    // the two releases.
    FreedBlocks freed;
    factory.Release(effect);
    factory.Release(nullptr);
    // Still 1 after the second call: releasing null neither destroys nor frees anything.
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(1, freed.Count(block));
    EXPECT_EQ(0, freed.Count(nullptr));
  }
}

class Trans3DDirectEffectTest : public GraphicsFixture {
 protected:
  uint32_t Pixel(int x, int y) { return ReadTarget()[y * kClientWidth + x] & 0xFFFFFF; }
};

TEST_F(Trans3DDirectEffectTest, NoneFlushAndFlushFade) {
  StartFrame();
  ASSERT_TRUE(m_Frame->BeginScene());
  G3D::CTrans3DNone none;
  G3D::CTrans3DFlush flush;
  G3D::CTrans3DFlushFade flushFade;
  Device()->ClearTarget(0xFF0000FF);
  EXPECT_TRUE(none.DrawDirect(Device(), 512));
  EXPECT_EQ(0x0000FFu, Pixel(0, 0));
  EXPECT_TRUE(none.DrawDirect(nullptr, 512));  // draws nothing, so nothing can fail
  // The plain flush ignores the level, so the ends and the middle must all give the same full
  // colour. The bottom right pixel shows that the whole target is covered.
  for (int level : {0, 1, 512, 1023, 1024}) {
    Device()->ClearTarget(0xFF000000);
    ASSERT_TRUE(flush.DrawDirect(Device(), level));
    EXPECT_EQ(0xFFFFFFu, Pixel(kClientWidth - 1, kClientHeight - 1)) << level;  // white until the talk player sets one
  }
  G3D::FlushColorData.Color = 0xFF123456;
  ASSERT_TRUE(flush.DrawDirect(Device(), 3));
  EXPECT_EQ(0x123456u, Pixel(5, 5));
  // 0x1FF & 0xFF is 0xFF, which makes the fade colour pure red.
  G3D::FlushColorData.Red = 0x1FF;  // only the low byte counts
  G3D::FlushColorData.Green = 0;
  G3D::FlushColorData.Blue = 0;
  Device()->ClearTarget(0xFF000000);
  // The level goes into the alpha byte unscaled: 128 is 0x80, and red at 128/255 over black leaves
  // about 128.
  ASSERT_TRUE(flushFade.DrawDirect(Device(), 128));
  EXPECT_EQ(0x80FF0000u, G3D::FlushColorData.FadeColor);
  EXPECT_NEAR(128, int(Pixel(0, 0) >> 16), 1);
  EXPECT_EQ(Pixel(0, 0), Pixel(kClientWidth - 1, kClientHeight - 1));
  // 256 is 0x100, whose low byte is 0, so the colour becomes fully transparent.
  ASSERT_TRUE(flushFade.DrawDirect(Device(), 256));
  EXPECT_EQ(0x00FF0000u, G3D::FlushColorData.FadeColor);  // the level wraps in the alpha byte
  EXPECT_FALSE(flush.DrawDirect(nullptr, 0));
  EXPECT_FALSE(flushFade.DrawDirect(nullptr, 0));
  // The record is global, so its defaults are put back for later tests that expect white.
  G3D::FlushColorData = G3D::FlushColorDataRecord();
}

TEST(TransitionNameTable, HoldsZeroToFiftyFiveThenFlushAndNoFlushFade) {
  // Fifty-six ids from 0 to 55 plus the flush entry make 57.
  ASSERT_EQ(57u, G3D::TransitionNameTable.size());
  for (int i = 0; i <= 55; ++i) {
    EXPECT_EQ(i, G3D::TransitionNameTable[i].id);
    // This table starts at id 0 and kKindCases at -1, hence the offset of one.
    EXPECT_STREQ(kKindCases[i + 1].name, G3D::TransitionNameTable[i].name) << i;
  }
  EXPECT_EQ(-1, G3D::TransitionNameTable[56].id);
  EXPECT_STREQ("Trans_Flush", G3D::TransitionNameTable[56].name);
  for (const auto& record : G3D::TransitionNameTable) EXPECT_NE(56, record.id);
  EXPECT_STREQ("Trans_ZyamiZyami2", G3D::TransitionNameTable[55].name);
}

TEST(Trans3DBase, DrawsOtherThanTheModesReportFalse) {
  G3D::CTrans3DBit1 shell;
  // Null arguments are enough here, as a draw that the mode does not use reports false without
  // needing a device.
  EXPECT_FALSE(shell.DrawDirect(nullptr, 512));
  EXPECT_FALSE(shell.DrawOld(nullptr, nullptr, 512));
  EXPECT_FALSE(shell.DrawNew(nullptr, nullptr, 512));
  EXPECT_FALSE(shell.DrawBoth(nullptr, nullptr, nullptr, 512));
}

TEST(SinTable16, IsTheTableEntryOverSixtyFiveThousand) {
  namespace Math = VostGameSDK4th::Base::Math;
  EXPECT_EQ(0.0f, Math::GetSinTable16(0));
  // A full turn has 512 steps, so 128 is a quarter turn and 384 three quarters.
  EXPECT_EQ(1.0f, Math::GetSinTable16(128));
  EXPECT_EQ(-1.0f, Math::GetSinTable16(384));
  // An eighth of a turn gives about 0.7071. Dividing by a power of two is exact in float, so plain
  // equality holds.
  EXPECT_EQ(46340.0f / 65536.0f, Math::GetSinTable16(64));
  EXPECT_EQ(Math::GetSinTable16(1), Math::GetSinTable16(513));  // the angle wraps at 512
  // Negative angles wrap as well: -1 is one step before a full turn, the same as 511.
  EXPECT_EQ(Math::GetSinTable16(511), Math::GetSinTable16(-1));
}

}  // namespace
}  // namespace Graphics3DTesting
