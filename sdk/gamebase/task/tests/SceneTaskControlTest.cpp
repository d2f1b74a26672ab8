#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "sdk/gamebase/task/SceneTaskControl.h"
#include "sdk/gamebase/task/tests/RecordingTask.h"
#include "sdk/gamebase/task/tests/RecordingTransiter.h"
#include "platform/win32/kernel/TimeApi.h"

namespace TaskTesting {
namespace {

class SceneTaskControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenes.GetTaskControl().SetTransiter(&driver);
    scenes.SetSceneFactory(&factory);
    factory.onCreate = [this](RecordingTask& scene) { made[std::stoi(scene.Name())] = &scene; };
  }
  void Frame() {
    scenes.Update();
    scenes.Draw();
  }
  // Frames until the transition ends.
  void Settle() {
    for (int i = 0; i < 100 && scenes.IsBusy(); ++i) Frame();
    ASSERT_FALSE(scenes.IsBusy());
  }
  void Change(void (CSceneTaskControl::*command)(int32_t), int32_t kind, int32_t frames = 0) {
    (scenes.*command)(kind);
    scenes.SetTrans(1, frames);
    Settle();
  }
  void Pop(int32_t frames = 0) {
    scenes.PopScene();
    scenes.SetTrans(1, frames);
    Settle();
  }
  bool Running(int32_t kind) { return scenes.GetTaskControl().IsExistTaskById(kind); }

  Journal journal;
  RecordingTransiter driver{journal};
  RecordingFactory factory{journal};
  std::map<int32_t, RecordingTask*> made;
  CSceneTaskControl scenes;
};

TEST_F(SceneTaskControlTest, AJumpFromInsideASceneShowsAtTheNextUpdate) {
  Change(&CSceneTaskControl::JumpScene, 2);
  bool asked = false;
  made[2]->onUpdate = [this, &asked] {
    if (asked) return;
    asked = true;
    scenes.JumpScene(3);
    EXPECT_TRUE(scenes.SetTrans(1, 30));
    EXPECT_TRUE(scenes.IsBusy());
  };
  journal.Clear();
  Frame();
  EXPECT_EQ((std::vector<int32_t>{2}), factory.created) << "nothing changes in that frame";
  EXPECT_FALSE(scenes.GetTaskControl().IsTrans());
  journal.Clear();
  scenes.Update();
  EXPECT_EQ((std::vector<int32_t>{2, 3}), factory.created);
  EXPECT_EQ((Names{"3:Initialize", "driver:Create(1)", "3:Update", "2:Update"}), journal.All());
  for (int frame = 2; frame < 30; ++frame) {
    scenes.Draw();
    scenes.Update();
    EXPECT_TRUE(journal.Of("Released").empty()) << frame;
  }
  scenes.Update();
  EXPECT_FALSE(scenes.IsBusy());
  EXPECT_EQ((Names{"2"}), journal.Of("Finalize"));
  EXPECT_EQ((Names{"2"}), journal.Of("Released"));
  EXPECT_TRUE(Running(3));
  EXPECT_FALSE(Running(2));
}

TEST_F(SceneTaskControlTest, APushSuspendsAtItsEndAndAPopResumesAtItsStart) {
  Change(&CSceneTaskControl::JumpScene, 2);
  scenes.PushScene(7);
  scenes.SetTrans(1, 3);
  Frame();
  Frame();
  EXPECT_TRUE(journal.Of("Suspend").empty());
  Frame();
  EXPECT_EQ((Names{"2"}), journal.Of("Suspend"));
  EXPECT_TRUE(Running(2)) << "kept alive";
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"7"}), journal.Of("Update"));
  EXPECT_EQ((Names{"7"}), journal.Of("Draw"));
  scenes.PopScene();
  scenes.SetTrans(1, 3);
  journal.Clear();
  scenes.Update();
  EXPECT_EQ((Names{"2:Resume", "driver:Create(1)", "7:Update", "2:Update"}), journal.All());
  Settle();
  EXPECT_EQ((Names{"7"}), journal.Of("Finalize"));
  EXPECT_EQ((std::vector<int32_t>{2, 7}), factory.created) << "the pushed scene was never made again";
  EXPECT_FALSE(scenes.GetTaskControl().IsSuspendTaskById(2));
}

// A scene pushed over one of its own kind is made, runs alone while the caller waits suspended,
// and the pop resumes the very caller; pushed twice, the pops come back in order.
TEST_F(SceneTaskControlTest, APushOfTheCurrentKindMakesAnotherSceneAndThePopResumesTheCaller) {
  std::vector<RecordingTask*> scenesOfKind;
  factory.onCreate = [&scenesOfKind](RecordingTask& scene) { scenesOfKind.push_back(&scene); };
  Change(&CSceneTaskControl::JumpScene, 2);
  Change(&CSceneTaskControl::PushScene, 2);
  Change(&CSceneTaskControl::PushScene, 2);
  ASSERT_EQ(3u, scenesOfKind.size());
  EXPECT_EQ(scenesOfKind[2], scenes.GetCurrentScene());
  EXPECT_EQ(2, scenes.GetCurrentKind());
  CTaskControlWithTrans& tasks = scenes.GetTaskControl();
  EXPECT_TRUE(tasks.IsSuspendTask(scenesOfKind[0]));
  EXPECT_TRUE(tasks.IsSuspendTask(scenesOfKind[1]));
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"2"}), journal.Of("Update")) << "only the newest runs";
  for (int back : {1, 0}) {
    SCOPED_TRACE(back);
    journal.Clear();
    Pop(2);
    EXPECT_EQ(scenesOfKind[size_t(back)], scenes.GetCurrentScene());
    EXPECT_FALSE(tasks.IsSuspendTask(scenesOfKind[size_t(back)]));
    EXPECT_EQ((Names{"2"}), journal.Of("Resume"));
    EXPECT_EQ((Names{"2"}), journal.Of("Finalize")) << "the popped scene only";
  }
  EXPECT_EQ(3u, scenesOfKind.size()) << "no scene was made again";
  EXPECT_EQ(1, tasks.GetTaskCount());
  Change(&CSceneTaskControl::PushScene, 2);
  journal.Clear();
  scenes.ClearSceneStack();
  Frame();
  EXPECT_EQ((Names{"2"}), journal.Of("Finalize")) << "the kept caller goes, the current scene stays";
  EXPECT_EQ(scenesOfKind.back(), scenes.GetCurrentScene());
}

TEST_F(SceneTaskControlTest, ACallThenAPopMakesTheSceneAgain) {
  Change(&CSceneTaskControl::JumpScene, 2);
  Change(&CSceneTaskControl::CallScene, 7);
  EXPECT_EQ((Names{"2"}), journal.Of("Released"));
  Pop();
  EXPECT_EQ((std::vector<int32_t>{2, 7, 2}), factory.created);
  EXPECT_TRUE(Running(2));
  EXPECT_FALSE(Running(7));
}

TEST_F(SceneTaskControlTest, ACallOfAListStacksItsKindsUnderTheLast) {
  Change(&CSceneTaskControl::JumpScene, 2);
  const int32_t kinds[] = {0, 4, 9};
  scenes.CallSceneList(3, kinds);
  scenes.SetTrans(1, 0);
  Settle();
  EXPECT_EQ((std::vector<int32_t>{2, 9}), factory.created);
  EXPECT_TRUE(Running(9));
  EXPECT_FALSE(Running(2));
  for (int32_t expected : {4, 0, 2}) {
    Pop();
    EXPECT_TRUE(Running(expected)) << expected;
    EXPECT_EQ(expected, factory.created.back());
  }
  EXPECT_TRUE(journal.Of("Suspend").empty());
  EXPECT_TRUE(journal.Of("Resume").empty());
}

TEST_F(SceneTaskControlTest, APopWithAnEmptyStackLeavesNoScene) {
  Change(&CSceneTaskControl::JumpScene, 2);
  Pop();
  EXPECT_TRUE(scenes.GetTaskControl().IsEmpty());
  EXPECT_EQ((Names{"2"}), journal.Of("Finalize"));
  Change(&CSceneTaskControl::JumpScene, 5);
  EXPECT_TRUE(Running(5));
}

TEST_F(SceneTaskControlTest, BusyFromTheQueuedTransitionUntilItsEnd) {
  EXPECT_FALSE(scenes.IsBusy());
  scenes.JumpScene(1);
  EXPECT_FALSE(scenes.IsBusy());
  scenes.SetTrans(1, 2);
  EXPECT_TRUE(scenes.IsBusy());
  Frame();
  EXPECT_TRUE(scenes.IsBusy());
  scenes.Update();
  EXPECT_FALSE(scenes.IsBusy());
}

TEST_F(SceneTaskControlTest, ClearingTheStackKillsOnlyThePushedScenes) {
  Change(&CSceneTaskControl::JumpScene, 1);
  Change(&CSceneTaskControl::PushScene, 2);
  Change(&CSceneTaskControl::CallScene, 3);
  Change(&CSceneTaskControl::PushScene, 4);
  EXPECT_TRUE(Running(1));
  EXPECT_TRUE(Running(3));
  journal.Clear();
  scenes.ClearSceneStack();
  Frame();
  EXPECT_EQ((Names{"1", "3"}), journal.Of("Finalize")) << "in the order they were made";
  EXPECT_TRUE(Running(4));
  Pop();
  EXPECT_TRUE(scenes.GetTaskControl().IsEmpty()) << "the stack was forgotten";
}

TEST_F(SceneTaskControlTest, ASceneThatCannotBeMadeStillBecomesCurrent) {
  factory.refused = {6};
  Change(&CSceneTaskControl::JumpScene, 2);
  Change(&CSceneTaskControl::CallScene, 6);
  EXPECT_TRUE(scenes.GetTaskControl().IsEmpty());
  Pop();
  EXPECT_TRUE(Running(2));
}

TEST_F(SceneTaskControlTest, CommandsQueuedWhileTheQueueRunsRunInTheSamePass) {
  factory.onCreate = [this](RecordingTask& scene) {
    if (scene.Name() == "1") scene.onInitialize = [this] { scenes.SetTrans(1, 0); };
  };
  scenes.JumpScene(1);
  scenes.Update();
  EXPECT_TRUE(Running(1));
  EXPECT_FALSE(scenes.IsBusy());
  scenes.JumpScene(2);
  scenes.ClearCommand();
  scenes.Update();
  EXPECT_EQ((std::vector<int32_t>{1}), factory.created);
}

TEST_F(SceneTaskControlTest, DestroyingTheControlReleasesEveryScene) {
  Journal own;
  RecordingFactory ownFactory(own);
  {
    CSceneTaskControl inner;
    RecordingTransiter ownDriver(own);
    inner.GetTaskControl().SetTransiter(&ownDriver);
    inner.SetSceneFactory(&ownFactory);
    inner.JumpScene(1);
    inner.PushScene(2);
    inner.SetTrans(1, 0);
    inner.Update();
    inner.GetTaskControl().SetTransiter(nullptr);
  }
  EXPECT_EQ((Names{"1", "2"}), own.Of("Released"));
}

// The picture reads of the scene changes, held back until the test lets them go.
class HeldReads {
 public:
  VostGameSDK4th::Base::Graphics::Graphics3D::CPicturePrefetch::Picture Read(const std::string& file) {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Read.push_back(file);
    m_Changed.notify_all();
    m_Changed.wait(lock, [this] { return m_Free; });
    return nullptr;  // unreadable: the scenes read their files themselves
  }
  void Free() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Free = true;
    m_Changed.notify_all();
  }
  // Once the reader has begun on `count` files: the ones begun.
  Names WaitRead(size_t count) {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_Read.size() >= count; });
    return m_Read;
  }

 private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  Names m_Read;
  bool m_Free = false;
};

// Kinds 7, 8 and 9 have pictures; the others none.
class ScenePictureTest : public SceneTaskControlTest, public IScenePictureList {
 protected:
  void SetUp() override {
    SceneTaskControlTest::SetUp();
    scenes.SetScenePictureList(this);
    scenes.GetPicturePrefetch().SetReader([this](const std::string& file) { return reads.Read(file); });
    Change(&CSceneTaskControl::JumpScene, 2);
  }
  void TearDown() override {
    VostReleaseClock();
    reads.Free();  // the worker ends with the control
  }
  std::vector<std::string> GetScenePictures(int32_t kind) override {
    if (kind == 9) return {"a.bmp", "b.bmp", "c.bmp"};
    if (kind != 7 && kind != 8) return {};
    return {"scene" + std::to_string(kind) + ".bmp", "shared.bmp"};
  }
  // Frames until the kind is made (the worker done); the bound only keeps a broken worker from
  // hanging the test.
  void FramesUntilMade(int32_t kind) {
    for (int i = 0; i < 20000 && !made.count(kind); ++i) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  HeldReads reads;
};

TEST_F(ScenePictureTest, AChangeWaitsForItsPicturesWhileTheSceneRunsAndALaterOneJoinsIt) {
  VostDriveClock(1000);  // the wait never reaches its bound: only the reads end it
  scenes.PushScene(7);
  scenes.SetTrans(1, 0);
  EXPECT_EQ((Names{"scene7.bmp"}), reads.WaitRead(1));
  journal.Clear();
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    EXPECT_TRUE(scenes.IsBusy());
  }
  EXPECT_EQ((Names{"2:Update", "2:Draw", "2:Update", "2:Draw", "2:Update", "2:Draw"}), journal.All());
  // A change queued while waiting runs with the first, once; its pictures are read too.
  scenes.PushScene(8);
  reads.Free();
  FramesUntilMade(8);
  EXPECT_EQ((std::vector<int32_t>{2, 7, 8}), factory.created);
  EXPECT_EQ((Names{"scene7.bmp", "shared.bmp", "scene8.bmp"}), reads.WaitRead(3));
  Settle();
  EXPECT_EQ(8, scenes.GetCurrentKind());
  EXPECT_EQ((std::vector<int32_t>{2, 7, 8}), factory.created);
}

TEST_F(ScenePictureTest, AChangeWaitsWhileItsPicturesAreMadeAFewAnUpdateAndRunsInAnUpdateThatMakesNone) {
  namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
  VostDriveClock(1000);
  G3D::CPicturePrefetch& prefetch = scenes.GetPicturePrefetch();
  prefetch.SetReader([](const std::string&) { return std::make_unique<VostGameSDK4th::Base::Graphics::Graphics2D::CImageFile>(); });
  Names madeFiles;
  prefetch.SetSharedMaker([&madeFiles](G3D::CTextureMulti&, const std::string& file) {
    madeFiles.push_back(file);
    VostAdvanceClock(3);  // each picture 3 ms of an update's budget
    return false;
  });
  scenes.PushScene(9);
  scenes.SetTrans(1, 2);
  for (int i = 0; i < 20000 && !prefetch.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(prefetch.IsDone());
  static_assert(CSceneTaskControl::kPictureMakingMicroseconds > 3000 && CSceneTaskControl::kPictureMakingMicroseconds <= 6000);
  const Names afterUpdate[] = {{"a.bmp", "b.bmp"}, {"a.bmp", "b.bmp", "c.bmp"}, {"a.bmp", "b.bmp", "c.bmp"}};
  for (size_t update = 0; update < std::size(afterUpdate); ++update) {
    journal.Clear();
    Frame();
    EXPECT_EQ(afterUpdate[update], madeFiles) << update;
    const bool last = update + 1 == std::size(afterUpdate);
    EXPECT_EQ(last, made.count(9) == 1) << update;
    if (!last) {
      EXPECT_EQ((Names{"2:Update", "2:Draw"}), journal.All()) << update;
    }
  }
  // The scene is made in that update; its transition starts at the next one, the update between
  // still the old scene's and busy.
  EXPECT_EQ((Names{"9:Initialize", "2:Update", "2:Draw"}), journal.All());
  EXPECT_TRUE(scenes.IsBusy());
  journal.Clear();
  scenes.Update();
  EXPECT_EQ((Names{"driver:Create(1)", "9:Update", "2:Update"}), journal.All());
  Settle();
  EXPECT_EQ(9, scenes.GetCurrentKind());
}

TEST_F(ScenePictureTest, TheChangeGoesOnAtTheBoundWhileTheReaderHangs) {
  VostDriveClock(1000);
  scenes.JumpScene(7);
  scenes.SetTrans(1, 0);
  reads.WaitRead(1);
  Frame();
  VostAdvanceClock(300);
  scenes.PushScene(8);  // waits with the first: the bound still counts from it
  VostAdvanceClock(CSceneTaskControl::kPictureWaitMilliseconds - 301);
  Frame();
  EXPECT_EQ((std::vector<int32_t>{2}), factory.created);
  EXPECT_TRUE(scenes.IsBusy());
  VostAdvanceClock(1);
  Frame();
  EXPECT_EQ((std::vector<int32_t>{2, 7, 8}), factory.created);
  Settle();
  EXPECT_EQ(8, scenes.GetCurrentKind());
}

TEST_F(ScenePictureTest, EveryChangeThatMakesAKindWaitsForItsPictures) {
  const int32_t list[] = {3, 7};
  const std::function<void()> changes[] = {[this] { scenes.JumpScene(7); }, [this] { scenes.CallScene(7); },
                                           [this] { scenes.PushScene(7); },
                                           [this, &list] { scenes.CallSceneList(2, list); }};
  for (size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    EXPECT_TRUE(scenes.IsBusy()) << i;
    // The worker holds the first read: the clearing below cannot take it back.
    EXPECT_EQ((Names{"scene7.bmp"}), reads.WaitRead(1)) << i;
    scenes.ClearCommand();
  }
  scenes.PopScene();
  EXPECT_FALSE(scenes.IsBusy());
}

TEST_F(ScenePictureTest, KindsWithoutPicturesAndClearedCommandsDoNotWait) {
  scenes.PushScene(3);
  scenes.SetTrans(1, 0);
  scenes.Update();
  EXPECT_EQ((std::vector<int32_t>{2, 3}), factory.created);
  Settle();
  scenes.PushScene(7);
  EXPECT_TRUE(scenes.IsBusy());
  scenes.ClearCommand();
  EXPECT_FALSE(scenes.IsBusy());
  Frame();
  EXPECT_EQ((std::vector<int32_t>{2, 3}), factory.created);
}

}  // namespace
}  // namespace TaskTesting
