/*
 * Checks CTaskControlWithTrans through a shared journal: RecordingTask and RecordingTransiter
 * write their calls to it, and the tests compare the recorded names and their order. Tasks sit in
 * a current and a next layer; StartTrans brings the next layer in, and the driver then draws an
 * old and a new picture until the transition ends. The AtTrans calls only record a change, which
 * lands at the start or at the end of the transition, depending on its kind. Updates go from the
 * highest id down and draws from the lowest up, and the expected lists rely on this.
 */
#include <gtest/gtest.h>

#include "sdk/gamebase/task/TaskControlWithTrans.h"
#include "sdk/gamebase/task/tests/RecordingTask.h"
#include "sdk/gamebase/task/tests/RecordingTransiter.h"

namespace TaskTesting {
namespace {

class TaskControlWithTransTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Control.SetTransiter(&m_Driver); }
  RecordingTask* NewTask(const std::string& name) { return new RecordingTask(m_Journal, name); }
  // An owned task named after its id, in the current or the next layer.
  RecordingTask* Add(int32_t id, bool next = false, std::string name = {}) {
    // The journal shows names, not ids, so a task stays recognisable after its id changes, and an
    // explicit name tells apart two tasks that share an id, such as old5 and new5.
    RecordingTask* task = NewTask(name.empty() ? std::to_string(id) : name);
    EXPECT_TRUE(next ? m_Control.AddNextTask(task, id, true) : m_Control.AddTask(task, id, true)) << id;
    return task;
  }
  void Frame() {
    m_Control.Update();
    m_Control.Draw();
  }
  // What the frame drew between the driver's marks: the old picture, then the new one.
  std::pair<Names, Names> Pictures() {
    Names old, fresh;
    // Null outside the driver's marks, so a draw made there goes into neither list.
    Names* into = nullptr;
    for (const std::string& call : m_Journal.All()) {
      if (call == "driver:BeginOldImage") into = &old;
      if (call == "driver:BeginNewImage") into = &fresh;
      if (call == "driver:EndOldImage" || call == "driver:EndNewImage") into = nullptr;
      // Only a call that ends in ":Draw" counts. In "2:DrawCapture" the match is at 1, and 1 + 5
      // is not the length 13, so a capture is left out.
      const size_t draw = call.rfind(":Draw");
      if (into && draw != std::string::npos && draw + 5 == call.size()) into->push_back(call.substr(0, draw));
    }
    return {old, fresh};
  }
  Names Ids() {
    Names ids;
    for (int32_t i = 0; i < m_Control.GetTaskCount(); ++i) ids.push_back(std::to_string(m_Control.GetTaskIdByIndex(i)));
    return ids;
  }

  // Members are destroyed in reverse order, so the control goes first, while the driver and the
  // journal its tasks write to still exist. Keep this order.
  Journal m_Journal;
  RecordingTransiter m_Driver{m_Journal};
  CTaskControlWithTrans m_Control;
};

TEST_F(TaskControlWithTransTest, ANextTaskWaitsForTheTransition) {
  Add(1);
  Add(2, true);
  // Initialize runs when a task is added, for the next layer too; only updates and draws wait for
  // the transition.
  EXPECT_EQ((Names{"1", "2"}), m_Journal.Of("Initialize"));
  EXPECT_TRUE(m_Control.IsExistTaskById(2));
  EXPECT_EQ((Names{"1", "2"}), Ids()) << "current layer, then next";
  Frame();
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Draw"));
  EXPECT_TRUE(m_Control.StartTrans(1, 2));
  EXPECT_TRUE(m_Control.IsTrans());
  // Starting joins the two layers and sorts them at once, the higher id first, without waiting for
  // an Update.
  EXPECT_EQ((Names{"2", "1"}), Ids());
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"2", "1"}), m_Journal.Of("Update"));
  EXPECT_EQ((std::pair<Names, Names>{{"1"}, {"1", "2"}}), Pictures());
}

TEST_F(TaskControlWithTransTest, AnIdOfALeavingTaskServesTheNextPicture) {
  Add(5, false, "old5");
  Add(3);
  m_Control.KillTaskAtTransById(5);
  // A leaving task gives up its id at once, although it keeps running. That is why the next task
  // can take 5 below while old5 is still updated.
  EXPECT_FALSE(m_Control.IsExistTaskById(5));
  EXPECT_EQ(INVALID_TASK_ID, m_Control.GetTaskId(nullptr));
  RecordingTask* fresh = Add(5, true, "new5");
  EXPECT_EQ(5, m_Control.GetTaskId(fresh));
  m_Control.Update();
  EXPECT_EQ((Names{"old5", "3"}), m_Journal.Of("Update")) << "the leaving task runs until the transition";
  m_Control.StartTrans(1, 4);
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"new5", "old5", "3"}), m_Journal.Of("Update"));
  // Both tasks with id 5 are updated in the same frame, but each is drawn in one picture only;
  // task 3 stays and is drawn in both.
  EXPECT_EQ((std::pair<Names, Names>{{"3", "old5"}, {"3", "new5"}}), Pictures());
  EXPECT_TRUE(m_Journal.Of("Finalize").empty());
  // The transition has four steps: Frame took the first and these three updates take the rest, the
  // last of which ends it and destroys old5.
  for (int i = 0; i < 3; ++i) m_Control.Update();
  EXPECT_FALSE(m_Control.IsTrans());
  EXPECT_EQ((Names{"old5"}), m_Journal.Of("Finalize")) << "destroyed when the transition ended";
  EXPECT_EQ((Names{"old5"}), m_Journal.Of("Delete"));
}

TEST_F(TaskControlWithTransTest, APlainTransitionEndsInTheUpdateOfItsLastStep) {
  // A negative length counts by its absolute value and 0 counts as one step, so these take 30, 1,
  // 1 and 3 updates.
  for (int frames : {30, 1, 0, -3}) {
    SCOPED_TRACE(frames);
    m_Driver.levels.clear();
    m_Journal.Clear();
    m_Control.StartTrans(1, frames);
    const int steps = frames == 0 ? 1 : std::abs(frames);
    int updates = 0;
    while (m_Control.IsTrans()) {
      m_Control.Update();
      m_Control.Draw();
      // Also stops the loop, which would otherwise run forever if a transition never ended.
      ASSERT_LE(++updates, steps);
    }
    EXPECT_EQ(steps, updates);
    EXPECT_EQ(size_t(steps - 1), m_Driver.levels.size()) << "the last step is never drawn";
    // The level grows to 1024 in equal steps, rounded down: for -3 the driver is given 341 and
    // 682, and the third update ends the transition before 1024 is drawn.
    for (size_t i = 0; i < m_Driver.levels.size(); ++i) EXPECT_EQ(int(1024 * (i + 1) / steps), m_Driver.levels[i]);
    EXPECT_EQ("driver:Release", m_Journal.All().back());
  }
}

// The level drawn after each update until the transition ends.
std::vector<int> FadeLevels(CTaskControlWithTrans& control, RecordingTransiter& driver) {
  driver.levels.clear();
  // The cap keeps a fade that never ends from hanging the test; the level lists then differ and
  // the case fails.
  for (int updates = 0; control.IsTrans() && updates < 100; ++updates) {
    control.Update();
    control.Draw();
  }
  return driver.levels;
}

TEST_F(TaskControlWithTransTest, AFadeRisesHoldsAndFalls) {
  // A length of -1 leaves its phase out. For {2, 1, 2} the rise gives 255 * 1 / 2 = 127 and then
  // 255, the hold gives 255 once more, and the fall gives 255 - 127 = 128; the fifth update ends
  // the fade, so its level is not drawn. For {10, 5, -1} the last of the 15 updates falls in the
  // hold, which leaves 14 levels.
  const struct {
    int fadeOut, hold, fadeIn;
    std::vector<int> levels;
  } cases[] = {
      // Ends in the 15th update without falling.
      {10, 5, -1, {25, 51, 76, 102, 127, 153, 178, 204, 229, 255, 255, 255, 255, 255}},
      {-1, 3, -1, {255, 255}},
      {2, 1, 2, {127, 255, 255, 128}},
      {-1, 1, 2, {255, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fadeOut << " " << c.hold << " " << c.fadeIn);
    EXPECT_TRUE(m_Control.StartFadeTrans(56, 12345, c.fadeOut, c.hold, c.fadeIn));
    EXPECT_EQ(c.levels, FadeLevels(m_Control, m_Driver));
    EXPECT_FALSE(m_Control.IsTrans());
  }
}

TEST_F(TaskControlWithTransTest, ARecordedSuspensionLandsWhenTheTransitionEnds) {
  Add(1);
  m_Control.SuspendTaskAtTransById(1);
  // The query already counts the recorded suspension, although Suspend has not been called on the
  // task.
  EXPECT_TRUE(m_Control.IsSuspendTaskById(1));
  m_Control.StartTrans(1, 2);
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Update")) << "still runs during the transition";
  // The task to be suspended is still part of the old picture and already missing from the new
  // one.
  EXPECT_EQ((std::pair<Names, Names>{{"1"}, {}}), Pictures());
  EXPECT_TRUE(m_Journal.Of("Suspend").empty());
  m_Control.Update();
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Suspend"));
  m_Journal.Clear();
  Frame();
  EXPECT_TRUE(m_Journal.Of("Update").empty());
  EXPECT_TRUE(m_Journal.Of("Draw").empty());
}

TEST_F(TaskControlWithTransTest, ARecordedResumptionLandsWhenTheTransitionStarts) {
  Add(1);
  m_Control.SuspendTaskById(1);
  // Suspensions are counted, so it takes two resumptions to bring the task back. The query adds
  // the recorded ones to the count: 2 - 1 leaves it suspended, 2 - 2 does not.
  m_Control.SuspendTaskById(1);
  m_Control.ResumeTaskAtTransById(1);
  EXPECT_TRUE(m_Control.IsSuspendTaskById(1)) << "two suspensions, one resumption";
  m_Control.ResumeTaskAtTransById(1);
  EXPECT_FALSE(m_Control.IsSuspendTaskById(1));
  m_Control.StartTrans(1, 2);
  // Unlike a suspension, a resumption lands at the start, because the task has to run to appear in
  // the new picture.
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Resume"));
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Update"));
  EXPECT_EQ((std::pair<Names, Names>{{}, {"1"}}), Pictures());
  m_Control.Update();
  EXPECT_FALSE(m_Control.IsTrans());
  EXPECT_FALSE(m_Control.IsSuspendTaskById(1));
  EXPECT_TRUE(m_Journal.Of("Suspend").empty());
  EXPECT_TRUE(m_Journal.Of("Resume").empty()) << "once, at the start";
}

// If the unneeded resumption took the count to -1, the suspension after it would only bring it
// back to 0, and Suspend would not be called.
TEST_F(TaskControlWithTransTest, AResumptionOfATaskNotSuspendedLeavesItsCountAtZero) {
  Add(1);
  m_Control.ResumeTaskAtTransById(1);
  m_Control.StartTrans(1, 0);
  m_Control.Update();
  m_Control.SuspendTaskById(1);
  EXPECT_TRUE(m_Control.IsSuspendTaskById(1));
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Suspend")) << "the count went from 0 to 1";
  EXPECT_TRUE(m_Journal.Of("Resume").empty());
}

TEST_F(TaskControlWithTransTest, ARecordedIdChangeShowsInTheNewPictureAndLandsAtTheEnd) {
  Add(1);
  Add(2);
  m_Control.ChangeTaskIdAtTransById(1, 9);
  m_Control.Update();
  // The recorded id does not count for the order yet: sorted by id, 2 still comes before 1.
  EXPECT_EQ((Names{"2", "1"}), Ids());
  m_Control.StartTrans(1, 2);
  m_Journal.Clear();
  Frame();
  // The new picture already draws task 1 as id 9, so it comes after task 2, while the old picture
  // keeps the order of the old ids.
  EXPECT_EQ((std::pair<Names, Names>{{"1", "2"}, {"2", "1"}}), Pictures());
  EXPECT_EQ((Names{"2", "1"}), m_Journal.Of("Update")) << "the ids change at the end";
  // Recorded now: waits for the following transition.
  m_Control.ChangeTaskIdAtTransById(2, 0);
  m_Control.Update();
  EXPECT_FALSE(m_Control.IsTrans());
  // Only the change from 1 to 9 has landed; the change of 2 to 0 was recorded during this
  // transition and needs the next one.
  EXPECT_EQ((Names{"9", "2"}), Ids());
  m_Control.StartTrans(1, 0);
  m_Control.Update();
  EXPECT_EQ((Names{"9", "0"}), Ids());
}

TEST_F(TaskControlWithTransTest, KillingALeavingTaskDropsItFromTheOldPicture) {
  RecordingTask* leaving = Add(1);
  Add(2);
  m_Control.KillTaskAtTrans(leaving);
  // The kill stops the updates at once, but the task is destroyed only in the first update of the
  // transition, before anything is drawn, so neither picture shows it.
  m_Control.KillTask(leaving);
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Update"));
  EXPECT_TRUE(m_Journal.Of("Finalize").empty()) << "the leave list still holds it";
  m_Control.StartTrans(1, 2);
  m_Control.Update();
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Finalize"));
  m_Control.Draw();
  EXPECT_EQ((std::pair<Names, Names>{{"2"}, {"2"}}), Pictures());
}

TEST_F(TaskControlWithTransTest, KillingATaskOnlyTheOldPictureHoldsWaitsForTheEnd) {
  RecordingTask* leaving = Add(1);
  m_Control.KillTaskAtTrans(leaving);
  m_Control.StartTrans(1, 2);
  // The transition has already started, so the task now belongs to the old picture alone. It is
  // still updated and drawn there until the second step ends the transition.
  m_Control.KillTask(leaving);
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Update"));
  EXPECT_EQ((std::pair<Names, Names>{{"1"}, {}}), Pictures());
  m_Control.Update();
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Finalize"));
}

TEST_F(TaskControlWithTransTest, ANextTaskKilledAtTheTransitionIsNeverRun) {
  RecordingTask* never = Add(4, true);
  m_Control.KillTaskAtTrans(never);
  // The second request must change nothing: the task is still finalized and deleted once.
  m_Control.KillTaskAtTrans(never);
  m_Control.StartTrans(1, 3);
  Frame();
  // The task is destroyed after the driver has made the transition and before any update, so the
  // first four journal entries are fixed.
  EXPECT_EQ((Names{"4:Initialize", "driver:Create(1)", "4:Finalize", "4:Delete"}),
            Names(m_Journal.All().begin(), m_Journal.All().begin() + 4));
  EXPECT_TRUE(m_Journal.Of("Update").empty());
  EXPECT_TRUE(m_Journal.Of("Draw").empty());
}

TEST_F(TaskControlWithTransTest, ClearDuringATransitionDestroysEveryTaskOnce) {
  Add(1);
  RecordingTask* leaving = Add(2);
  Add(3, true);
  m_Control.KillTaskAtTrans(leaving);
  m_Control.SuspendTaskAtTransById(1);
  m_Control.StartTrans(1, 10);
  // Added after the start, so task 4 waits in the next layer for a later transition; Clear has to
  // reach it there as well.
  Add(4, true);
  m_Control.SetMotionBlur(100);
  Frame();
  // Clear first ends the transition, which releases the driver and lands the recorded suspension
  // of task 1, and only then destroys the tasks of both layers.
  m_Control.Clear();
  EXPECT_FALSE(m_Control.IsTrans());
  EXPECT_TRUE(m_Control.IsEmpty());
  EXPECT_FALSE(m_Control.IsMotionBlur());
  EXPECT_EQ((Names{"1", "2", "3", "4"}), m_Journal.Of("Finalize"));
  EXPECT_EQ((Names{"1", "2", "3", "4"}), m_Journal.Of("Delete"));
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Suspend")) << "the ended transition's change";
  EXPECT_TRUE(m_Journal.Before("driver:Release", "1:Finalize"));
  m_Journal.Clear();
  Frame();
  EXPECT_TRUE(m_Journal.All().empty());
}

TEST_F(TaskControlWithTransTest, ATransitionTheDriverCannotMakeSwitchesAtOnce) {
  Add(1);
  Add(2, true);
  m_Control.SuspendTaskAtTransById(1);
  m_Control.ChangeTaskIdAtTransById(1, 7);
  m_Driver.refuse = true;
  // The result is false, yet the switch is complete: the suspension and the id change land at once
  // and task 2 joins the current layer.
  EXPECT_FALSE(m_Control.StartTrans(99, 30));
  EXPECT_FALSE(m_Control.IsTrans());
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Suspend"));
  EXPECT_TRUE(m_Control.IsExistTaskById(7));
  EXPECT_FALSE(m_Control.StartFadeTrans(99, 0, 5, 5, 5));
  m_Control.Update();
  EXPECT_EQ((Names{"7", "2"}), Ids());
  // Task 7 is the suspended one, so only task 2 is updated.
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Update"));
}

TEST_F(TaskControlWithTransTest, OperationsOnAMissingTaskDoNothing) {
  Add(0);
  // Lives on the stack and is never added. Operations on it return true without effect, while
  // queries about it give false or INVALID_TASK_ID.
  RecordingTask stranger(m_Journal, "stranger");
  EXPECT_TRUE(m_Control.SuspendTask(&stranger));
  EXPECT_TRUE(m_Control.SetPauseTask(&stranger, true));
  EXPECT_TRUE(m_Control.ChangeTaskId(&stranger, 5));
  EXPECT_TRUE(m_Control.SuspendTaskAtTrans(&stranger));
  EXPECT_FALSE(m_Control.IsSuspendTask(&stranger));
  EXPECT_FALSE(m_Control.IsPauseTask(&stranger));
  EXPECT_FALSE(m_Control.IsExistTask(&stranger));
  EXPECT_EQ(INVALID_TASK_ID, m_Control.GetTaskId(&stranger));
  EXPECT_EQ(nullptr, m_Control.GetTask(5));
  for (int32_t index : {-1, 1}) EXPECT_EQ(INVALID_TASK_ID, m_Control.GetTaskIdByIndex(index));
  // A transition would land anything recorded for the stranger, so the empty Suspend list below
  // shows that nothing was kept.
  m_Control.StartTrans(1, 0);
  Frame();
  EXPECT_EQ((Names{"0"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"0"}), Ids());
  EXPECT_TRUE(m_Journal.Of("Suspend").empty());
}

TEST_F(TaskControlWithTransTest, RefusedAddsLeaveNoEntry) {
  RecordingFactory factory(m_Journal);
  factory.refused = {8};
  Add(1);
  EXPECT_FALSE(m_Control.AddTask(nullptr, 2, true));
  EXPECT_FALSE(m_Control.AddNextTask(nullptr, 2, true));
  EXPECT_FALSE(m_Control.AddNextTaskByFactory(8, 2, &factory));
  EXPECT_FALSE(m_Control.AddTaskByFactory(9, 1, &factory));
  // The factory was asked for 8 and refused it. It was not asked for 9, because the id 1 was
  // already taken: the id is checked before a task is made.
  EXPECT_EQ((std::vector<int32_t>{8}), factory.created);
  EXPECT_TRUE(m_Control.AddTaskByFactory(9, 3, &factory));
  EXPECT_EQ((Names{"1", "3"}), Ids()) << "in entry order until the next frame";
  m_Control.KillTaskById(3);
  Frame();
  EXPECT_EQ((Names{"9"}), m_Journal.Of("Finalize"));
  // A task made by a factory is also given back to it after its Finalize.
  EXPECT_EQ((Names{"9"}), m_Journal.Of("Released"));
}

TEST_F(TaskControlWithTransTest, AnEntryThatCannotBeAllocatedGivesFalseAndChangesNothing) {
  RecordingFactory factory(m_Journal);
  RecordingTask task(m_Journal, "task");
  Add(1);
  // The results are kept and checked after the scope, because the checks may allocate memory
  // themselves.
  bool added[4];
  {
    NoRoom noRoom;
    // The last argument is false because the task lives on the stack and must not be deleted by
    // the control.
    added[0] = m_Control.AddTask(&task, 2, false);
    added[1] = m_Control.AddNextTask(&task, 3, false);
    added[2] = m_Control.AddTaskByFactory(4, 4, &factory);
    added[3] = m_Control.AddNextTaskByFactory(5, 5, &factory);
  }
  for (bool result : added) EXPECT_FALSE(result);
  EXPECT_TRUE(factory.created.empty());
  EXPECT_EQ((Names{"1"}), Ids());
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Initialize"));
}

TEST_F(TaskControlWithTransTest, PauseHideAndImmediateSuspension) {
  Add(1);
  Add(2);
  Add(3);
  m_Control.SetPauseTaskById(1, true);
  m_Control.SetHideTaskById(2, true);
  m_Control.SuspendTaskById(3);
  m_Control.SuspendTaskById(3);
  m_Control.ResumeTaskById(3);
  Frame();
  // A paused task is still drawn and a hidden one still updated. Task 3 is suspended, with a count
  // of 2 - 1 = 1, and gets neither call.
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Draw"));
  EXPECT_EQ((Names{"3"}), m_Journal.Of("Suspend"));
  EXPECT_TRUE(m_Control.IsPauseTaskById(1));
  EXPECT_TRUE(m_Control.IsHideTaskById(2));
  m_Control.ResumeAllTask();
  // The first call brought task 3 to 0 and resumed it; the second finds each count at 0 and calls
  // nothing.
  m_Control.ResumeAllTask();
  EXPECT_EQ((Names{"3"}), m_Journal.Of("Resume"));
  m_Control.SetPauseAllTask(false);
  m_Control.SetHideAllTask(false);
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"3", "2", "1"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"1", "2", "3"}), m_Journal.Of("Draw"));
}

TEST_F(TaskControlWithTransTest, AnImmediateIdChangeReordersAtTheNextFrame) {
  RecordingTask* moved = Add(1);
  Add(2);
  EXPECT_TRUE(m_Control.ChangeTaskId(moved, 5));
  EXPECT_EQ(5, m_Control.GetTaskId(moved));
  Frame();
  // These are names: the task called 1 now has id 5, so it is updated before task 2 and drawn
  // after it.
  EXPECT_EQ((Names{"1", "2"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"2", "1"}), m_Journal.Of("Draw"));
}

TEST_F(TaskControlWithTransTest, EveryTaskIsRestoredAndCapturedWithoutTheTransition) {
  Add(1);
  Add(2, true);
  Add(3)->onDrawCapture = [] {};
  m_Control.SetHideTaskById(1, true);
  m_Control.Restore();
  EXPECT_EQ((Names{"1", "2", "3"}), m_Journal.Of("Restore"));
  m_Control.StartTrans(1, 5);
  m_Journal.Clear();
  m_Control.DrawCapture();
  // The hidden task is left out of the capture, although Restore reached it, and no driver call
  // appears even though a transition is running.
  EXPECT_EQ((Names{"2:DrawCapture", "3:DrawCapture"}), m_Journal.All());
}

TEST_F(TaskControlWithTransTest, ATaskMayChangeTheLayersWhileItRuns) {
  // The running task kills itself and task 1, which is still waiting for its turn, and adds a new
  // one. Task 1 is updated all the same, both are destroyed before Update returns, and the late
  // task is not updated in this pass.
  Add(5)->onUpdate = [this] {
    m_Control.KillTaskById(5);
    m_Control.KillTaskById(1);
    m_Control.AddTask(NewTask("late"), 9, true);
  };
  Add(1);
  m_Control.Update();
  EXPECT_EQ((Names{"5", "1"}), m_Journal.Of("Update")) << "the walk goes over a copy";
  EXPECT_EQ((Names{"5", "1"}), m_Journal.Of("Finalize"));
  EXPECT_EQ((Names{"9"}), Ids());
}

TEST_F(TaskControlWithTransTest, TheFactoryGoesToTheDriver) {
  // Only the address is compared, so the factory needs no setup.
  VostGameSDK4th::Base::Graphics::Graphics3D::CTrans3DFactory factory;
  m_Control.SetTransFactory(&factory);
  EXPECT_EQ(&factory, m_Driver.factory);
}

}  // namespace
}  // namespace TaskTesting
