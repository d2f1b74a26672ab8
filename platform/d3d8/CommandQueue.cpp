#include "platform/d3d8/CommandQueue.h"

#include <algorithm>

namespace vost::d3d8 {
namespace {
constexpr int kMinimumBandRows = 16;
constexpr size_t kParallelPixelWork = 64 * 1024;  // below this, threads cost more than they save
}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) m_Workers.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopping = true;
  }
  m_Wake.notify_all();
  for (std::thread& worker : m_Workers) worker.join();
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Job = &job;
  m_Count = count;
  m_Next = 0;
  m_Running = 0;
  ++m_Generation;
  m_Wake.notify_all();
  while (m_Next < m_Count) {
    const int index = m_Next++;
    ++m_Running;
    lock.unlock();
    job(index);
    lock.lock();
    --m_Running;
  }
  m_Done.wait(lock, [&] { return m_Running == 0; });
  m_Job = nullptr;
}

void WorkerPool::WorkerLoop() {
  unsigned long seen = 0;
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [&] { return m_Stopping || (m_Generation != seen && m_Job && m_Next < m_Count); });
    if (m_Stopping) return;
    seen = m_Generation;
    while (m_Job && m_Next < m_Count) {
      const int index = m_Next++;
      ++m_Running;
      const std::function<void(int)>* job = m_Job;
      lock.unlock();
      (*job)(index);
      lock.lock();
      --m_Running;
    }
    if (m_Running == 0) m_Done.notify_all();
  }
}

CommandQueue::CommandQueue(unsigned threads) : m_Pool(std::max(1u, threads)) {}

void CommandQueue::AddDraw(const DrawState& state, std::span<const ScreenVertex> triangles) {
  m_TargetHeight = std::max(m_TargetHeight, state.target.height);
  m_TargetWidth = std::max(m_TargetWidth, state.target.width);
  const PixelRect& s = state.scissor;
  m_PixelWork += size_t(std::max(0, s.right - s.left)) * size_t(std::max(0, s.bottom - s.top));
  Command& c = m_Commands.emplace_back();
  c.draw = state;
  c.firstVertex = m_Vertices.size();
  c.vertexCount = triangles.size();
  m_Vertices.insert(m_Vertices.end(), triangles.begin(), triangles.end());
}

void CommandQueue::AddClear(const TargetView& target, const PixelRect& rect, uint32_t color) {
  m_TargetHeight = std::max(m_TargetHeight, target.height);
  m_TargetWidth = std::max(m_TargetWidth, target.width);
  Command& c = m_Commands.emplace_back();
  c.isClear = true;
  c.clearTarget = target;
  c.clearRect = rect;
  c.clearColor = color;
}

void CommandQueue::RunBand(const PixelRect& band) const {
  for (const Command& c : m_Commands) {
    if (c.isClear) {
      const PixelRect rect = Intersect(c.clearRect, band);
      if (!rect.Empty()) FillRect(c.clearTarget, rect, c.clearColor);
    } else {
      ExecuteDraw(c.draw, std::span(m_Vertices).subspan(c.firstVertex, c.vertexCount), band,
                  RasterPath::kFastWhereAble);
    }
  }
}

void CommandQueue::Flush() {
  if (m_Commands.empty()) return;
  const int maxBands = std::max(1, m_TargetHeight / kMinimumBandRows);
  const int bands = m_PixelWork < kParallelPixelWork ? 1 : std::min(int(m_Pool.Size()), maxBands);
  if (bands == 1) {
    RunBand({0, 0, m_TargetWidth, m_TargetHeight});
  } else {
    m_Pool.Run(bands, [&](int index) {
      RunBand({0, m_TargetHeight * index / bands, m_TargetWidth, m_TargetHeight * (index + 1) / bands});
    });
  }
  Discard();
}

void CommandQueue::Discard() {
  m_Commands.clear();
  m_Vertices.clear();
  m_TargetHeight = m_TargetWidth = 0;
  m_PixelWork = 0;
}

}  // namespace vost::d3d8
