#include <gtest/gtest.h>

#include "sdk/gamebase/task/TaskControl.h"
#include "sdk/gamebase/task/tests/RecordingTask.h"

namespace TaskTesting {
namespace {

class TaskControlTest : public ::testing::Test {
 protected:
  // An owned task named after its id.
  RecordingTask* Add(int32_t id) {
    auto* task = new RecordingTask(journal, std::to_string(id));
    EXPECT_TRUE(control.AddTask(task, id, true)) << id;
    return task;
  }
  void Frame() {
    control.Update();
    control.Draw();
  }
  Names Ids() {
    Names ids;
    for (int32_t i = 0; i < control.GetTaskCount(); ++i) ids.push_back(std::to_string(control.GetTaskIdByIndex(i)));
    return ids;
  }

  Journal journal;
  CTaskControl control;
};

TEST_F(TaskControlTest, UpdatesFromTheHighestIdAndDrawsFromTheLowest) {
  for (int32_t id : {5, 1, 9}) Add(id);
  EXPECT_EQ((Names{"5", "1", "9"}), journal.Of("Initialize"));
  Frame();
  EXPECT_EQ((Names{"9", "5", "1"}), journal.Of("Update"));
  EXPECT_EQ((Names{"1", "5", "9"}), journal.Of("Draw"));
  control.DrawCapture();
  EXPECT_EQ((Names{"1", "5", "9"}), journal.Of("DrawCapture"));
  control.Restore();
  EXPECT_EQ((Names{"9", "5", "1"}), journal.Of("Restore"));
}

TEST_F(TaskControlTest, EqualIdsKeepTheirEntryOrder) {
  // Two entries can share an id only through a re-id made while a walk hides the first one.
  Add(1);
  Add(2)->onUpdate = [this] { EXPECT_TRUE(control.ChangeTaskIdById(1, 3)); };
  control.Update();
  EXPECT_EQ((Names{"3", "2"}), Ids());
}

TEST_F(TaskControlTest, ATaskAddedDuringAWalkIsInitializedAtOnceAndRunsFromTheNextWalk) {
  Add(1)->onUpdate = [this] {
    auto* added = new RecordingTask(journal, "8");
    EXPECT_TRUE(control.AddTask(added, 8, true));
    EXPECT_TRUE(control.IsExistTaskById(8));
    EXPECT_EQ(2, control.GetTaskCount());
    RecordingTask dup(journal, "dup");
    EXPECT_FALSE(control.AddTask(&dup, 8, false));
  };
  journal.Clear();
  control.Update();
  EXPECT_EQ((Names{"1:Update", "8:Initialize", "dup:Delete"}), journal.All()) << "the double is refused";
  EXPECT_EQ((Names{"8", "1"}), Ids()) << "sorted in after the walk";
  control.Draw();
  EXPECT_EQ((Names{"1", "8"}), journal.Of("Draw"));
}

TEST_F(TaskControlTest, ATaskKillingItselfIsFinalizedAtOnceAndReleasedAfterTheWalk) {
  RecordingTask* self = Add(5);
  Add(1);
  self->onUpdate = [this, self] {
    control.KillTask(self);
    EXPECT_FALSE(control.IsExistTask(self));
    EXPECT_FALSE(control.IsExistTaskById(5));
    EXPECT_EQ(1, control.GetTaskCount());
    journal.Add("5", "Returns");
  };
  journal.Clear();
  control.Update();
  EXPECT_EQ((Names{"5:Update", "5:Finalize", "5:Returns", "1:Update", "5:Delete"}), journal.All());
  control.Draw();
  EXPECT_EQ((Names{"1"}), journal.Of("Draw"));
}

TEST_F(TaskControlTest, ATaskKilledEarlierInTheWalkIsSkippedAndFinalizedOnce) {
  Add(9)->onUpdate = [this] {
    control.KillTaskById(1);
    control.KillTaskById(1);
    control.KillTask(control.GetTask(1));  // null: nothing
  };
  Add(1);
  control.Update();
  EXPECT_EQ((Names{"9"}), journal.Of("Update"));
  EXPECT_EQ((Names{"1"}), journal.Of("Finalize"));
  EXPECT_EQ((Names{"1"}), journal.Of("Delete"));
}

TEST_F(TaskControlTest, TheIdOfATaskKilledInTheWalkCanBeReused) {
  Add(9)->onUpdate = [this] {
    control.KillTaskById(1);
    EXPECT_TRUE(control.AddTask(new RecordingTask(journal, "new1"), 1, true));
    EXPECT_EQ("new1", static_cast<RecordingTask*>(control.GetTask(1))->Name());
  };
  Add(1);
  control.Update();
  EXPECT_EQ((Names{"9"}), journal.Of("Update"));
  EXPECT_EQ((Names{"9", "1"}), Ids());
  control.Draw();
  EXPECT_EQ((Names{"9"}), journal.Of("Update"));
  EXPECT_EQ((Names{"new1", "9"}), journal.Of("Draw"));
}

TEST_F(TaskControlTest, KillAllTaskFromAWalkFinalizesEveryLiveTaskOfBothListsOnce) {
  Add(3);
  Add(7)->onUpdate = [this] {
    control.AddTask(new RecordingTask(journal, "entered"), 20, true);
    control.KillTaskById(3);
    control.KillAllTask();
    EXPECT_TRUE(control.IsEmpty());
    control.AddTask(new RecordingTask(journal, "after"), 3, true);
  };
  Add(5);
  control.Update();
  EXPECT_EQ((Names{"3", "7", "5", "entered"}), journal.Of("Finalize"));
  EXPECT_EQ((Names{"7"}), journal.Of("Update"));
  EXPECT_EQ((Names{"7", "5", "3", "entered"}), journal.Of("Delete")) << "main list, then pending, after the walk";
  EXPECT_EQ((Names{"3"}), Ids());
  EXPECT_EQ("after", static_cast<RecordingTask*>(control.GetTask(3))->Name());
}

TEST_F(TaskControlTest, KillingOutsideAWalkReleasesAtOnce) {
  Add(1);
  Add(2);
  control.KillTaskById(1);
  EXPECT_EQ((Names{"1:Initialize", "2:Initialize", "1:Finalize", "1:Delete"}), journal.All());
  control.Clear();
  EXPECT_EQ((Names{"1", "2"}), journal.Of("Delete"));
  EXPECT_TRUE(control.IsEmpty());
}

TEST_F(TaskControlTest, SuspensionsAreCountedAndStopUpdateAndDraw) {
  Add(4);
  EXPECT_TRUE(control.SuspendTaskById(4));
  EXPECT_TRUE(control.SuspendTaskById(4));
  EXPECT_TRUE(control.ResumeTaskById(4));
  Frame();
  EXPECT_EQ((Names{"4"}), journal.Of("Suspend"));
  EXPECT_TRUE(journal.Of("Resume").empty());
  EXPECT_TRUE(journal.Of("Update").empty());
  EXPECT_TRUE(journal.Of("Draw").empty());
  EXPECT_TRUE(control.IsSuspendTaskById(4));
  EXPECT_TRUE(control.ResumeTaskById(4));
  EXPECT_EQ((Names{"4"}), journal.Of("Resume"));
  EXPECT_FALSE(control.IsSuspendTaskById(4));
  EXPECT_FALSE(control.ResumeTaskById(4));
  Frame();
  EXPECT_EQ((Names{"4"}), journal.Of("Update"));
  EXPECT_EQ((Names{"4"}), journal.Of("Draw"));
}

TEST_F(TaskControlTest, SuspendAndResumeOfEveryTaskGoThroughTheControlsOwnSlots) {
  Add(1);
  Add(2);
  control.SuspendTaskById(1);
  control.Suspend();
  EXPECT_EQ((Names{"1", "2"}), journal.Of("Suspend"));
  control.Resume();
  EXPECT_EQ((Names{"2"}), journal.Of("Resume"));
  EXPECT_TRUE(control.IsSuspendTaskById(1));
}

TEST_F(TaskControlTest, PauseStopsUpdateAndHideStopsDraw) {
  Add(1);
  Add(2);
  EXPECT_TRUE(control.SetPauseTaskById(1, true));
  EXPECT_TRUE(control.SetHideTaskById(2, true));
  Frame();
  EXPECT_EQ((Names{"2"}), journal.Of("Update"));
  EXPECT_EQ((Names{"1"}), journal.Of("Draw"));
  EXPECT_TRUE(control.IsPauseTaskById(1));
  EXPECT_TRUE(control.IsHideTaskById(2));
  EXPECT_FALSE(control.IsHideTaskById(1));
  control.SetPauseAllTask(false);
  control.SetHideAllTask(true);
  journal.Clear();
  Frame();
  EXPECT_EQ((Names{"2", "1"}), journal.Of("Update"));
  EXPECT_TRUE(journal.Of("Draw").empty());
}

TEST_F(TaskControlTest, ChangingAnIdReordersAtOnceOrAfterTheWalk) {
  Add(3);
  Add(5);
  EXPECT_FALSE(control.ChangeTaskIdById(3, 3));
  EXPECT_FALSE(control.ChangeTaskIdById(3, 5));
  EXPECT_FALSE(control.ChangeTaskIdById(4, 8));
  EXPECT_TRUE(control.ChangeTaskIdById(3, 7));
  EXPECT_EQ((Names{"7", "5"}), Ids());
  static_cast<RecordingTask*>(control.GetTask(5))->onUpdate = [this] {
    EXPECT_TRUE(control.ChangeTaskIdById(5, 9));
    EXPECT_EQ((Names{"7", "9"}), Ids()) << "not re-sorted during the walk";
    EXPECT_TRUE(control.IsExistTaskById(9));
    EXPECT_FALSE(control.IsExistTaskById(5));
  };
  control.Update();
  EXPECT_EQ((Names{"9", "7"}), Ids());
}

TEST_F(TaskControlTest, IndexAccessCoversBothListsAndNothingElse) {
  Add(2);
  Add(6)->onUpdate = [this] {
    control.AddTask(new RecordingTask(journal, "x"), 9, true);
    EXPECT_EQ((Names{"6", "2", "9"}), Ids()) << "pending entries come last";
  };
  control.Update();
  for (int32_t index : {-1, 3, INT32_MIN, INT32_MAX}) EXPECT_EQ(INVALID_TASK_ID, control.GetTaskIdByIndex(index)) << index;
  EXPECT_EQ(int32_t(0x80000000), INVALID_TASK_ID);
}

TEST_F(TaskControlTest, APointerTheControlDoesNotHoldActsOnNothing) {
  Add(0);
  Add(1);
  RecordingTask stranger(journal, "stranger");
  const struct {
    const char* operation;
    std::function<bool()> call;
  } calls[] = {
      {"SuspendTask", [&] { return control.SuspendTask(&stranger); }},
      {"ResumeTask", [&] { return control.ResumeTask(&stranger); }},
      {"SetPauseTask", [&] { return control.SetPauseTask(&stranger, true); }},
      {"SetHideTask", [&] { return control.SetHideTask(&stranger, true); }},
      {"DetachTask", [&] { return control.DetachTask(&stranger); }},
      {"ChangeTaskId", [&] { return control.ChangeTaskId(&stranger, 4); }},
      {"IsSuspendTask", [&] { return control.IsSuspendTask(&stranger); }},
      {"IsPauseTask", [&] { return control.IsPauseTask(&stranger); }},
      {"IsHideTask", [&] { return control.IsHideTask(&stranger); }},
      {"IsOwnedTask", [&] { return control.IsOwnedTask(&stranger); }},
      {"IsExistTask", [&] { return control.IsExistTask(&stranger); }},
  };
  for (const auto& c : calls) EXPECT_FALSE(c.call()) << c.operation;
  control.KillTask(&stranger);
  EXPECT_EQ(0, control.GetTaskId(&stranger));
  EXPECT_EQ(nullptr, control.GetTask(4));
  Frame();
  EXPECT_EQ((Names{"1", "0"}), journal.Of("Update"));
  EXPECT_EQ((Names{"0", "1"}), journal.Of("Draw"));
  EXPECT_TRUE(journal.Of("Suspend").empty());
  EXPECT_TRUE(journal.Of("Finalize").empty());
  EXPECT_TRUE(control.IsOwnedTaskById(0));
  EXPECT_EQ((Names{"1", "0"}), Ids());
}

TEST_F(TaskControlTest, ThePointerFormsActOnTheEntryHoldingTheTask) {
  RecordingTask* task = Add(3);
  EXPECT_EQ(3, control.GetTaskId(task));
  EXPECT_TRUE(control.SuspendTask(task));
  EXPECT_TRUE(control.IsSuspendTask(task));
  EXPECT_TRUE(control.ResumeTask(task));
  EXPECT_TRUE(control.SetPauseTask(task, true));
  EXPECT_TRUE(control.IsPauseTaskById(3));
  EXPECT_TRUE(control.SetHideTask(task, true));
  EXPECT_TRUE(control.IsHideTask(task));
  EXPECT_TRUE(control.ChangeTaskId(task, 4));
  EXPECT_EQ(4, control.GetTaskId(task));
  EXPECT_TRUE(control.DetachTask(task));
  EXPECT_FALSE(control.IsOwnedTask(task));
  control.KillTask(task);
  EXPECT_EQ((Names{"3"}), journal.Of("Finalize"));
  delete task;
}

TEST_F(TaskControlTest, ATaskEnteredTwiceIsFoundFirstInListOrder) {
  RecordingTask twice(journal, "twice");
  EXPECT_TRUE(control.AddTask(&twice, 1, false));
  EXPECT_TRUE(control.AddTask(&twice, 2, false));
  EXPECT_EQ(2, control.GetTaskId(&twice));
  control.KillTask(&twice);
  EXPECT_EQ(1, control.GetTaskId(&twice));
  control.KillTask(&twice);
  EXPECT_FALSE(control.IsExistTask(&twice));
  EXPECT_EQ((Names{"twice", "twice"}), journal.Of("Finalize"));
}

TEST_F(TaskControlTest, OnlyOwnedTasksAreReleased) {
  RecordingTask notOwned(journal, "notOwned");
  RecordingTask* detached = Add(2);
  RecordingFactory factory(journal);
  EXPECT_TRUE(control.AddTask(&notOwned, 1, false));
  EXPECT_TRUE(control.AddTaskByFactory(30, 3, &factory));
  Add(4);
  EXPECT_FALSE(control.IsOwnedTaskById(1));
  EXPECT_TRUE(control.IsOwnedTaskById(3));
  EXPECT_TRUE(control.DetachTaskById(2));
  control.KillAllTask();
  EXPECT_EQ((Names{"4", "30", "2", "notOwned"}), journal.Of("Finalize"));
  EXPECT_EQ((Names{"30"}), journal.Of("Released"));
  EXPECT_EQ((Names{"4", "30"}), journal.Of("Delete"));
  delete detached;
}

TEST_F(TaskControlTest, RefusedEntriesLeaveNothing) {
  RecordingFactory factory(journal);
  factory.refused = {7};
  Add(1);
  EXPECT_FALSE(control.AddTaskByFactory(7, 2, &factory));
  EXPECT_FALSE(control.AddTaskByFactory(8, 1, &factory)) << "a taken id";
  EXPECT_EQ((std::vector<int32_t>{7}), factory.created) << "the factory is not asked for a taken id";
  EXPECT_FALSE(control.AddTask(nullptr, 5, true));
  RecordingTask twin(journal, "twin");
  EXPECT_FALSE(control.AddTask(&twin, 1, false));
  EXPECT_EQ((Names{"1"}), Ids());
  EXPECT_EQ((Names{"1"}), journal.Of("Initialize"));
}

TEST_F(TaskControlTest, AnEntryThatCannotBeAllocatedGivesFalseAndChangesNothing) {
  RecordingFactory factory(journal);
  RecordingTask task(journal, "task");
  Add(1);
  bool byPointer, byFactory;
  {
    NoRoom noRoom;
    byPointer = control.AddTask(&task, 2, false);
    byFactory = control.AddTaskByFactory(3, 3, &factory);
  }
  EXPECT_FALSE(byPointer);
  EXPECT_FALSE(byFactory);
  EXPECT_TRUE(factory.created.empty());
  EXPECT_EQ((Names{"1"}), Ids());
  EXPECT_EQ((Names{"1"}), journal.Of("Initialize"));
}

TEST_F(TaskControlTest, ATaskMadeWithNoRoomIsNull) {
  RecordingTask* task;
  {
    NoRoom noRoom;
    task = new RecordingTask(journal, "none");
  }
  EXPECT_EQ(nullptr, task);
  EXPECT_FALSE(control.AddTask(task, 1, true));
}

TEST_F(TaskControlTest, DestroyingTheControlFinalizesAndReleasesEveryTask) {
  Journal own;
  {
    CTaskControl inner;
    inner.AddTask(new RecordingTask(own, "a"), 1, true);
    inner.AddTask(new RecordingTask(own, "b"), 2, true);
    own.Clear();
  }
  EXPECT_EQ((Names{"b:Finalize", "a:Finalize", "b:Delete", "a:Delete"}), own.All());
}

}  // namespace
}  // namespace TaskTesting
