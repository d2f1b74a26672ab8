#include "game/scene/JumpScene.h"
#include "game/scene/SceneFactory.h"

#include <gtest/gtest.h>

namespace Velmora {
namespace {

TEST(SceneFactoryTest, KindsWithoutASceneGiveNull) {
  CSceneFactory factory(nullptr);
  for (int kind : {2, 3, 28, -1}) EXPECT_EQ(factory.Create(kind), nullptr) << kind;
}

TEST(SceneFactoryTest, JumpKindsMakeTheirJumpScenes) {
  struct Row {
    int kind, target, frames;
    bool clearStack;
    std::vector<int> groups;
  };
  const Row rows[] = {
      {20, -1, 0, false, {}},
      {21, 6, 60, true, {0, 1, 2, 4}},
      {22, 14, 30, false, {}},
      {23, 15, 30, false, {0, 1, 2}},
      {24, 16, 30, false, {}},
      {25, 17, 30, true, {0, 1, 2}},
      {26, 18, 30, true, {0, 1, 4, 2}},
      {27, 19, 30, false, {}},
  };
  CSceneFactory factory(nullptr);
  for (const Row& row : rows) {
    auto* scene = dynamic_cast<CJumpScene*>(factory.Create(row.kind));
    ASSERT_NE(scene, nullptr) << row.kind;
    EXPECT_EQ(scene->GetPlan().target, row.target) << row.kind;
    EXPECT_EQ(scene->GetPlan().transitionFrames, row.frames) << row.kind;
    EXPECT_EQ(scene->GetPlan().clearStack, row.clearStack) << row.kind;
    EXPECT_EQ(scene->GetPlan().soundGroups, row.groups) << row.kind;
    factory.Release(scene);
  }
}

}  // namespace
}  // namespace Velmora
