// Tasks and a factory that write every call they receive into one journal, with hooks that let
// a test act from inside a task's operations.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "sdk/gamebase/task/Task.h"

namespace TaskTesting {

using namespace VostGameSDK4th::GameBase;
using Names = std::vector<std::string>;

// Calls as "name:Operation", in the order they happened.
class Journal {
 public:
  void Add(const std::string& name, const char* operation) { m_Calls.push_back(name + ":" + operation); }
  // The names that received `operation`, in order.
  Names Of(const std::string& operation) const {
    Names names;
    for (const std::string& call : m_Calls) {
      const size_t colon = call.find(':');
      if (call.compare(colon + 1, std::string::npos, operation) == 0) names.push_back(call.substr(0, colon));
    }
    return names;
  }
  const Names& All() const { return m_Calls; }
  // Whether `first` happened before `second` (both must have happened).
  bool Before(const std::string& first, const std::string& second) const {
    auto a = std::find(m_Calls.begin(), m_Calls.end(), first);
    auto b = std::find(m_Calls.begin(), m_Calls.end(), second);
    return a != m_Calls.end() && b != m_Calls.end() && a < b;
  }
  void Clear() { m_Calls.clear(); }

 private:
  Names m_Calls;
};

class RecordingTask : public ITask {
 public:
  RecordingTask(Journal& journal, std::string name) : m_Journal(journal), m_Name(std::move(name)) {}
  ~RecordingTask() override { m_Journal.Add(m_Name, "Delete"); }

  void Initialize() override { Call("Initialize", onInitialize); }
  void Update() override { Call("Update", onUpdate); }
  void Draw() override { Call("Draw", onDraw); }
  void Restore() override { Call("Restore", onRestore); }
  void Suspend() override { Call("Suspend", onSuspend); }
  void Resume() override { Call("Resume", onResume); }
  void Finalize() override { Call("Finalize", onFinalize); }
  void DrawCapture() override { Call("DrawCapture", onDrawCapture); }

  const std::string& Name() const { return m_Name; }

  std::function<void()> onInitialize, onUpdate, onDraw, onRestore, onSuspend, onResume, onFinalize,
      onDrawCapture;

 private:
  void Call(const char* operation, const std::function<void()>& hook) {
    m_Journal.Add(m_Name, operation);
    if (hook) hook();
  }

  Journal& m_Journal;
  std::string m_Name;
};

// Makes a task named after its kind, unless the kind is refused; journals its releases as
// "kind:Released" before the task's own "kind:Delete".
class RecordingFactory : public ITaskFactory {
 public:
  explicit RecordingFactory(Journal& journal) : m_Journal(journal) {}

  ITask* Create(int32_t kind) override {
    created.push_back(kind);
    if (refused.count(kind)) return nullptr;
    auto* task = new RecordingTask(m_Journal, std::to_string(kind));
    if (onCreate) onCreate(*task);
    return task;
  }
  void Release(ITask* task) override {
    m_Journal.Add(static_cast<RecordingTask*>(task)->Name(), "Released");
    delete task;
  }

  std::vector<int32_t> created;  // every kind asked for
  std::set<int32_t> refused;
  std::function<void(RecordingTask&)> onCreate;

 private:
  Journal& m_Journal;
};

// While it lives the framework's allocator refuses every block, as an exhausted heap would.
class NoRoom : public VostGameSDK4th::Base::Memory::IAllocator {
 public:
  NoRoom() {
    MemoryFree(MemoryAllocate(1));  // the allocator exists
    VostGameSDK4th::Base::Memory::CAllocatorManager::GetCurrent()->SetReplacement(this);
  }
  ~NoRoom() override { VostGameSDK4th::Base::Memory::CAllocatorManager::GetCurrent()->SetReplacement(nullptr); }
  void Initialize() override {}
  void* Allocate(size_t) override { return nullptr; }
  bool Free(void*) override { return false; }
};

}  // namespace TaskTesting
