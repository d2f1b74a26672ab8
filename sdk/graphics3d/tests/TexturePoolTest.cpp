#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics3d/D3DTexture.h"

namespace Graphics3DTesting {
namespace {

class TexturePoolTest : public GraphicsFixture {};

TEST_F(TexturePoolTest, BudgetRefusalReleaseAndDoubleRelease) {
  Machine machine;
  machine.textureMiB = 40;  // a 16 MiB budget
  StartFrame(machine);
  std::vector<G3D::CD3DTexture*> targets;
  for (int i = 0; i < 4; ++i) {
    targets.push_back(Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 1024, 1024));
    ASSERT_NE(nullptr, targets.back()) << i;
    EXPECT_TRUE(targets.back()->IsRenderTarget());
  }
  m_Log.lines.clear();
  EXPECT_EQ(nullptr, Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 1024, 1024));
  EXPECT_EQ(std::vector<std::string>{"CD3DTexturePool::CreateTexture() プールサイズオーバー"}, m_Log.lines);
  Device()->ReleasePoolTexture(targets[0]);
  targets[0] = Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 1024, 1024);
  ASSERT_NE(nullptr, targets[0]);
  m_Log.lines.clear();
  Device()->ReleasePoolTexture(targets[1]);
  Device()->ReleasePoolTexture(targets[1]);
  EXPECT_EQ(std::vector<std::string>{"CD3DTexturePool::ReleaseTexture() 2重解放されようとしている"}, m_Log.lines);
  for (int i : {0, 2, 3}) Device()->ReleasePoolTexture(targets[i]);
}

TEST_F(TexturePoolTest, TheBudgetIsCheckedBeforeTheNewSize) {
  Machine machine;
  machine.textureMiB = 40;
  StartFrame(machine);
  std::vector<G3D::CD3DTexture*> targets;
  // 15 MiB: three 4 MiB and three 1 MiB targets.
  for (int side : {1024, 1024, 1024, 512, 512, 512}) targets.push_back(Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, side, side));
  G3D::CD3DTexture* eight = Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 2048, 1024);
  ASSERT_NE(nullptr, eight);
  EXPECT_EQ(nullptr, Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 16, 16));
  // 300x200 counts its power-of-two size.
  Device()->ReleasePoolTexture(eight);
  for (G3D::CD3DTexture* target : targets) Device()->ReleasePoolTexture(target);
  G3D::CD3DTexture* odd = Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, 300, 200);
  ASSERT_NE(nullptr, odd);
  EXPECT_EQ(512, odd->GetTextureSize().cx);
  EXPECT_EQ(300, odd->GetSize().cx);
  Device()->ReleasePoolTexture(odd);
}

TEST_F(TexturePoolTest, PoolTargetsComeBackAfterAReset) {
  StartFrame();
  G3D::CD3DTexture* target = Device()->CreatePoolTexture(D3DFORMAT(103), 64, 32);
  ASSERT_NE(nullptr, target);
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
  m_Frame.reset();
  EXPECT_NE(std::find(m_Log.lines.begin(), m_Log.lines.end(),
                      "CD3DTexturePool::_ReleaseAllTexture() まだ解放されていないテクスチャが存在する"),
            m_Log.lines.end());
  EXPECT_FALSE(target->IsCreated());
  EXPECT_FALSE(target->Draw(0, 0, 0xFFFFFFFF));
}

}  // namespace
}  // namespace Graphics3DTesting
