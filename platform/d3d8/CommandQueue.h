// Draws and clears recorded for one render target, run when a result is needed: each worker
// thread runs the list on its own horizontal band, so order (and blending) is kept within every
// band; a band passes over the commands whose rows all lie outside it. Rows of a command that
// later opaque commands cover whole (a clear under a full-screen picture, layers under an opaque
// one) are not drawn: nothing of them could be seen. Nor are draws that leave the target as it
// was (a layer before its fade-in), where earlier opaque commands made its pixels opaque already.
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
  // The rows of commands the last flush left out as covered (for tests).
  size_t RowsLeftOut() const { return m_RowsLeftOut; }

 private:
  // The lists below keep their capacity from flush to flush: recording allocates nothing once
  // they have grown to a frame's size.
  struct Command {
    DrawState draw;
    size_t firstVertex = 0, vertexCount = 0;  // in m_Vertices
    int top = 0, bottom = 0;                  // the rows the command may touch, [top, bottom)
    int left = 0, right = 0;                  // and its columns
    PixelRect cover;                          // the pixels it sets whatever they held
    bool keepsTarget = false;                 // it only makes the target's pixels opaque
    TargetView clearTarget;
    PixelRect clearRect;
    uint32_t clearColor = 0;
    bool isClear = false;
  };
  // Per row of the target, one run of columns known covered: a rectangle that meets a row's run
  // joins it, one apart from it replaces it when wider.
  class CoveredRuns {
   public:
    void Reset(int rows) { m_Runs.assign(size_t(rows), {0, 0}); }
    void Add(const PixelRect& rect);
    // Takes from either end of the command's rows those whose columns are covered; returns how many.
    size_t Trim(Command& c) const;

   private:
    std::vector<std::pair<int, int>> m_Runs;  // [first, second)
  };
  Command& Add(const TargetView& target, const PixelRect& reached, const PixelRect& cover);
  void LeaveOutUnseenRows();
  void RunBand(const PixelRect& band) const;
  std::vector<Command> m_Commands;
  std::vector<ScreenVertex> m_Vertices;  // of every draw recorded
  int m_TargetHeight = 0, m_TargetWidth = 0;
  size_t m_PixelWork = 0;
  bool m_Covers = false;  // a command has a cover
  size_t m_RowsLeftOut = 0;
  CoveredRuns m_Covered;
  WorkerPool m_Pool;
};

}  // namespace vost::d3d8
