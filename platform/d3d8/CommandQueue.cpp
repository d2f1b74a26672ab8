#include "platform/d3d8/CommandQueue.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vost::d3d8 {
namespace {
constexpr int kMinimumBandRows = 16;
constexpr size_t kParallelPixelWork = 64 * 1024;  // below this, threads cost more than they save
// Bands a thread while draws are still being recorded: the threads take them in turn as commands
// arrive, and the flush shares out what is left among all of them.
constexpr int kEarlyBandsPerThread = 2;
// The recorded commands are handed to the bands this many at a time, or sooner when they reach
// this many pixels: a wake of a thread costs about as much as drawing a few small particles.
constexpr size_t kPublishedCommands = 16;
constexpr size_t kPublishedPixelWork = 16 * 1024;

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

// --- storage ---

CommandQueue::Command& CommandQueue::CommandStore::At(size_t index) const {
  const int block = std::bit_width(index / kFirstBlock + 1) - 1;
  return m_Blocks[block][index - kFirstBlock * ((size_t(1) << block) - 1)];
}

CommandQueue::Command& CommandQueue::CommandStore::Make(size_t index) {
  const int block = std::bit_width(index / kFirstBlock + 1) - 1;
  if (!m_Blocks[block]) m_Blocks[block] = std::make_unique<Command[]>(kFirstBlock << block);
  Command& command = At(index);
  command = Command{};
  return command;
}

const ScreenVertex* CommandQueue::VertexStore::Append(std::span<const ScreenVertex> vertices) {
  constexpr size_t kFirstBlock = 4096;
  while (m_Block < m_Blocks.size() && m_Used + vertices.size() > m_Blocks[m_Block].capacity) {
    ++m_Block;
    m_Used = 0;
  }
  if (m_Block == m_Blocks.size()) {
    const size_t capacity = std::max(vertices.size(), kFirstBlock << std::min<size_t>(m_Blocks.size(), 16));
    m_Blocks.push_back({std::make_unique<ScreenVertex[]>(capacity), capacity});
  }
  ScreenVertex* at = m_Blocks[m_Block].vertices.get() + m_Used;
  std::copy(vertices.begin(), vertices.end(), at);
  m_Used += vertices.size();
  return at;
}

// --- recording ---

CommandQueue::CommandQueue(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) m_Workers.emplace_back([this] { WorkerLoop(); });
}

CommandQueue::~CommandQueue() {
  Flush();
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopping = true;
  }
  m_Work.notify_all();
  for (std::thread& worker : m_Workers) worker.join();
}

void CommandQueue::AddDraw(const DrawState& state, std::span<const ScreenVertex> triangles) {
  m_TargetHeight = std::max(m_TargetHeight, state.target.height);
  m_TargetWidth = std::max(m_TargetWidth, state.target.width);
  // Measured once here rather than by every band: small particles fall in one band or two.
  const PixelRect reached = ReachedArea(state.scissor, triangles);
  m_PixelWork += Area(reached);
  m_UnpublishedWork += Area(reached);
  Command& c = m_Commands.Make(m_Count);
  c.draw = state;
  c.vertices = m_Vertices.Append(triangles);
  c.vertexCount = triangles.size();
  // An empty range: no band runs the draw.
  Added(reached.Empty() ? 0 : reached.top, reached.Empty() ? 0 : reached.bottom);
}

void CommandQueue::AddClear(const TargetView& target, const PixelRect& rect, uint32_t color) {
  m_TargetHeight = std::max(m_TargetHeight, target.height);
  m_TargetWidth = std::max(m_TargetWidth, target.width);
  Command& c = m_Commands.Make(m_Count);
  c.isClear = true;
  c.clearTarget = target;
  c.clearRect = rect;
  c.clearColor = color;
  Added(rect.top, rect.bottom);
}

void CommandQueue::Added(int top, int bottom) {
  Command& c = m_Commands.At(m_Count++);
  c.top = top;
  c.bottom = bottom;
  ++m_Unpublished;
  if (!m_Started) {
    const int maxBands = m_TargetHeight / kMinimumBandRows;
    const int bands = std::min(int(m_Workers.size() + 1) * kEarlyBandsPerThread, maxBands);
    if (m_EarlyStartAllowed && !m_Workers.empty() && m_PixelWork >= kParallelPixelWork && bands >= 2) {
      Start(bands);
      ++m_EarlyStarts;
    }
    return;
  }
  if (m_Unpublished >= kPublishedCommands || m_UnpublishedWork >= kPublishedPixelWork) Publish();
}

// --- running ---

void CommandQueue::Start(int bands) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Bands.resize(size_t(bands));
    for (int i = 0; i < bands; ++i)
      m_Bands[size_t(i)] = {{0, m_TargetHeight * i / bands, m_TargetWidth, m_TargetHeight * (i + 1) / bands}, 0, false};
    m_NextPick = 0;
    m_Published = m_Count;
    m_Active = true;
  }
  m_Started = true;
  m_Unpublished = m_UnpublishedWork = 0;
  m_Work.notify_all();
}

void CommandQueue::Publish() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Published = m_Count;
  }
  m_Unpublished = m_UnpublishedWork = 0;
  m_Work.notify_all();
}

int CommandQueue::PickBand() {
  if (!m_Active) return -1;
  const int count = int(m_Bands.size());
  for (int k = 0; k < count; ++k) {
    const int index = (m_NextPick + k) % count;
    const Band& band = m_Bands[size_t(index)];
    if (band.busy || band.done == m_Published) continue;
    m_NextPick = (index + 1) % count;
    return index;
  }
  return -1;
}

bool CommandQueue::AllBandsDone() const {
  return std::all_of(m_Bands.begin(), m_Bands.end(),
                     [&](const Band& band) { return !band.busy && band.done == m_Published; });
}

void CommandQueue::RunPicked(int index, std::unique_lock<std::mutex>& lock) {
  Band& band = m_Bands[size_t(index)];
  band.busy = true;
  const size_t from = band.done, to = m_Published;
  const PixelRect rect = band.rect;
  lock.unlock();
  RunCommands(rect, from, to);
  lock.lock();
  band.done = to;
  band.busy = false;
  if (m_Closed) m_Finished.notify_all();
}

void CommandQueue::RunCommands(const PixelRect& band, size_t from, size_t to) const {
  for (size_t i = from; i < to; ++i) {
    const Command& c = m_Commands.At(i);
    if (c.bottom <= band.top || c.top >= band.bottom) continue;
    if (c.isClear) {
      const PixelRect rect = Intersect(c.clearRect, band);
      if (!rect.Empty()) FillRect(c.clearTarget, rect, c.clearColor);
    } else {
      ExecuteDraw(c.draw, std::span(c.vertices, c.vertexCount), band, RasterPath::kFastWhereAble);
    }
  }
}

void CommandQueue::WorkerLoop() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    int band = -1;
    m_Work.wait(lock, [&] { return m_Stopping || (band = PickBand()) >= 0; });
    if (band < 0) return;
    RunPicked(band, lock);
  }
}

void CommandQueue::Flush() {
  if (m_Count == 0) return;
  if (!m_Started) {
    const int bands = std::min(int(m_Workers.size() + 1), m_TargetHeight / kMinimumBandRows);
    if (m_PixelWork < kParallelPixelWork || bands < 2) {
      RunCommands({0, 0, m_TargetWidth, m_TargetHeight}, 0, m_Count);
      Reset();
      return;
    }
    Start(bands);
  }
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Published = m_Count;
    m_Closed = true;
    m_Work.notify_all();
    for (;;) {
      const int band = PickBand();
      if (band >= 0) {
        RunPicked(band, lock);
        continue;
      }
      if (AllBandsDone()) break;
      m_Finished.wait(lock);
    }
    m_Active = m_Closed = false;
  }
  Reset();
}

void CommandQueue::Discard() {
  if (m_Started) {  // part of it is drawn already: only the whole of it gives a picture
    Flush();
    return;
  }
  Reset();
}

void CommandQueue::Reset() {
  // The shader programs go with their draws, as when the commands were destroyed.
  for (size_t i = 0; i < m_Count; ++i) m_Commands.At(i).draw.pixelShader.reset();
  m_Count = 0;
  m_Vertices.Clear();
  m_TargetHeight = m_TargetWidth = 0;
  m_PixelWork = m_Unpublished = m_UnpublishedWork = 0;
  m_Started = m_EarlyStartAllowed = false;
}

}  // namespace vost::d3d8
