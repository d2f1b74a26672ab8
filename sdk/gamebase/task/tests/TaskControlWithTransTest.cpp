#include <gtest/gtest.h>

#include "sdk/gamebase/task/TaskControlWithTrans.h"
#include "sdk/gamebase/task/tests/RecordingTask.h"
#include "sdk/gamebase/task/tests/RecordingTransiter.h"

namespace TaskTesting {
namespace {

class TaskControlWithTransTest : public ::testing::Test {
 protected:
  void SetUp() override { control.SetTransiter(&driver); }
  RecordingTask* NewTask(const std::string& name) { return new RecordingTask(journal, name); }
  // An owned task named after its id, in the current or the next layer.
  RecordingTask* Add(int32_t id, bool next = false, std::string name = {}) {
    RecordingTask* task = NewTask(name.empty() ? std::to_string(id) : name);
    EXPECT_TRUE(next ? control.AddNextTask(task, id, true) : control.AddTask(task, id, true)) << id;
    return task;
  }
  void Frame() {
    control.Update();
    control.Draw();
  }
  // What the frame drew between the driver's marks: the old picture, then the new one.
  std::pair<Names, Names> Pictures() {
    Names old, fresh;
    Names* into = nullptr;
    for (const std::string& call : journal.All()) {
      if (call == "driver:BeginOldImage") into = &old;
      if (call == "driver:BeginNewImage") into = &fresh;
      if (call == "driver:EndOldImage" || call == "driver:EndNewImage") into = nullptr;
      const size_t draw = call.rfind(":Draw");
      if (into && draw != std::string::npos && draw + 5 == call.size()) into->push_back(call.substr(0, draw));
    }
    return {old, fresh};
  }
  Names Ids() {
    Names ids;
    for (int32_t i = 0; i < control.GetTaskCount(); ++i) ids.push_back(std::to_string(control.GetTaskIdByIndex(i)));
    return ids;
  }

  Journal journal;
  RecordingTransiter driver{journal};
  CTaskControlWithTrans control;
};

TEST_F(TaskControlWithTransTest, ANextTaskWaitsForTheTransition) {
  Add(1);
  Add(2, true);
  EXPECT_EQ((Names{"1", "2"}), journal.Of("Initialize"));
  EXPECT_TRUE(control.IsExistTaskById(2));
  EXPECT_EQ((Names{"1", "2"}), Ids()) << "current layer, then next";
  Frame();
  EXPECT_EQ((Names{"1"}), journal.Of("Update"));
  EXPECT_EQ((Names{"1"}), journal.Of("Draw"));
  EXPECT_TRUE(control.StartTrans(1, 2));
  EXPECT_TRUE(control.IsTrans());
  EXPECT_EQ((Names{"2", "1"}), Ids());
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"2", "1"}), journal.Of("Update"));
  EXPECT_EQ((std::pair<Names, Names>{{"1"}, {"1", "2"}}), Pictures());
}

TEST_F(TaskControlWithTransTest, AnIdOfALeavingTaskServesTheNextPicture) {
  Add(5, false, "old5");
  Add(3);
  control.KillTaskAtTransById(5);
  EXPECT_FALSE(control.IsExistTaskById(5));
  EXPECT_EQ(INVALID_TASK_ID, control.GetTaskId(nullptr));
  RecordingTask* fresh = Add(5, true, "new5");
  EXPECT_EQ(5, control.GetTaskId(fresh));
  control.Update();
  EXPECT_EQ((Names{"old5", "3"}), journal.Of("Update")) << "the leaving task runs until the transition";
  control.StartTrans(1, 4);
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"new5", "old5", "3"}), journal.Of("Update"));
  EXPECT_EQ((std::pair<Names, Names>{{"3", "old5"}, {"3", "new5"}}), Pictures());
  EXPECT_TRUE(journal.Of("Finalize").empty());
  for (int i = 0; i < 3; ++i) control.Update();
  EXPECT_FALSE(control.IsTrans());
  EXPECT_EQ((Names{"old5"}), journal.Of("Finalize")) << "destroyed when the transition ended";
  EXPECT_EQ((Names{"old5"}), journal.Of("Delete"));
}

TEST_F(TaskControlWithTransTest, APlainTransitionEndsInTheUpdateOfItsLastStep) {
  for (int frames : {30, 1, 0, -3}) {
    SCOPED_TRACE(frames);
    driver.levels.clear();
    journal.Clear();
    control.StartTrans(1, frames);
    const int steps = frames == 0 ? 1 : std::abs(frames);
    int updates = 0;
    while (control.IsTrans()) {
      control.Update();
      control.Draw();
      ASSERT_LE(++updates, steps);
    }
    EXPECT_EQ(steps, updates);
    EXPECT_EQ(size_t(steps - 1), driver.levels.size()) << "the last step is never drawn";
    for (size_t i = 0; i < driver.levels.size(); ++i) EXPECT_EQ(int(1024 * (i + 1) / steps), driver.levels[i]);
    EXPECT_EQ("driver:Release", journal.All().back());
  }
}

// The level drawn after each update until the transition ends.
std::vector<int> FadeLevels(CTaskControlWithTrans& control, RecordingTransiter& driver) {
  driver.levels.clear();
  for (int updates = 0; control.IsTrans() && updates < 100; ++updates) {
    control.Update();
    control.Draw();
  }
  return driver.levels;
}

TEST_F(TaskControlWithTransTest, AFadeRisesHoldsAndFalls) {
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
    EXPECT_TRUE(control.StartFadeTrans(56, 12345, c.fadeOut, c.hold, c.fadeIn));
    EXPECT_EQ(c.levels, FadeLevels(control, driver));
    EXPECT_FALSE(control.IsTrans());
  }
}

TEST_F(TaskControlWithTransTest, ARecordedSuspensionLandsWhenTheTransitionEnds) {
  Add(1);
  control.SuspendTaskAtTransById(1);
  EXPECT_TRUE(control.IsSuspendTaskById(1));
  control.StartTrans(1, 2);
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"1"}), journal.Of("Update")) << "still runs during the transition";
  EXPECT_EQ((std::pair<Names, Names>{{"1"}, {}}), Pictures());
  EXPECT_TRUE(journal.Of("Suspend").empty());
  control.Update();
  EXPECT_EQ((Names{"1"}), journal.Of("Suspend"));
  journal.Clear();
  Frame();
  EXPECT_TRUE(journal.Of("Update").empty());
  EXPECT_TRUE(journal.Of("Draw").empty());
}

TEST_F(TaskControlWithTransTest, ARecordedResumptionLandsWhenTheTransitionStarts) {
  Add(1);
  control.SuspendTaskById(1);
  control.SuspendTaskById(1);
  control.ResumeTaskAtTransById(1);
  EXPECT_TRUE(control.IsSuspendTaskById(1)) << "two suspensions, one resumption";
  control.ResumeTaskAtTransById(1);
  EXPECT_FALSE(control.IsSuspendTaskById(1));
  control.StartTrans(1, 2);
  EXPECT_EQ((Names{"1"}), journal.Of("Resume"));
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"1"}), journal.Of("Update"));
  EXPECT_EQ((std::pair<Names, Names>{{}, {"1"}}), Pictures());
  control.Update();
  EXPECT_FALSE(control.IsTrans());
  EXPECT_FALSE(control.IsSuspendTaskById(1));
  EXPECT_TRUE(journal.Of("Suspend").empty());
  EXPECT_TRUE(journal.Of("Resume").empty()) << "once, at the start";
}

TEST_F(TaskControlWithTransTest, AResumptionOfATaskNotSuspendedLeavesItsCountAtZero) {
  Add(1);
  control.ResumeTaskAtTransById(1);
  control.StartTrans(1, 0);
  control.Update();
  control.SuspendTaskById(1);
  EXPECT_TRUE(control.IsSuspendTaskById(1));
  EXPECT_EQ((Names{"1"}), journal.Of("Suspend")) << "the count went from 0 to 1";
  EXPECT_TRUE(journal.Of("Resume").empty());
}

TEST_F(TaskControlWithTransTest, ARecordedIdChangeShowsInTheNewPictureAndLandsAtTheEnd) {
  Add(1);
  Add(2);
  control.ChangeTaskIdAtTransById(1, 9);
  control.Update();
  EXPECT_EQ((Names{"2", "1"}), Ids());
  control.StartTrans(1, 2);
  journal.Clear();
  Frame();
  EXPECT_EQ((std::pair<Names, Names>{{"1", "2"}, {"2", "1"}}), Pictures());
  EXPECT_EQ((Names{"2", "1"}), journal.Of("Update")) << "the ids change at the end";
  // Recorded now: waits for the following transition.
  control.ChangeTaskIdAtTransById(2, 0);
  control.Update();
  EXPECT_FALSE(control.IsTrans());
  EXPECT_EQ((Names{"9", "2"}), Ids());
  control.StartTrans(1, 0);
  control.Update();
  EXPECT_EQ((Names{"9", "0"}), Ids());
}

TEST_F(TaskControlWithTransTest, KillingALeavingTaskDropsItFromTheOldPicture) {
  RecordingTask* leaving = Add(1);
  Add(2);
  control.KillTaskAtTrans(leaving);
  control.KillTask(leaving);
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"2"}), journal.Of("Update"));
  EXPECT_TRUE(journal.Of("Finalize").empty()) << "the leave list still holds it";
  control.StartTrans(1, 2);
  control.Update();
  EXPECT_EQ((Names{"1"}), journal.Of("Finalize"));
  control.Draw();
  EXPECT_EQ((std::pair<Names, Names>{{"2"}, {"2"}}), Pictures());
}

TEST_F(TaskControlWithTransTest, KillingATaskOnlyTheOldPictureHoldsWaitsForTheEnd) {
  RecordingTask* leaving = Add(1);
  control.KillTaskAtTrans(leaving);
  control.StartTrans(1, 2);
  control.KillTask(leaving);
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"1"}), journal.Of("Update"));
  EXPECT_EQ((std::pair<Names, Names>{{"1"}, {}}), Pictures());
  control.Update();
  EXPECT_EQ((Names{"1"}), journal.Of("Finalize"));
}

TEST_F(TaskControlWithTransTest, ANextTaskKilledAtTheTransitionIsNeverRun) {
  RecordingTask* never = Add(4, true);
  control.KillTaskAtTrans(never);
  control.KillTaskAtTrans(never);
  control.StartTrans(1, 3);
  Frame();
  EXPECT_EQ((Names{"4:Initialize", "driver:Create(1)", "4:Finalize", "4:Delete"}),
            Names(journal.All().begin(), journal.All().begin() + 4));
  EXPECT_TRUE(journal.Of("Update").empty());
  EXPECT_TRUE(journal.Of("Draw").empty());
}

TEST_F(TaskControlWithTransTest, ClearDuringATransitionDestroysEveryTaskOnce) {
  Add(1);
  RecordingTask* leaving = Add(2);
  Add(3, true);
  control.KillTaskAtTrans(leaving);
  control.SuspendTaskAtTransById(1);
  control.StartTrans(1, 10);
  Add(4, true);
  control.SetMotionBlur(100);
  Frame();
  control.Clear();
  EXPECT_FALSE(control.IsTrans());
  EXPECT_TRUE(control.IsEmpty());
  EXPECT_FALSE(control.IsMotionBlur());
  EXPECT_EQ((Names{"1", "2", "3", "4"}), journal.Of("Finalize"));
  EXPECT_EQ((Names{"1", "2", "3", "4"}), journal.Of("Delete"));
  EXPECT_EQ((Names{"1"}), journal.Of("Suspend")) << "the ended transition's change";
  EXPECT_TRUE(journal.Before("driver:Release", "1:Finalize"));
  journal.Clear();
  Frame();
  EXPECT_TRUE(journal.All().empty());
}

TEST_F(TaskControlWithTransTest, ATransitionTheDriverCannotMakeSwitchesAtOnce) {
  Add(1);
  Add(2, true);
  control.SuspendTaskAtTransById(1);
  control.ChangeTaskIdAtTransById(1, 7);
  driver.refuse = true;
  EXPECT_FALSE(control.StartTrans(99, 30));
  EXPECT_FALSE(control.IsTrans());
  EXPECT_EQ((Names{"1"}), journal.Of("Suspend"));
  EXPECT_TRUE(control.IsExistTaskById(7));
  EXPECT_FALSE(control.StartFadeTrans(99, 0, 5, 5, 5));
  control.Update();
  EXPECT_EQ((Names{"7", "2"}), Ids());
  EXPECT_EQ((Names{"2"}), journal.Of("Update"));
}

TEST_F(TaskControlWithTransTest, OperationsOnAMissingTaskDoNothing) {
  Add(0);
  RecordingTask stranger(journal, "stranger");
  EXPECT_TRUE(control.SuspendTask(&stranger));
  EXPECT_TRUE(control.SetPauseTask(&stranger, true));
  EXPECT_TRUE(control.ChangeTaskId(&stranger, 5));
  EXPECT_TRUE(control.SuspendTaskAtTrans(&stranger));
  EXPECT_FALSE(control.IsSuspendTask(&stranger));
  EXPECT_FALSE(control.IsPauseTask(&stranger));
  EXPECT_FALSE(control.IsExistTask(&stranger));
  EXPECT_EQ(INVALID_TASK_ID, control.GetTaskId(&stranger));
  EXPECT_EQ(nullptr, control.GetTask(5));
  for (int32_t index : {-1, 1}) EXPECT_EQ(INVALID_TASK_ID, control.GetTaskIdByIndex(index));
  control.StartTrans(1, 0);
  Frame();
  EXPECT_EQ((Names{"0"}), journal.Of("Update"));
  EXPECT_EQ((Names{"0"}), Ids());
  EXPECT_TRUE(journal.Of("Suspend").empty());
}

TEST_F(TaskControlWithTransTest, RefusedAddsLeaveNoEntry) {
  RecordingFactory factory(journal);
  factory.refused = {8};
  Add(1);
  EXPECT_FALSE(control.AddTask(nullptr, 2, true));
  EXPECT_FALSE(control.AddNextTask(nullptr, 2, true));
  EXPECT_FALSE(control.AddNextTaskByFactory(8, 2, &factory));
  EXPECT_FALSE(control.AddTaskByFactory(9, 1, &factory));
  EXPECT_EQ((std::vector<int32_t>{8}), factory.created);
  EXPECT_TRUE(control.AddTaskByFactory(9, 3, &factory));
  EXPECT_EQ((Names{"1", "3"}), Ids()) << "in entry order until the next frame";
  control.KillTaskById(3);
  Frame();
  EXPECT_EQ((Names{"9"}), journal.Of("Finalize"));
  EXPECT_EQ((Names{"9"}), journal.Of("Released"));
}

TEST_F(TaskControlWithTransTest, AnEntryThatCannotBeAllocatedGivesFalseAndChangesNothing) {
  RecordingFactory factory(journal);
  RecordingTask task(journal, "task");
  Add(1);
  bool added[4];
  {
    NoRoom noRoom;
    added[0] = control.AddTask(&task, 2, false);
    added[1] = control.AddNextTask(&task, 3, false);
    added[2] = control.AddTaskByFactory(4, 4, &factory);
    added[3] = control.AddNextTaskByFactory(5, 5, &factory);
  }
  for (bool result : added) EXPECT_FALSE(result);
  EXPECT_TRUE(factory.created.empty());
  EXPECT_EQ((Names{"1"}), Ids());
  EXPECT_EQ((Names{"1"}), journal.Of("Initialize"));
}

TEST_F(TaskControlWithTransTest, PauseHideAndImmediateSuspension) {
  Add(1);
  Add(2);
  Add(3);
  control.SetPauseTaskById(1, true);
  control.SetHideTaskById(2, true);
  control.SuspendTaskById(3);
  control.SuspendTaskById(3);
  control.ResumeTaskById(3);
  Frame();
  EXPECT_EQ((Names{"2"}), journal.Of("Update"));
  EXPECT_EQ((Names{"1"}), journal.Of("Draw"));
  EXPECT_EQ((Names{"3"}), journal.Of("Suspend"));
  EXPECT_TRUE(control.IsPauseTaskById(1));
  EXPECT_TRUE(control.IsHideTaskById(2));
  control.ResumeAllTask();
  control.ResumeAllTask();
  EXPECT_EQ((Names{"3"}), journal.Of("Resume"));
  control.SetPauseAllTask(false);
  control.SetHideAllTask(false);
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"3", "2", "1"}), journal.Of("Update"));
  EXPECT_EQ((Names{"1", "2", "3"}), journal.Of("Draw"));
}

TEST_F(TaskControlWithTransTest, AnImmediateIdChangeReordersAtTheNextFrame) {
  RecordingTask* moved = Add(1);
  Add(2);
  EXPECT_TRUE(control.ChangeTaskId(moved, 5));
  EXPECT_EQ(5, control.GetTaskId(moved));
  Frame();
  EXPECT_EQ((Names{"1", "2"}), journal.Of("Update"));
  EXPECT_EQ((Names{"2", "1"}), journal.Of("Draw"));
}

TEST_F(TaskControlWithTransTest, EveryTaskIsRestoredAndCapturedWithoutTheTransition) {
  Add(1);
  Add(2, true);
  Add(3)->onDrawCapture = [] {};
  control.SetHideTaskById(1, true);
  control.Restore();
  EXPECT_EQ((Names{"1", "2", "3"}), journal.Of("Restore"));
  control.StartTrans(1, 5);
  journal.Clear();
  control.DrawCapture();
  EXPECT_EQ((Names{"2:DrawCapture", "3:DrawCapture"}), journal.All());
}

TEST_F(TaskControlWithTransTest, ATaskMayChangeTheLayersWhileItRuns) {
  Add(5)->onUpdate = [this] {
    control.KillTaskById(5);
    control.KillTaskById(1);
    control.AddTask(NewTask("late"), 9, true);
  };
  Add(1);
  control.Update();
  EXPECT_EQ((Names{"5", "1"}), journal.Of("Update")) << "the walk goes over a copy";
  EXPECT_EQ((Names{"5", "1"}), journal.Of("Finalize"));
  EXPECT_EQ((Names{"9"}), Ids());
}

TEST_F(TaskControlWithTransTest, TheFactoryGoesToTheDriver) {
  VostGameSDK4th::Base::Graphics::Graphics3D::CTrans3DFactory factory;
  control.SetTransFactory(&factory);
  EXPECT_EQ(&factory, driver.factory);
}

}  // namespace
}  // namespace TaskTesting
