#include "platform/d3d8/CommandQueue.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/FastPaths.h"

namespace vost::d3d8 {
namespace {
constexpr int kMinimumBandRows = 16;
constexpr size_t kParallelPixelWork = 64 * 1024;  // below this, threads cost more than they save
// Smaller draws are not asked whether they hide what lies under them: a thousand particles would
// pay for covering nothing worth leaving out.
constexpr size_t kCoverWorthPixels = 128 * 128;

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

CommandQueue::Command& CommandQueue::Add(const TargetView& target, const PixelRect& reached, const PixelRect& cover) {
  m_TargetHeight = std::max(m_TargetHeight, target.height);
  m_TargetWidth = std::max(m_TargetWidth, target.width);
  m_Covers = m_Covers || !cover.Empty();
  Command& c = m_Commands.emplace_back();
  if (!reached.Empty()) {  // else an empty range: no band runs the command
    c.top = reached.top;
    c.bottom = reached.bottom;
    c.left = reached.left;
    c.right = reached.right;
  }
  if (!cover.Empty()) c.cover = cover;
  return c;
}

void CommandQueue::AddDraw(const DrawState& state, std::span<const ScreenVertex> triangles) {
  const bool keepsTarget = LeavesTargetAsItWas(state, triangles);
  if (keepsTarget && !state.target.alphaOr) return;  // nothing to do
  // Measured once here rather than by every band: small particles fall in one band or two.
  const PixelRect reached = ReachedArea(state.scissor, triangles);
  m_PixelWork += Area(reached);
  const PixelRect cover = Area(reached) >= kCoverWorthPixels ? OpaqueCover(state, triangles) : PixelRect{};
  Command& c = Add(state.target, reached, Intersect(cover, reached));
  c.draw = state;
  c.keepsTarget = keepsTarget;
  c.firstVertex = m_Vertices.size();
  c.vertexCount = triangles.size();
  m_Vertices.insert(m_Vertices.end(), triangles.begin(), triangles.end());
}

void CommandQueue::AddClear(const TargetView& target, const PixelRect& rect, uint32_t color) {
  Command& c = Add(target, rect, rect);
  c.isClear = true;
  c.clearTarget = target;
  c.clearRect = rect;
  c.clearColor = color;
}

void CommandQueue::CoveredRuns::Add(const PixelRect& rect) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    auto& [first, second] = m_Runs[size_t(y)];
    if (rect.left <= second && first <= rect.right) {
      first = std::min(first, rect.left);
      second = std::max(second, rect.right);
    } else if (rect.right - rect.left > second - first) {
      first = rect.left;
      second = rect.right;
    }
  }
}

size_t CommandQueue::CoveredRuns::Trim(Command& c) const {
  const auto covered = [&](int y) { return m_Runs[size_t(y)].first <= c.left && c.right <= m_Runs[size_t(y)].second; };
  const int rows = c.bottom - c.top;
  while (c.top < c.bottom && covered(c.top)) ++c.top;
  while (c.bottom > c.top && covered(c.bottom - 1)) --c.bottom;
  return size_t(rows - (c.bottom - c.top));
}

// What nothing shows, where covers say so (see the class comment). From the last command to the
// first, each command's rows that later covers hold whole are left out; then from the first to the
// last, those of a draw that leaves the target as it was where earlier covers made it opaque:
// every write of the queue keeps the target's pixels opaque (alphaOr). A cover counts whether or
// not its own rows run: the pixels of one that do not run are covered again later.
void CommandQueue::LeaveOutUnseenRows() {
  m_RowsLeftOut = 0;
  if (!m_Covers) return;
  m_Covered.Reset(m_TargetHeight);
  for (auto c = m_Commands.rbegin(); c != m_Commands.rend(); ++c) {
    m_RowsLeftOut += m_Covered.Trim(*c);
    m_Covered.Add(c->cover);
  }
  m_Covered.Reset(m_TargetHeight);
  m_PixelWork = 0;
  for (Command& c : m_Commands) {
    if (c.keepsTarget) m_RowsLeftOut += m_Covered.Trim(c);
    m_Covered.Add(c.cover);
    if (!c.isClear && c.bottom > c.top) m_PixelWork += size_t(c.bottom - c.top) * size_t(c.right - c.left);
  }
}

void CommandQueue::RunBand(const PixelRect& band) const {
  for (const Command& c : m_Commands) {
    if (c.bottom <= band.top || c.top >= band.bottom) continue;
    const PixelRect rows{band.left, std::max(band.top, c.top), band.right, std::min(band.bottom, c.bottom)};
    if (c.isClear) {
      const PixelRect rect = Intersect(c.clearRect, rows);
      if (!rect.Empty()) FillRect(c.clearTarget, rect, c.clearColor);
    } else {
      ExecuteDraw(c.draw, std::span(m_Vertices).subspan(c.firstVertex, c.vertexCount), rows,
                  RasterPath::kFastWhereAble);
    }
  }
}

void CommandQueue::Flush() {
  if (m_Commands.empty()) return;
  LeaveOutUnseenRows();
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
  m_Covers = false;
}

}  // namespace vost::d3d8
