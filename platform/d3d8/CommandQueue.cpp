#include "platform/d3d8/CommandQueue.h"

#include <algorithm>
#include <cmath>

namespace vost::d3d8 {
namespace {
constexpr int kMinimumBandRows = 16;
constexpr size_t kParallelPixelWork = 64 * 1024;  // below this, threads cost more than they save

// The pixels of the scissor that the triangles' bounding box may touch, a pixel wider on every
// side than their corners (pixel centres lie at whole coordinates); the whole scissor when a
// coordinate is not a finite number.
PixelRect ReachedArea(const PixelRect& scissor, std::span<const ScreenVertex> triangles) {
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const ScreenVertex& v : triangles) {
    left = std::min(left, v.x);
    right = std::max(right, v.x);
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
  }
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return scissor;
  const auto floorToInt = [](float v) { return int(std::clamp(std::floor(double(v)), -1e9, 1e9)); };
  return Intersect(scissor, {floorToInt(left) - 1, floorToInt(top) - 1, floorToInt(right) + 2, floorToInt(bottom) + 2});
}

size_t Area(const PixelRect& r) { return r.Empty() ? 0 : size_t(r.right - r.left) * size_t(r.bottom - r.top); }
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
  // Measured once here rather than by every band: small particles fall in one band or two.
  const PixelRect reached = ReachedArea(state.scissor, triangles);
  m_PixelWork += Area(reached);
  Command& c = m_Commands.emplace_back();
  c.draw = state;
  c.top = reached.Empty() ? 0 : reached.top;  // an empty range: no band runs the draw
  c.bottom = reached.Empty() ? 0 : reached.bottom;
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
  c.top = rect.top;
  c.bottom = rect.bottom;
}

void CommandQueue::RunBand(const PixelRect& band) const {
  for (const Command& c : m_Commands) {
    if (c.bottom <= band.top || c.top >= band.bottom) continue;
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
