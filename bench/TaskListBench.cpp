// The task list's own cost per frame: Update and Draw of 10,000 trivial tasks while one task
// adds 100 tasks and kills the 100 it added in the frame before, from inside the walk, by id
// and by pointer. The goal is a walk under 0.5 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/Owner.h"
#include "sdk/gamebase/task/TaskControl.h"

using namespace VostGameSDK4th::GameBase;

namespace {

constexpr int kTaskCount = 10000;
constexpr int kChurn = 100;

class TrivialTask : public ITask {
 public:
  void Initialize() override {}
  void Update() override { benchmark::DoNotOptimize(++m_Frames); }
  void Draw() override { benchmark::DoNotOptimize(m_Frames); }
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

 private:
  int m_Frames = 0;
};

// Kills what it added last frame and adds as many again, spread over the whole id range.
class ChurnTask : public TrivialTask {
 public:
  ChurnTask(CTaskControl& control, bool byPointer) : m_Control(control), m_ByPointer(byPointer) {}
  void Update() override {
    for (const auto& [task, id] : m_Added) {
      if (m_ByPointer) {
        m_Control.KillTask(task);
      } else {
        m_Control.KillTaskById(id);
      }
    }
    m_Added.clear();
    for (int i = 0; i < kChurn; ++i) {
      auto task = std::make_unique<TrivialTask>();
      // Odd ids between the even ids of the standing tasks.
      const int32_t id = 2 * ((m_Next++ * 97) % kTaskCount) + 1;
      if (m_Control.AddTask(task.get(), id, true)) m_Added.emplace_back(task.release(), id);
    }
  }

 private:
  CTaskControl& m_Control;
  bool m_ByPointer;
  std::vector<std::pair<ITask*, int32_t>> m_Added;
  int m_Next = 0;
};

void Frames(benchmark::State& state, bool churn, bool byPointer) {
  CTaskControl control;
  // The control deletes the tasks it owns.
  for (int i = 0; i < kTaskCount; ++i) {
    const gsl::owner<TrivialTask*> task = new TrivialTask;
    control.AddTask(task, 2 * i, true);
  }
  if (churn) {
    const gsl::owner<ChurnTask*> task = new ChurnTask(control, byPointer);
    control.AddTask(task, 2 * kTaskCount, true);
  }
  for (auto _ : state) {
    control.Update();
    control.Draw();
  }
}

void BM_TaskListFrame(benchmark::State& state) { Frames(state, false, false); }
void BM_TaskListFrameChurnById(benchmark::State& state) { Frames(state, true, false); }
void BM_TaskListFrameChurnByPointer(benchmark::State& state) { Frames(state, true, true); }

BENCHMARK(BM_TaskListFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskListFrameChurnById)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskListFrameChurnByPointer)->Unit(benchmark::kMicrosecond);

}  // namespace
