// Draws and clears recorded for one render target, run when a result is needed: each worker
// thread runs the list on its own horizontal band, so order (and blending) is kept within every
// band; a band passes over the commands whose rows all lie outside it.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/d3d8/Rasterizer.h"

namespace vost::d3d8 {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  unsigned Size() const { return unsigned(m_Workers.size()) + 1; }
  // Runs job(0) .. job(count - 1) on the workers and the calling thread; returns when all are done.
  void Run(int count, const std::function<void(int)>& job);

 private:
  void WorkerLoop();
  std::vector<std::thread> m_Workers;
  std::mutex m_Mutex;
  std::condition_variable m_Wake, m_Done;
  const std::function<void(int)>* m_Job = nullptr;
  int m_Count = 0, m_Next = 0, m_Running = 0;
  unsigned long m_Generation = 0;
  bool m_Stopping = false;
};

class CommandQueue {
 public:
  explicit CommandQueue(unsigned threads);
  // Resources the draw reads stay alive and unchanged until the flush: their release and their
  // locks flush first. The vertices are copied.
  void AddDraw(const DrawState& state, std::span<const ScreenVertex> triangles);
  void AddClear(const TargetView& target, const PixelRect& rect, uint32_t color);
  // Runs and forgets everything recorded.
  void Flush();
  // Forgets everything recorded without running it.
  void Discard();
  bool Empty() const { return m_Commands.empty(); }

 private:
  // The lists below keep their capacity from flush to flush: recording allocates nothing once
  // they have grown to a frame's size.
  struct Command {
    DrawState draw;
    size_t firstVertex = 0, vertexCount = 0;  // in m_Vertices
    int top = 0, bottom = 0;                  // the rows the command may touch, [top, bottom)
    TargetView clearTarget;
    PixelRect clearRect;
    uint32_t clearColor = 0;
    bool isClear = false;
  };
  void RunBand(const PixelRect& band) const;
  std::vector<Command> m_Commands;
  std::vector<ScreenVertex> m_Vertices;  // of every draw recorded
  int m_TargetHeight = 0, m_TargetWidth = 0;
  size_t m_PixelWork = 0;
  WorkerPool m_Pool;
};

}  // namespace vost::d3d8
