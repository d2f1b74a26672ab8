/*
 * Drives a CTaskControl through adds, kills, re-ids, suspensions and refusals, and checks the
 * calls that reach its tasks. Recording tasks write each call into a shared journal, which the
 * tests compare by call name or as a whole sequence. Many tests change the control from a task's
 * onUpdate callback, that is, in the middle of an Update walk. There, lookups and Finalize take
 * effect at once, while sorting, entering the main list and deleting wait for the walk's end.
 */
#include <gtest/gtest.h>

#include "sdk/gamebase/task/TaskControl.h"
#include "sdk/gamebase/task/tests/RecordingTask.h"

namespace TaskTesting {
namespace {

class TaskControlTest : public ::testing::Test {
 protected:
  // An owned task named after its id.
  RecordingTask* Add(int32_t id) {
    // The name is fixed here, so a later re-id shows in Ids() but not in the journal: the journal
    // tells which task ran, Ids() which id an entry holds now.
    auto* task = new RecordingTask(m_Journal, std::to_string(id));
    EXPECT_TRUE(m_Control.AddTask(task, id, true)) << id;
    return task;
  }
  void Frame() {
    m_Control.Update();
    m_Control.Draw();
  }
  // Reads by index rather than by id, so the result shows the list order itself, including entries
  // still pending during a walk.
  Names Ids() {
    Names ids;
    for (int32_t i = 0; i < m_Control.GetTaskCount(); ++i) ids.push_back(std::to_string(m_Control.GetTaskIdByIndex(i)));
    return ids;
  }

  // The journal must stay declared before the control. Members are destroyed in reverse order, and
  // the control's destructor still finalizes and deletes tasks that write to the journal.
  Journal m_Journal;
  CTaskControl m_Control;
};

TEST_F(TaskControlTest, UpdatesFromTheHighestIdAndDrawsFromTheLowest) {
  // The ids are entered out of order so that neither entry order nor its reverse can pass for the
  // sorted order.
  for (int32_t id : {5, 1, 9}) Add(id);
  EXPECT_EQ((Names{"5", "1", "9"}), m_Journal.Of("Initialize"));
  Frame();
  EXPECT_EQ((Names{"9", "5", "1"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"1", "5", "9"}), m_Journal.Of("Draw"));
  m_Control.DrawCapture();
  EXPECT_EQ((Names{"1", "5", "9"}), m_Journal.Of("DrawCapture"));
  m_Control.Restore();
  EXPECT_EQ((Names{"9", "5", "1"}), m_Journal.Of("Restore"));
}

TEST_F(TaskControlTest, EqualIdsKeepTheirEntryOrder) {
  // Two entries can share an id only through a re-id made while a walk hides the first one.
  Add(1);
  Add(2)->onUpdate = [this] { EXPECT_TRUE(m_Control.ChangeTaskIdById(1, 3)); };
  m_Control.Update();
  EXPECT_EQ((Names{"3", "2"}), Ids());
}

TEST_F(TaskControlTest, ATaskAddedDuringAWalkIsInitializedAtOnceAndRunsFromTheNextWalk) {
  Add(1)->onUpdate = [this] {
    auto* added = new RecordingTask(m_Journal, "8");
    EXPECT_TRUE(m_Control.AddTask(added, 8, true));
    EXPECT_TRUE(m_Control.IsExistTaskById(8));
    EXPECT_EQ(2, m_Control.GetTaskCount());
    // The double lives on the stack and so is offered as not owned. Its destructor runs when the
    // callback ends, which is where "dup:Delete" in the journal comes from.
    RecordingTask dup(m_Journal, "dup");
    EXPECT_FALSE(m_Control.AddTask(&dup, 8, false));
  };
  m_Journal.Clear();
  m_Control.Update();
  // No "dup:Initialize" appears, so a taken id is refused before the task is touched, even when
  // its holder is only pending. Task 8 has no Update yet, although its id sorts before 1.
  EXPECT_EQ((Names{"1:Update", "8:Initialize", "dup:Delete"}), m_Journal.All()) << "the double is refused";
  EXPECT_EQ((Names{"8", "1"}), Ids()) << "sorted in after the walk";
  m_Control.Draw();
  EXPECT_EQ((Names{"1", "8"}), m_Journal.Of("Draw"));
}

TEST_F(TaskControlTest, ATaskKillingItselfIsFinalizedAtOnceAndReleasedAfterTheWalk) {
  RecordingTask* self = Add(5);
  Add(1);
  // The running callback is stored in the task it kills. Deleting the task inside KillTask would
  // destroy the closure, with its captured pointers, while it is still executing.
  self->onUpdate = [this, self] {
    m_Control.KillTask(self);
    EXPECT_FALSE(m_Control.IsExistTask(self));
    EXPECT_FALSE(m_Control.IsExistTaskById(5));
    EXPECT_EQ(1, m_Control.GetTaskCount());
    m_Journal.Add("5", "Returns");
  };
  m_Journal.Clear();
  m_Control.Update();
  // The "Returns" mark separates the two halves of a kill: Finalize comes before it, inside
  // KillTask, and Delete only after task 1 has had its update.
  EXPECT_EQ((Names{"5:Update", "5:Finalize", "5:Returns", "1:Update", "5:Delete"}), m_Journal.All());
  m_Control.Draw();
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Draw"));
}

TEST_F(TaskControlTest, ATaskKilledEarlierInTheWalkIsSkippedAndFinalizedOnce) {
  // The walk meets 9 before 1, so the victim has not run yet. After the first kill, id 1 is no
  // longer found, which makes the second kill a no-op and GetTask(1) null.
  Add(9)->onUpdate = [this] {
    m_Control.KillTaskById(1);
    m_Control.KillTaskById(1);
    m_Control.KillTask(m_Control.GetTask(1));  // null: nothing
  };
  Add(1);
  m_Control.Update();
  EXPECT_EQ((Names{"9"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Finalize"));
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Delete"));
}

TEST_F(TaskControlTest, TheIdOfATaskKilledInTheWalkCanBeReused) {
  Add(9)->onUpdate = [this] {
    m_Control.KillTaskById(1);
    // The killed entry still awaits release, but it no longer counts as holding id 1, so the
    // newcomer is accepted beside it.
    EXPECT_TRUE(m_Control.AddTask(new RecordingTask(m_Journal, "new1"), 1, true));
    EXPECT_EQ("new1", static_cast<RecordingTask*>(m_Control.GetTask(1))->Name());
  };
  Add(1);
  m_Control.Update();
  EXPECT_EQ((Names{"9"}), m_Journal.Of("Update"));
  // Ids() cannot tell the old task 1 from the new one; the names in the Draw journal below do.
  EXPECT_EQ((Names{"9", "1"}), Ids());
  m_Control.Draw();
  EXPECT_EQ((Names{"9"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"new1", "9"}), m_Journal.Of("Draw"));
}

TEST_F(TaskControlTest, KillAllTaskFromAWalkFinalizesEveryLiveTaskOfBothListsOnce) {
  Add(3);
  // The main list is 7, 5, 3 when the walk starts, and 20 goes to the pending list. Killing 3
  // first checks that KillAllTask does not finalize it again. The last task enters after the
  // sweep, so it takes the freed id 3 and survives.
  Add(7)->onUpdate = [this] {
    m_Control.AddTask(new RecordingTask(m_Journal, "entered"), 20, true);
    m_Control.KillTaskById(3);
    m_Control.KillAllTask();
    EXPECT_TRUE(m_Control.IsEmpty());
    m_Control.AddTask(new RecordingTask(m_Journal, "after"), 3, true);
  };
  Add(5);
  m_Control.Update();
  // 3 comes first from its own kill, then KillAllTask takes 7 and 5 from the main list and
  // "entered" from the pending one. Its id 20 does not move it forward, as pending entries are not
  // sorted in yet.
  EXPECT_EQ((Names{"3", "7", "5", "entered"}), m_Journal.Of("Finalize"));
  EXPECT_EQ((Names{"7"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"7", "5", "3", "entered"}), m_Journal.Of("Delete")) << "main list, then pending, after the walk";
  EXPECT_EQ((Names{"3"}), Ids());
  EXPECT_EQ("after", static_cast<RecordingTask*>(m_Control.GetTask(3))->Name());
}

TEST_F(TaskControlTest, KillingOutsideAWalkReleasesAtOnce) {
  Add(1);
  Add(2);
  m_Control.KillTaskById(1);
  EXPECT_EQ((Names{"1:Initialize", "2:Initialize", "1:Finalize", "1:Delete"}), m_Journal.All());
  m_Control.Clear();
  EXPECT_EQ((Names{"1", "2"}), m_Journal.Of("Delete"));
  EXPECT_TRUE(m_Control.IsEmpty());
}

TEST_F(TaskControlTest, SuspensionsAreCountedAndStopUpdateAndDraw) {
  Add(4);
  // Two suspensions and one resume leave a count of one, so the task stays stopped. The task hears
  // only the first suspension and the last resume, not the steps between.
  EXPECT_TRUE(m_Control.SuspendTaskById(4));
  EXPECT_TRUE(m_Control.SuspendTaskById(4));
  EXPECT_TRUE(m_Control.ResumeTaskById(4));
  Frame();
  EXPECT_EQ((Names{"4"}), m_Journal.Of("Suspend"));
  EXPECT_TRUE(m_Journal.Of("Resume").empty());
  EXPECT_TRUE(m_Journal.Of("Update").empty());
  EXPECT_TRUE(m_Journal.Of("Draw").empty());
  EXPECT_TRUE(m_Control.IsSuspendTaskById(4));
  EXPECT_TRUE(m_Control.ResumeTaskById(4));
  EXPECT_EQ((Names{"4"}), m_Journal.Of("Resume"));
  EXPECT_FALSE(m_Control.IsSuspendTaskById(4));
  // With the count back at zero there is nothing to undo, so a surplus resume is refused rather
  // than stored against a later suspension.
  EXPECT_FALSE(m_Control.ResumeTaskById(4));
  Frame();
  EXPECT_EQ((Names{"4"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"4"}), m_Journal.Of("Draw"));
}

TEST_F(TaskControlTest, SuspendAndResumeOfEveryTaskGoThroughTheControlsOwnSlots) {
  Add(1);
  Add(2);
  m_Control.SuspendTaskById(1);
  // Task 1 is already suspended, so this adds to its count without a second Suspend call. The
  // matching Resume brings 2 back to zero but leaves 1 with its own earlier suspension.
  m_Control.Suspend();
  EXPECT_EQ((Names{"1", "2"}), m_Journal.Of("Suspend"));
  m_Control.Resume();
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Resume"));
  EXPECT_TRUE(m_Control.IsSuspendTaskById(1));
}

TEST_F(TaskControlTest, PauseStopsUpdateAndHideStopsDraw) {
  Add(1);
  Add(2);
  EXPECT_TRUE(m_Control.SetPauseTaskById(1, true));
  EXPECT_TRUE(m_Control.SetHideTaskById(2, true));
  Frame();
  EXPECT_EQ((Names{"2"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Draw"));
  EXPECT_TRUE(m_Control.IsPauseTaskById(1));
  EXPECT_TRUE(m_Control.IsHideTaskById(2));
  EXPECT_FALSE(m_Control.IsHideTaskById(1));
  m_Control.SetPauseAllTask(false);
  m_Control.SetHideAllTask(true);
  m_Journal.Clear();
  Frame();
  EXPECT_EQ((Names{"2", "1"}), m_Journal.Of("Update"));
  EXPECT_TRUE(m_Journal.Of("Draw").empty());
}

TEST_F(TaskControlTest, ChangingAnIdReordersAtOnceOrAfterTheWalk) {
  Add(3);
  Add(5);
  // The three refusals are a task's own id, an id held by another task, and an id that no task
  // holds.
  EXPECT_FALSE(m_Control.ChangeTaskIdById(3, 3));
  EXPECT_FALSE(m_Control.ChangeTaskIdById(3, 5));
  EXPECT_FALSE(m_Control.ChangeTaskIdById(4, 8));
  EXPECT_TRUE(m_Control.ChangeTaskIdById(3, 7));
  EXPECT_EQ((Names{"7", "5"}), Ids());
  static_cast<RecordingTask*>(m_Control.GetTask(5))->onUpdate = [this] {
    // The entry changes its id in place: lookups answer to 9 at once, but it keeps its position
    // behind 7 so that the walk's order is not disturbed under it.
    EXPECT_TRUE(m_Control.ChangeTaskIdById(5, 9));
    EXPECT_EQ((Names{"7", "9"}), Ids()) << "not re-sorted during the walk";
    EXPECT_TRUE(m_Control.IsExistTaskById(9));
    EXPECT_FALSE(m_Control.IsExistTaskById(5));
  };
  m_Control.Update();
  EXPECT_EQ((Names{"9", "7"}), Ids());
}

TEST_F(TaskControlTest, IndexAccessCoversBothListsAndNothingElse) {
  Add(2);
  Add(6)->onUpdate = [this] {
    m_Control.AddTask(new RecordingTask(m_Journal, "x"), 9, true);
    EXPECT_EQ((Names{"6", "2", "9"}), Ids()) << "pending entries come last";
  };
  m_Control.Update();
  // Three entries remain after the walk, so 3 is the first index past the end. The extreme values
  // catch index arithmetic that would overflow before the range check.
  for (int32_t index : {-1, 3, INT32_MIN, INT32_MAX})
    EXPECT_EQ(INVALID_TASK_ID, m_Control.GetTaskIdByIndex(index)) << index;
  EXPECT_EQ(int32_t(0x80000000), INVALID_TASK_ID);
}

TEST_F(TaskControlTest, APointerTheControlDoesNotHoldActsOnNothing) {
  // Id 0 is used on purpose. GetTaskId gives 0 for an unknown pointer, so a pointer form that went
  // through the id would act on this task instead of on nothing.
  Add(0);
  Add(1);
  RecordingTask stranger(m_Journal, "stranger");
  const struct {
    const char* operation;
    std::function<bool()> call;
  } calls[] = {
      {"SuspendTask", [&] { return m_Control.SuspendTask(&stranger); }},
      {"ResumeTask", [&] { return m_Control.ResumeTask(&stranger); }},
      {"SetPauseTask", [&] { return m_Control.SetPauseTask(&stranger, true); }},
      {"SetHideTask", [&] { return m_Control.SetHideTask(&stranger, true); }},
      {"DetachTask", [&] { return m_Control.DetachTask(&stranger); }},
      {"ChangeTaskId", [&] { return m_Control.ChangeTaskId(&stranger, 4); }},
      {"IsSuspendTask", [&] { return m_Control.IsSuspendTask(&stranger); }},
      {"IsPauseTask", [&] { return m_Control.IsPauseTask(&stranger); }},
      {"IsHideTask", [&] { return m_Control.IsHideTask(&stranger); }},
      {"IsOwnedTask", [&] { return m_Control.IsOwnedTask(&stranger); }},
      {"IsExistTask", [&] { return m_Control.IsExistTask(&stranger); }},
  };
  for (const auto& c : calls) EXPECT_FALSE(c.call()) << c.operation;
  m_Control.KillTask(&stranger);
  EXPECT_EQ(0, m_Control.GetTaskId(&stranger));
  EXPECT_EQ(nullptr, m_Control.GetTask(4));
  // A frame reveals a pause, hide or suspension that landed on the wrong task, since either task
  // would then be absent from Update or Draw.
  Frame();
  EXPECT_EQ((Names{"1", "0"}), m_Journal.Of("Update"));
  EXPECT_EQ((Names{"0", "1"}), m_Journal.Of("Draw"));
  EXPECT_TRUE(m_Journal.Of("Suspend").empty());
  EXPECT_TRUE(m_Journal.Of("Finalize").empty());
  EXPECT_TRUE(m_Control.IsOwnedTaskById(0));
  EXPECT_EQ((Names{"1", "0"}), Ids());
}

TEST_F(TaskControlTest, ThePointerFormsActOnTheEntryHoldingTheTask) {
  RecordingTask* task = Add(3);
  EXPECT_EQ(3, m_Control.GetTaskId(task));
  EXPECT_TRUE(m_Control.SuspendTask(task));
  EXPECT_TRUE(m_Control.IsSuspendTask(task));
  EXPECT_TRUE(m_Control.ResumeTask(task));
  EXPECT_TRUE(m_Control.SetPauseTask(task, true));
  EXPECT_TRUE(m_Control.IsPauseTaskById(3));
  EXPECT_TRUE(m_Control.SetHideTask(task, true));
  EXPECT_TRUE(m_Control.IsHideTask(task));
  EXPECT_TRUE(m_Control.ChangeTaskId(task, 4));
  EXPECT_EQ(4, m_Control.GetTaskId(task));
  // Detaching hands ownership back to the test while the entry stays in the list. KillTask
  // therefore still finalizes the task but does not delete it, and the delete at the end is the
  // only one.
  EXPECT_TRUE(m_Control.DetachTask(task));
  EXPECT_FALSE(m_Control.IsOwnedTask(task));
  m_Control.KillTask(task);
  EXPECT_EQ((Names{"3"}), m_Journal.Of("Finalize"));
  delete task;
}

TEST_F(TaskControlTest, ATaskEnteredTwiceIsFoundFirstInListOrder) {
  RecordingTask twice(m_Journal, "twice");
  EXPECT_TRUE(m_Control.AddTask(&twice, 1, false));
  EXPECT_TRUE(m_Control.AddTask(&twice, 2, false));
  // The list order is 2, 1, so a search by pointer meets id 2 first. Each kill removes just the
  // entry it finds, and Finalize runs once per entry, not once per task.
  EXPECT_EQ(2, m_Control.GetTaskId(&twice));
  m_Control.KillTask(&twice);
  EXPECT_EQ(1, m_Control.GetTaskId(&twice));
  m_Control.KillTask(&twice);
  EXPECT_FALSE(m_Control.IsExistTask(&twice));
  EXPECT_EQ((Names{"twice", "twice"}), m_Journal.Of("Finalize"));
}

TEST_F(TaskControlTest, OnlyOwnedTasksAreReleased) {
  RecordingTask notOwned(m_Journal, "notOwned");
  RecordingTask* detached = Add(2);
  RecordingFactory factory(m_Journal);
  EXPECT_TRUE(m_Control.AddTask(&notOwned, 1, false));
  // The first argument is the kind handed to the factory and the second the id, so this task is
  // journaled as "30" but sorts as 3.
  EXPECT_TRUE(m_Control.AddTaskByFactory(30, 3, &factory));
  Add(4);
  EXPECT_FALSE(m_Control.IsOwnedTaskById(1));
  EXPECT_TRUE(m_Control.IsOwnedTaskById(3));
  EXPECT_TRUE(m_Control.DetachTaskById(2));
  // The kill has to happen inside the test body: the factory and the unowned task are locals, gone
  // before the fixture destroys the control.
  m_Control.KillAllTask();
  EXPECT_EQ((Names{"4", "30", "2", "notOwned"}), m_Journal.Of("Finalize"));
  EXPECT_EQ((Names{"30"}), m_Journal.Of("Released"));
  EXPECT_EQ((Names{"4", "30"}), m_Journal.Of("Delete"));
  delete detached;
}

TEST_F(TaskControlTest, RefusedEntriesLeaveNothing) {
  RecordingFactory factory(m_Journal);
  factory.refused = {7};
  Add(1);
  EXPECT_FALSE(m_Control.AddTaskByFactory(7, 2, &factory));
  EXPECT_FALSE(m_Control.AddTaskByFactory(8, 1, &factory)) << "a taken id";
  // Only kind 7 was requested: the id check comes before the factory call, so no task is made that
  // would then need releasing.
  EXPECT_EQ((std::vector<int32_t>{7}), factory.created) << "the factory is not asked for a taken id";
  EXPECT_FALSE(m_Control.AddTask(nullptr, 5, true));
  RecordingTask twin(m_Journal, "twin");
  EXPECT_FALSE(m_Control.AddTask(&twin, 1, false));
  EXPECT_EQ((Names{"1"}), Ids());
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Initialize"));
}

TEST_F(TaskControlTest, AnEntryThatCannotBeAllocatedGivesFalseAndChangesNothing) {
  RecordingFactory factory(m_Journal);
  RecordingTask task(m_Journal, "task");
  Add(1);
  // The results are kept and checked after the guard's scope ends, so the assertions do not
  // themselves run while allocation fails.
  bool byPointer, byFactory;
  {
    NoRoom noRoom;
    byPointer = m_Control.AddTask(&task, 2, false);
    byFactory = m_Control.AddTaskByFactory(3, 3, &factory);
  }
  EXPECT_FALSE(byPointer);
  EXPECT_FALSE(byFactory);
  // The entry is secured before the factory is asked, so a failed allocation leaves no created
  // task without a holder.
  EXPECT_TRUE(factory.created.empty());
  EXPECT_EQ((Names{"1"}), Ids());
  EXPECT_EQ((Names{"1"}), m_Journal.Of("Initialize"));
}

TEST_F(TaskControlTest, ATaskMadeWithNoRoomIsNull) {
  RecordingTask* task;
  {
    NoRoom noRoom;
    // Here new yields null instead of throwing, so a caller may pass its result straight to
    // AddTask, which refuses null.
    task = new RecordingTask(m_Journal, "none");
  }
  EXPECT_EQ(nullptr, task);
  EXPECT_FALSE(m_Control.AddTask(task, 1, true));
}

TEST_F(TaskControlTest, DestroyingTheControlFinalizesAndReleasesEveryTask) {
  // Declared outside the inner scope because the control's destructor writes to it. Both Finalize
  // calls precede the first Delete, so no task is gone while another is still being finalized.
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
