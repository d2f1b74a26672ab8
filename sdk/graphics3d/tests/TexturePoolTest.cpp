/*
 * Checks the pool that lends out render target textures within a memory budget, through the
 * device's own pool and, for kept textures, through a separate one. Sizes count in bytes of the
 * rounded texture, so a 1024x1024 target at 32 bits takes 4 MiB. What a lent texture goes through
 * is followed from request to release, across a device reset and past the end of the pool. Where
 * log lines are compared as a whole, the log is cleared just before the calls concerned.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include <set>

#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DTexturePool.h"

namespace Graphics3DTesting {
namespace {

class TexturePoolTest : public GraphicsFixture {};

TEST_F(TexturePoolTest, BudgetRefusalReleaseAndDoubleRelease) {
  Machine machine;
  machine.textureMiB = 40;  // a 16 MiB budget
  StartFrame(machine);
  std::vector<G3D::CD3DTexture*> targets;
  for (int i = 0; i < 4; ++i) {
    // Four targets of 4 MiB each use up the 16 MiB exactly.
    targets.push_back(Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 1024, 1024));
    ASSERT_NE(nullptr, targets.back()) << i;
    EXPECT_TRUE(targets.back()->IsRenderTarget());
  }
  m_Log.lines.clear();
  // A full pool answers with null and one log line; it does not throw out a texture that is still
  // lent.
  EXPECT_EQ(nullptr, Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 1024, 1024));
  EXPECT_EQ(std::vector<std::string>{"CD3DTexturePool::CreateTexture() プールサイズオーバー"}, m_Log.lines);
  // Giving one back frees its 4 MiB, so the same request succeeds again.
  Device()->ReleasePoolTexture(targets[0]);
  targets[0] = Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 1024, 1024);
  ASSERT_NE(nullptr, targets[0]);
  m_Log.lines.clear();
  Device()->ReleasePoolTexture(targets[1]);
  // The second release is only logged.
  Device()->ReleasePoolTexture(targets[1]);
  EXPECT_EQ(std::vector<std::string>{"CD3DTexturePool::ReleaseTexture() 2重解放されようとしている"}, m_Log.lines);
  // targets[1] is left out because it has already been released.
  for (int i : {0, 2, 3}) Device()->ReleasePoolTexture(targets[i]);
}

TEST_F(TexturePoolTest, TheBudgetIsCheckedBeforeTheNewSize) {
  Machine machine;
  machine.textureMiB = 40;
  StartFrame(machine);
  std::vector<G3D::CD3DTexture*> targets;
  // 15 MiB: three 4 MiB and three 1 MiB targets.
  for (int side : {1024, 1024, 1024, 512, 512, 512}) targets.push_back(Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, side, side));
  // 15 MiB in use is still under 16, so this 8 MiB target is granted and takes the pool to 23.
  // From then on even a 16x16 request is refused.
  G3D::CD3DTexture* eight = Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 2048, 1024);
  ASSERT_NE(nullptr, eight);
  EXPECT_EQ(nullptr, Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 16, 16));
  // 300x200 counts its power-of-two size.
  Device()->ReleasePoolTexture(eight);
  for (G3D::CD3DTexture* target : targets) Device()->ReleasePoolTexture(target);
  G3D::CD3DTexture* odd = Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 300, 200);
  ASSERT_NE(nullptr, odd);
  // 300 is rounded up to 512 in the texture, while GetSize still gives the width asked for.
  EXPECT_EQ(512, odd->GetTextureSize().cx);
  EXPECT_EQ(300, odd->GetSize().cx);
  Device()->ReleasePoolTexture(odd);
}

// A kept texture comes back, as it was, only to a request for a kept texture of its format and
// size; kept textures never make the pool refuse a texture it would give without them.
TEST_F(TexturePoolTest, KeptTexturesComeBackForTheirSizeAndMakeWayForTheBudget) {
  Machine machine;
  machine.textureMiB = 40;
  StartFrame(machine);
  G3D::CD3DTexturePool pool;
  pool.m_PoolSizeLimit = G3D::kPoolBudgetMedium;  // 16 MiB: four 4 MiB targets
  constexpr DWORD kFour = 4u << 20;
  // Nothing is kept yet, so both calls make new textures. 1000 rounds up to 1024, hence 4 MiB
  // each.
  G3D::CD3DTexture* first = pool.TakeKeptTexture(D3DFMT_A8R8G8B8, 1000, 1000);
  G3D::CD3DTexture* second = pool.TakeKeptTexture(D3DFMT_A8R8G8B8, 1000, 1000);
  ASSERT_TRUE(first && second && first != second);
  pool.KeepTexture(first);
  pool.KeepTexture(second);
  // A kept texture still counts towards the pool size.
  EXPECT_EQ(2 * kFour, pool.m_PoolSize);
  m_Log.lines.clear();
  // Both textures are already back in the pool, so keeping or releasing them again is logged as a
  // double release and nothing else happens.
  pool.KeepTexture(first);
  pool.ReleaseTexture(second);
  EXPECT_EQ(std::vector<std::string>(2, "CD3DTexturePool::ReleaseTexture() 2重解放されようとしている"), m_Log.lines);
  const std::set<G3D::CD3DTexture*> kept{first, second};
  // Which of the two comes back is left open, so the test accepts either.
  G3D::CD3DTexture* again = pool.TakeKeptTexture(D3DFMT_A8R8G8B8, 1000, 1000);
  EXPECT_TRUE(kept.contains(again));
  EXPECT_TRUE(again->IsCreated());
  // A plain request never gets the other kept one.
  G3D::CD3DTexture* plain = pool.CreateTexture(D3DFMT_A8R8G8B8, 1000, 1000);
  EXPECT_FALSE(kept.contains(plain));
  pool.ReleaseTexture(plain);
  // Both of the first two are kept again, ready for the requests below that match neither.
  pool.KeepTexture(again);
  // Another format or size: the kept ones go.
  for (auto [format, side] : {std::pair{D3DFMT_X8R8G8B8, 1000}, std::pair{D3DFMT_A8R8G8B8, 900}}) {
    G3D::CD3DTexture* other = pool.TakeKeptTexture(format, side, side);
    ASSERT_NE(nullptr, other);
    // Only the new texture is counted, which shows that those kept before it were freed. 900 also
    // rounds up to 1024, so the figure is the same in both rounds.
    EXPECT_EQ(kFour, pool.m_PoolSize) << side;
    pool.KeepTexture(other);
  }
  // Four lent textures fill the budget with one kept among them; the fifth is refused.
  std::vector<G3D::CD3DTexture*> lent;
  for (int i = 0; i < 4; ++i) {
    lent.push_back(pool.CreateTexture(D3DFMT_A8R8G8B8, 1024, 1024));
    ASSERT_NE(nullptr, lent.back()) << i;
  }
  // The size equals that of the four lent textures alone, so the one kept by the loop above has
  // given up its place.
  EXPECT_EQ(4 * kFour, pool.m_PoolSize);
  EXPECT_EQ(nullptr, pool.CreateTexture(D3DFMT_A8R8G8B8, 1024, 1024));
  for (G3D::CD3DTexture* texture : lent) pool.KeepTexture(texture);
  EXPECT_EQ(4 * kFour, pool.m_PoolSize);  // freed with the pool
}

TEST_F(TexturePoolTest, PoolTargetsComeBackAfterAReset) {
  StartFrame();
  G3D::CD3DTexture* target = Device()->CreatePoolTexture(D3DFORMAT(103), 64, 32);
  ASSERT_NE(nullptr, target);
  // Direct3D 8 requires render targets to be released before a reset, so the same object must get
  // a new texture afterwards.
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  EXPECT_TRUE(target->IsCreated());
  EXPECT_EQ(DWORD(D3DFMT_X8R8G8B8), target->GetFormat());
  Device()->ReleasePoolTexture(target);
}

TEST_F(TexturePoolTest, PoolDestroyedWithATextureOutLeavesItEmpty) {
  StartFrame();
  G3D::CD3DTexture* target = Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 64, 64);
  ASSERT_NE(nullptr, target);
  m_Log.lines.clear();
  // Ends the frame, and the pool with it, while the texture is still lent. The object outlives the
  // pool and can still be asked, but it is empty and its draws fail.
  m_Frame.reset();
  EXPECT_NE(std::find(m_Log.lines.begin(), m_Log.lines.end(),
                      "CD3DTexturePool::_ReleaseAllTexture() まだ解放されていないテクスチャが存在する"),
            m_Log.lines.end());
  EXPECT_FALSE(target->IsCreated());
  EXPECT_FALSE(target->Draw(0, 0, 0xFFFFFFFF));
}

}  // namespace
}  // namespace Graphics3DTesting
