/*
 * Checks how a scene control turns queued scene commands into tasks, suspensions and transitions,
 * by comparing what recording scenes, their factory and a recording transition driver write into
 * one shared journal. A test queues a command and usually a transition, steps frames by hand, then
 * looks at the journal, the kinds created and the busy state. Scenes are named after their kind,
 * so the order of calls across scenes and driver can be read directly. The picture tests add file
 * reads on a worker thread that can be held back, and a clock that tests advance themselves, so
 * that waiting can be checked exactly.
 */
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
    m_Scenes.GetTaskControl().SetTransiter(&m_Driver);
    m_Scenes.SetSceneFactory(&m_Factory);
    // Runs inside the factory's Create, before the scene is initialized. An entry stays when its
    // scene is released, so it tells that the kind was made at some time, not that the pointer is
    // still valid.
    m_Factory.onCreate = [this](RecordingTask& scene) { m_Made[std::stoi(scene.Name())] = &scene; };
  }
  void Frame() {
    m_Scenes.Update();
    m_Scenes.Draw();
  }
  // Frames until the transition ends.
  void Settle() {
    // The transitions settled here last 3 frames at most, so using up 100 means that the control
    // is stuck. The assertion below leaves this helper only; the calling test goes on.
    for (int i = 0; i < 100 && m_Scenes.IsBusy(); ++i) Frame();
    ASSERT_FALSE(m_Scenes.IsBusy());
  }
  // Queues the command first and the transition behind it, then steps frames until both are done.
  // Calls made meanwhile stay in the journal, so a test that wants a later part alone clears it
  // afterwards.
  void Change(void (CSceneTaskControl::*command)(int32_t), int32_t kind, int32_t frames = 0) {
    (m_Scenes.*command)(kind);
    m_Scenes.SetTrans(1, frames);
    Settle();
  }
  void Pop(int32_t frames = 0) {
    m_Scenes.PopScene();
    m_Scenes.SetTrans(1, frames);
    Settle();
  }
  // Tells existence, not activity: a scene waiting suspended under a pushed one counts as well.
  bool Running(int32_t kind) { return m_Scenes.GetTaskControl().IsExistTaskById(kind); }

  // The order of these members matters: the control is declared last and so destroyed first, while
  // the journal, driver and factory that its remaining scenes report to and are released through
  // still exist.
  Journal m_Journal;
  RecordingTransiter m_Driver{m_Journal};
  RecordingFactory m_Factory{m_Journal};
  std::map<int32_t, RecordingTask*> m_Made;
  CSceneTaskControl m_Scenes;
};

TEST_F(SceneTaskControlTest, AJumpFromInsideASceneShowsAtTheNextUpdate) {
  Change(&CSceneTaskControl::JumpScene, 2);
  bool asked = false;
  m_Made[2]->onUpdate = [this, &asked] {
    // The old scene goes on updating during the transition, so without this guard its hook would
    // queue another jump at each of those updates.
    if (asked) return;
    asked = true;
    m_Scenes.JumpScene(3);
    EXPECT_TRUE(m_Scenes.SetTrans(1, 30));
    EXPECT_TRUE(m_Scenes.IsBusy());
  };
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((std::vector<int32_t>{2}), m_Factory.created) << "nothing changes in that frame";
  EXPECT_FALSE(m_Scenes.GetTaskControl().IsTrans());
  m_Journal.Clear();
  m_Scenes.Update();
  EXPECT_EQ((std::vector<int32_t>{2, 3}), m_Factory.created);
  // The new scene is initialized before the transition is created, and in the same update it runs
  // ahead of the old one.
  EXPECT_EQ((Names{"3:Initialize", "driver:Create(1)", "3:Update", "2:Update"}), m_Journal.All());
  // The update above was the first of the 30. This loop makes updates 2 to 29, in which the old
  // scene must survive, and the one after it is the 30th, which ends the transition and releases
  // scene 2.
  for (int frame = 2; frame < 30; ++frame) {
    m_Scenes.Draw();
    m_Scenes.Update();
    EXPECT_TRUE(m_Journal.Of("Released").empty()) << frame;
  }
  m_Scenes.Update();
  EXPECT_FALSE(m_Scenes.IsBusy());
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Finalize"));
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Released"));
  EXPECT_TRUE(Running(3));
  EXPECT_FALSE(Running(2));
}

TEST_F(SceneTaskControlTest, APushSuspendsAtItsEndAndAPopResumesAtItsStart) {
  Change(&CSceneTaskControl::JumpScene, 2);
  m_Scenes.PushScene(7);
  m_Scenes.SetTrans(1, 3);
  Frame();
  Frame();
  // Two of the three updates are done: the caller still runs in the old picture, so its suspension
  // must not have happened yet.
  EXPECT_TRUE(m_Journal.Of("Suspend").empty());
  Frame();
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Suspend"));
  EXPECT_TRUE(Running(2)) << "kept alive";
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"7"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"7"}), m_Journal.Of("Draw"));
  m_Scenes.PopScene();
  m_Scenes.SetTrans(1, 3);
  m_Journal.Clear();
  m_Scenes.Update();
  // A pop works the other way round from a push: the kept scene is resumed before the transition
  // is created, so it already updates in the first frame, beside the scene that leaves.
  EXPECT_EQ((Names{"2:Resume", "driver:Create(1)", "7:Update", "2:Update"}), m_Journal.All());
  Settle();
  EXPECT_EQ((Names{"7"}), m_Journal.Of("Finalize"));
  EXPECT_EQ((std::vector<int32_t>{2, 7}), m_Factory.created) << "the pushed scene was never made again";
  EXPECT_FALSE(m_Scenes.GetTaskControl().IsSuspendTaskById(2));
}

// A scene pushed over one of its own kind is made, runs alone while the caller waits suspended,
// and the pop resumes the very caller; pushed twice, the pops come back in order.
TEST_F(SceneTaskControlTest, APushOfTheCurrentKindMakesAnotherSceneAndThePopResumesTheCaller) {
  // Replaces the fixture's hook, whose map is keyed by kind and would keep just the last of the
  // three scenes. With all of them named "2", the pointers in creation order are what tells them
  // apart.
  std::vector<RecordingTask*> scenesOfKind;
  m_Factory.onCreate = [&scenesOfKind](RecordingTask& scene) { scenesOfKind.push_back(&scene); };
  Change(&CSceneTaskControl::JumpScene, 2);
  Change(&CSceneTaskControl::PushScene, 2);
  Change(&CSceneTaskControl::PushScene, 2);
  ASSERT_EQ(3u, scenesOfKind.size());
  EXPECT_EQ(scenesOfKind[2], m_Scenes.GetCurrentScene());
  EXPECT_EQ(2, m_Scenes.GetCurrentKind());
  CTaskControlWithTrans& tasks = m_Scenes.GetTaskControl();
  EXPECT_TRUE(tasks.IsSuspendTask(scenesOfKind[0]));
  EXPECT_TRUE(tasks.IsSuspendTask(scenesOfKind[1]));
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Update")) << "only the newest runs";
  // Indices into the creation order: scene 2 is current, so the first pop must return to scene 1
  // and the second to scene 0.
  for (int back : {1, 0}) {
    SCOPED_TRACE(back);
    m_Journal.Clear();
    Pop(2);
    EXPECT_EQ(scenesOfKind[size_t(back)], m_Scenes.GetCurrentScene());
    EXPECT_FALSE(tasks.IsSuspendTask(scenesOfKind[size_t(back)]));
    // A single name means that one scene was resumed; the pointer checks above tell which.
    EXPECT_EQ((Names{"2"}), m_Journal.Of("Resume"));
    EXPECT_EQ((Names{"2"}), m_Journal.Of("Finalize")) << "the popped scene only";
  }
  EXPECT_EQ(3u, scenesOfKind.size()) << "no scene was made again";
  EXPECT_EQ(1, tasks.GetTaskCount());
  Change(&CSceneTaskControl::PushScene, 2);
  m_Journal.Clear();
  m_Scenes.ClearSceneStack();
  Frame();
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Finalize")) << "the kept caller goes, the current scene stays";
  EXPECT_EQ(scenesOfKind.back(), m_Scenes.GetCurrentScene());
}

TEST_F(SceneTaskControlTest, ACallThenAPopMakesTheSceneAgain) {
  Change(&CSceneTaskControl::JumpScene, 2);
  Change(&CSceneTaskControl::CallScene, 7);
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Released"));
  Pop();
  // Unlike a push, a call releases the caller, so returning to it takes a second creation of kind
  // 2.
  EXPECT_EQ((std::vector<int32_t>{2, 7, 2}), m_Factory.created);
  EXPECT_TRUE(Running(2));
  EXPECT_FALSE(Running(7));
}

TEST_F(SceneTaskControlTest, ACallOfAListStacksItsKindsUnderTheLast) {
  Change(&CSceneTaskControl::JumpScene, 2);
  const int32_t kinds[] = {0, 4, 9};
  m_Scenes.CallSceneList(3, kinds);
  m_Scenes.SetTrans(1, 0);
  Settle();
  // Of the list only the last kind, 9, is made. The caller's kind 2, then 0 and 4, wait on the
  // stack as kinds without scenes, which is why the pops below give 4, 0 and 2.
  EXPECT_EQ((std::vector<int32_t>{2, 9}), m_Factory.created);
  EXPECT_TRUE(Running(9));
  EXPECT_FALSE(Running(2));
  for (int32_t expected : {4, 0, 2}) {
    Pop();
    EXPECT_TRUE(Running(expected)) << expected;
    // The kind was created by this very pop, not resumed from a kept scene.
    EXPECT_EQ(expected, m_Factory.created.back());
  }
  EXPECT_TRUE(m_Journal.Of("Suspend").empty());
  EXPECT_TRUE(m_Journal.Of("Resume").empty());
}

TEST_F(SceneTaskControlTest, APopWithAnEmptyStackLeavesNoScene) {
  Change(&CSceneTaskControl::JumpScene, 2);
  Pop();
  EXPECT_TRUE(m_Scenes.GetTaskControl().IsEmpty());
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Finalize"));
  // The control stays usable with no current scene: a later jump starts from the empty state.
  Change(&CSceneTaskControl::JumpScene, 5);
  EXPECT_TRUE(Running(5));
}

TEST_F(SceneTaskControlTest, BusyFromTheQueuedTransitionUntilItsEnd) {
  EXPECT_FALSE(m_Scenes.IsBusy());
  m_Scenes.JumpScene(1);
  // A jump to a kind without pictures does not make the control busy; the queued transition does.
  // Over 2 frames, the first update leaves it busy and the second ends it.
  EXPECT_FALSE(m_Scenes.IsBusy());
  m_Scenes.SetTrans(1, 2);
  EXPECT_TRUE(m_Scenes.IsBusy());
  Frame();
  EXPECT_TRUE(m_Scenes.IsBusy());
  m_Scenes.Update();
  EXPECT_FALSE(m_Scenes.IsBusy());
}

TEST_F(SceneTaskControlTest, ClearingTheStackKillsOnlyThePushedScenes) {
  Change(&CSceneTaskControl::JumpScene, 1);
  Change(&CSceneTaskControl::PushScene, 2);
  Change(&CSceneTaskControl::CallScene, 3);
  Change(&CSceneTaskControl::PushScene, 4);
  EXPECT_TRUE(Running(1));
  EXPECT_TRUE(Running(3));
  // Scene 2 was already finalized by the call of 3, so its entry has to go before the finalized
  // scenes are counted. At this point the stack holds scene 1 kept alive, kind 2 without a scene,
  // and scene 3 kept alive.
  m_Journal.Clear();
  m_Scenes.ClearSceneStack();
  Frame();
  EXPECT_EQ((Names{"1", "3"}), m_Journal.Of("Finalize")) << "in the order they were made";
  EXPECT_TRUE(Running(4));
  Pop();
  EXPECT_TRUE(m_Scenes.GetTaskControl().IsEmpty()) << "the stack was forgotten";
}

TEST_F(SceneTaskControlTest, ASceneThatCannotBeMadeStillBecomesCurrent) {
  m_Factory.refused = {6};
  Change(&CSceneTaskControl::JumpScene, 2);
  Change(&CSceneTaskControl::CallScene, 6);
  EXPECT_TRUE(m_Scenes.GetTaskControl().IsEmpty());
  // Returning to 2 shows that the call stacked its caller although the factory gave no scene for
  // kind 6.
  Pop();
  EXPECT_TRUE(Running(2));
}

TEST_F(SceneTaskControlTest, CommandsQueuedWhileTheQueueRunsRunInTheSamePass) {
  m_Factory.onCreate = [this](RecordingTask& scene) {
    // The scene is initialized while the control is working through its queue, so this adds a
    // command to the queue being run. One update must then both make the scene and finish the
    // transition, leaving the control idle.
    if (scene.Name() == "1") scene.onInitialize = [this] { m_Scenes.SetTrans(1, 0); };
  };
  m_Scenes.JumpScene(1);
  m_Scenes.Update();
  EXPECT_TRUE(Running(1));
  EXPECT_FALSE(m_Scenes.IsBusy());
  m_Scenes.JumpScene(2);
  m_Scenes.ClearCommand();
  m_Scenes.Update();
  EXPECT_EQ((std::vector<int32_t>{1}), m_Factory.created);
}

TEST_F(SceneTaskControlTest, DestroyingTheControlReleasesEveryScene) {
  // A journal and factory outside the inner block, so that they outlive the control and can still
  // be read after its destructor has released the scenes.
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
    // The driver was declared after the control and is destroyed before it, so the control goes
    // back to its own driver first and is not left with a pointer to a dead one.
    inner.GetTaskControl().SetTransiter(nullptr);
  }
  EXPECT_EQ((Names{"1", "2"}), own.Of("Released"));
}

// The picture reads of the scene changes, held back until the test lets them go.
class HeldReads {
 public:
  // Called on the worker's thread. The file is recorded before the wait, so WaitRead can return
  // while the read is still held. Once freed, later reads return at once, because the flag is not
  // set back.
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
    // After 20 seconds the names so far are returned, so a missing read fails the caller's
    // comparison instead of hanging the test.
    m_Changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_Read.size() >= count; });
    return m_Read;
  }

 private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  Names m_Read;
  bool m_Free = false;
};

// The reads, made before the scene control and gone after it: its worker may still be in a read
// when the test ends, until the control's end waits for it.
struct ReadsOutlivingTheControl {
  // Held in a base class because members of the derived fixture would be destroyed before the
  // scene control, which lives in another base. Being listed first among the bases makes it the
  // last of them to go.
  HeldReads m_Reads;
};

// Kinds 7, 8 and 9 have pictures; the others none.
class ScenePictureTest : protected ReadsOutlivingTheControl, public SceneTaskControlTest, public IScenePictureList {
 protected:
  void SetUp() override {
    SceneTaskControlTest::SetUp();
    m_Scenes.SetScenePictureList(this);
    m_Scenes.GetPicturePrefetch().SetReader([this](const std::string& file) { return m_Reads.Read(file); });
    Change(&CSceneTaskControl::JumpScene, 2);
  }
  void TearDown() override {
    // Done here, not in the tests, so that a driven clock is given back even when a failed
    // assertion ends a test early.
    VostReleaseClock();
    m_Reads.Free();  // the worker ends with the control
  }
  std::vector<std::string> GetScenePictures(int32_t kind) override {
    if (kind == 9) return {"a.bmp", "b.bmp", "c.bmp"};
    if (kind != 7 && kind != 8) return {};
    // Kinds 7 and 8 have one file in common, which lets a test see that a file needed by two
    // waiting changes is read once.
    return {"scene" + std::to_string(kind) + ".bmp", "shared.bmp"};
  }
  // Frames until the kind is made (the worker done); the bound only keeps a broken worker from
  // hanging the test.
  void FramesUntilMade(int32_t kind) {
    // Real time is slept between frames because the worker needs it; the driven clock does not
    // move by itself.
    for (int i = 0; i < 20000 && !m_Made.count(kind); ++i) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST_F(ScenePictureTest, AChangeWaitsForItsPicturesWhileTheSceneRunsAndALaterOneJoinsIt) {
  VostDriveClock(1000);  // the wait never reaches its bound: only the reads end it
  m_Scenes.PushScene(7);
  m_Scenes.SetTrans(1, 0);
  // Makes sure that the worker is inside a held read before frames are counted, so the wait cannot
  // end by chance.
  EXPECT_EQ((Names{"scene7.bmp"}), m_Reads.WaitRead(1));
  m_Journal.Clear();
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    EXPECT_TRUE(m_Scenes.IsBusy());
  }
  EXPECT_EQ((Names{"2:Update", "2:Draw", "2:Update", "2:Draw", "2:Update", "2:Draw"}), m_Journal.All());
  // A change queued while waiting runs with the first, once; its pictures are read too.
  m_Scenes.PushScene(8);
  m_Reads.Free();
  FramesUntilMade(8);
  EXPECT_EQ((std::vector<int32_t>{2, 7, 8}), m_Factory.created);
  EXPECT_EQ((Names{"scene7.bmp", "shared.bmp", "scene8.bmp"}), m_Reads.WaitRead(3));
  Settle();
  EXPECT_EQ(8, m_Scenes.GetCurrentKind());
  EXPECT_EQ((std::vector<int32_t>{2, 7, 8}), m_Factory.created);
}

TEST_F(ScenePictureTest, AChangeWaitsWhileItsPicturesAreMadeAFewAnUpdateAndRunsInAnUpdateThatMakesNone) {
  namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
  VostDriveClock(1000);
  G3D::CPicturePrefetch& prefetch = m_Scenes.GetPicturePrefetch();
  // An image object, even an empty one, counts as read, unlike the null of the held reads, so the
  // pictures go on to the making stage.
  prefetch.SetReader([](const std::string&) { return std::make_unique<VostGameSDK4th::Base::Graphics::Graphics2D::CImageFile>(); });
  Names madeFiles;
  prefetch.SetSharedMaker([&madeFiles](G3D::CTextureMulti&, const std::string& file) {
    madeFiles.push_back(file);
    VostAdvanceClock(3);  // each picture 3 ms of an update's budget
    return false;
  });
  m_Scenes.PushScene(9);
  m_Scenes.SetTrans(1, 2);
  // All reads are finished before the first frame, so the number of pictures made in an update
  // depends on the budget alone and not on the worker's speed.
  for (int i = 0; i < 20000 && !prefetch.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(prefetch.IsDone());
  // After one picture 3000 microseconds are used, which is below the budget, so a second is made;
  // after two, 6000 reach it and the update stops. Three files therefore take two updates, as 2
  // and 1, and the third update makes none and runs the change.
  static_assert(CSceneTaskControl::kPictureMakingMicroseconds > 3000 && CSceneTaskControl::kPictureMakingMicroseconds <= 6000);
  const Names afterUpdate[] = {{"a.bmp", "b.bmp"}, {"a.bmp", "b.bmp", "c.bmp"}, {"a.bmp", "b.bmp", "c.bmp"}};
  for (size_t update = 0; update < std::size(afterUpdate); ++update) {
    m_Journal.Clear();
    Frame();
    EXPECT_EQ(afterUpdate[update], madeFiles) << update;
    const bool last = update + 1 == std::size(afterUpdate);
    EXPECT_EQ(last, m_Made.count(9) == 1) << update;
    if (!last) {
      EXPECT_EQ((Names{"2:Update", "2:Draw"}), m_Journal.All()) << update;
    }
  }
  // The scene is made in that update; its transition starts at the next one, the update between
  // still the old scene's and busy.
  EXPECT_EQ((Names{"9:Initialize", "2:Update", "2:Draw"}), m_Journal.All());
  EXPECT_TRUE(m_Scenes.IsBusy());
  m_Journal.Clear();
  m_Scenes.Update();
  EXPECT_EQ((Names{"driver:Create(1)", "9:Update", "2:Update"}), m_Journal.All());
  Settle();
  EXPECT_EQ(9, m_Scenes.GetCurrentKind());
}

TEST_F(ScenePictureTest, TheChangeGoesOnAtTheBoundWhileTheReaderHangs) {
  VostDriveClock(1000);
  m_Scenes.JumpScene(7);
  m_Scenes.SetTrans(1, 0);
  m_Reads.WaitRead(1);
  Frame();
  VostAdvanceClock(300);
  m_Scenes.PushScene(8);  // waits with the first: the bound still counts from it
  // With the 300 above this comes to 1 ms short of the bound, counted from the first change. The
  // next millisecond must release both changes; had the second restarted the count, 300 ms would
  // still be left.
  VostAdvanceClock(CSceneTaskControl::kPictureWaitMilliseconds - 301);
  Frame();
  EXPECT_EQ((std::vector<int32_t>{2}), m_Factory.created);
  EXPECT_TRUE(m_Scenes.IsBusy());
  VostAdvanceClock(1);
  Frame();
  EXPECT_EQ((std::vector<int32_t>{2, 7, 8}), m_Factory.created);
  Settle();
  EXPECT_EQ(8, m_Scenes.GetCurrentKind());
}

TEST_F(ScenePictureTest, EveryChangeThatMakesAKindWaitsForItsPictures) {
  const int32_t list[] = {3, 7};
  const std::function<void()> changes[] = {[this] { m_Scenes.JumpScene(7); }, [this] { m_Scenes.CallScene(7); },
                                           [this] { m_Scenes.PushScene(7); },
                                           [this, &list] { m_Scenes.CallSceneList(2, list); }};
  for (size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    // No transition was queued, so the wait for the pictures alone makes the control busy.
    EXPECT_TRUE(m_Scenes.IsBusy()) << i;
    // The worker holds the first read: the clearing below cannot take it back.
    EXPECT_EQ((Names{"scene7.bmp"}), m_Reads.WaitRead(1)) << i;
    m_Scenes.ClearCommand();
  }
  // The cleared changes did not run, so the stack is empty and this pop has no kind to make and no
  // pictures to wait for.
  m_Scenes.PopScene();
  EXPECT_FALSE(m_Scenes.IsBusy());
}

TEST_F(ScenePictureTest, KindsWithoutPicturesAndClearedCommandsDoNotWait) {
  m_Scenes.PushScene(3);
  m_Scenes.SetTrans(1, 0);
  m_Scenes.Update();
  // Made in the very first update, although reads are held back in this test: a kind with no
  // pictures has nothing to wait for.
  EXPECT_EQ((std::vector<int32_t>{2, 3}), m_Factory.created);
  Settle();
  m_Scenes.PushScene(7);
  EXPECT_TRUE(m_Scenes.IsBusy());
  m_Scenes.ClearCommand();
  EXPECT_FALSE(m_Scenes.IsBusy());
  Frame();
  EXPECT_EQ((std::vector<int32_t>{2, 3}), m_Factory.created);
}

}  // namespace
}  // namespace TaskTesting
