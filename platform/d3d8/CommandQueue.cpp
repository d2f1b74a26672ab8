#include "platform/d3d8/CommandQueue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/win32/kernel/TimeApi.h"

namespace vost::d3d8 {
namespace {
constexpr int kMinimumBandRows = 16;
constexpr size_t kParallelPixelWork = 64 * 1024;  // below this, threads cost more than they save
// Bands a thread while draws are still being recorded: the threads take them in turn as commands
// arrive, and the flush shares out what is left among all of them.
constexpr int kEarlyBandsPerThread = 2;
// Bands a thread at the flush: a thread that wakes late (an idle processor is slow to wake) leaves
// the others at most one band to wait for, instead of half the frame.
constexpr int kFlushBandsPerThread = 4;
// The recorded commands are handed to the bands this many at a time, or sooner when they cover
// this many pixels, for the threads still drawing to take on as their bands are done.
constexpr size_t kPublishedCommands = 16;
constexpr size_t kPublishedPixelWork = 16 * 1024;
// A thread still drawing takes what was handed on when it finishes its band, at no cost; a thread
// waiting for work is woken only once this many commands or covered pixels were handed on since it
// went idle: a wake costs both threads about as much CPU as drawing a few dozen small particles.
constexpr size_t kWakeCommands = 64;
constexpr size_t kWakePixelWork = 64 * 1024;
// Raster threads start before the flush only in frames of this many draws (particles): a frame of
// a few large layers gains more from leaving out what its later opaque layers cover, which needs
// the whole frame recorded.
constexpr size_t kEarlyStartCommands = 64;
// Seconds on the platform's clock, which tests drive.
double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return double(count.QuadPart) / double(frequency.QuadPart);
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
  static_cast<CommandPlace&>(command) = CommandPlace{};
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

CommandQueue::Command& CommandQueue::Add(const TargetView& target, const PixelRect& reached, const PixelRect& cover) {
  m_TargetHeight = std::max(m_TargetHeight, target.height);
  m_TargetWidth = std::max(m_TargetWidth, target.width);
  m_Covers = m_Covers || !cover.Empty();
  Command& c = m_Commands.Make(m_Count);
  if (!reached.Empty()) c.drawn.box = reached;  // else an empty box: no band runs the command
  if (!cover.Empty()) c.cover = cover;
  return c;
}

std::span<const PixelRect> CommandQueue::DrawnRects(const CommandPlace& c) const {
  if (c.drawn.pieceCount > 0) return {m_Pieces.data() + c.drawn.firstPiece, size_t(c.drawn.pieceCount)};
  return {&c.drawn.box, 1};
}

size_t CommandQueue::DrawnPixels(const CommandPlace& c) const {
  size_t area = 0;
  for (const PixelRect& rect : DrawnRects(c)) area += Area(rect);
  return area;
}

// The cover is measured once, as the draw is recorded, rather than by every band: small particles
// fall in one band or two.
void CommandQueue::AddDraw(const DrawState& state, std::span<const ScreenVertex> triangles, const DrawCover& cover,
                           bool mayStartEarly) {
  m_EarlyStartAllowed = m_EarlyStartAllowed || mayStartEarly;
  if (cover.changesNothing) return;
  const PixelRect& reached = cover.reached;
  m_PixelWork += Area(reached);
  m_UnpublishedWork += cover.coveredPixels;
  Command& c = Add(state.target, reached, cover.opaque);
  c.draw = state;
  c.keepsTarget = cover.keepsTarget;
  c.vertices = m_Vertices.Append(triangles);
  c.vertexCount = triangles.size();
  const bool wholeTarget = reached.left == 0 && reached.top == 0 && reached.right == state.target.width &&
                           reached.bottom == state.target.height;
  if (!cover.keepsTarget) {
    m_HoldsWholeDraw = wholeTarget;
    m_HeldDraw = m_Count;
  }
  Added();
}

void CommandQueue::AddClear(const TargetView& target, const PixelRect& rect, uint32_t color, bool mayStartEarly) {
  m_EarlyStartAllowed = m_EarlyStartAllowed || mayStartEarly;
  Command& c = Add(target, rect, rect);
  c.isClear = true;
  c.clearTarget = target;
  c.clearRect = rect;
  c.clearColor = color;
  m_HoldsWholeDraw = false;
  Added();
}

void CommandQueue::Added() {
  ++m_Count;
  ++m_Unpublished;
  if (!m_Started) {
    const int maxBands = m_TargetHeight / kMinimumBandRows;
    const int bands = std::min(int(m_Workers.size() + 1) * kEarlyBandsPerThread, maxBands);
    if (m_EarlyStartAllowed && !m_Workers.empty() && m_Count >= kEarlyStartCommands &&
        m_PixelWork >= kParallelPixelWork && bands >= 2 && NeedsThreads(m_PixelWork)) {
      Start(bands, {{0, m_TargetHeight}});
      ++m_EarlyStarts;
      ++m_Handoffs;
      ++m_Wakes;
    }
    return;
  }
  if (!m_HoldsWholeDraw && (m_Unpublished >= kPublishedCommands || m_UnpublishedWork >= kPublishedPixelWork)) Publish();
}

// --- leaving out what nothing shows ---

std::vector<std::pair<int, int>> CommandQueue::DrawnRuns() const {
  if (m_AllRowsDrawn) return {{0, m_TargetHeight}};
  std::vector<std::pair<int, int>> runs;
  for (const auto& [top, bottom] : m_DrawnRows)
    if (std::max(top, 0) < std::min(bottom, m_TargetHeight)) runs.emplace_back(std::max(top, 0), std::min(bottom, m_TargetHeight));
  return runs;
}

// Each command's rows are cut to those from the first run's top to the last run's bottom; the
// bands, made of the runs only, leave out the rows between them.
void CommandQueue::KeepToDrawnRows(const std::vector<std::pair<int, int>>& runs) {
  const int top = runs.empty() ? 0 : runs.front().first, bottom = runs.empty() ? 0 : runs.back().second;
  if (top <= 0 && bottom >= m_TargetHeight) return;
  m_PixelWork = 0;
  for (size_t i = 0; i < m_Count; ++i) {
    PixelRect& box = m_Commands.At(i).drawn.box;
    const int rows = box.bottom - box.top;
    box.top = std::max(box.top, top);
    box.bottom = std::max(box.top, std::min(box.bottom, bottom));
    m_PixelsLeftOut += size_t(rows - (box.bottom - box.top)) * size_t(box.right - box.left);
    if (!m_Commands.At(i).isClear) m_PixelWork += size_t(box.bottom - box.top) * size_t(box.right - box.left);
  }
}

// What nothing shows, where covers say so (see the class comment). From the last command to the
// first, each command's rows and side columns that later covers hold whole are left out; then from
// the first to the last, those of a draw that leaves the target as it was where earlier covers made it opaque:
// every write of the queue keeps the target's pixels opaque (alphaOr). A cover counts whether or
// not its own rows run: the pixels of one that do not run are covered again later.
void CommandQueue::LeaveOutUnseen() {
  if (!m_Covers) return;
  m_Pieces.clear();
  m_Covered.Reset(m_TargetHeight);
  for (size_t i = m_Count; i-- > 0;) {
    Command& c = m_Commands.At(i);
    m_PixelsLeftOut += m_Covered.Trim(c.drawn, m_Pieces);
    m_Covered.Add(c.cover);
  }
  m_Covered.Reset(m_TargetHeight);
  m_PixelWork = 0;
  for (size_t i = 0; i < m_Count; ++i) {
    Command& c = m_Commands.At(i);
    if (c.keepsTarget) m_PixelsLeftOut += m_Covered.Trim(c.drawn, m_Pieces);
    m_Covered.Add(c.cover);
    if (!c.isClear) m_PixelWork += DrawnPixels(c);
  }
}

// --- running ---

void CommandQueue::PaceFrames(double interval) { m_Pacing.Pace(interval, Now()); }

void CommandQueue::FramePresented() {
  if (m_Pacing.Paced()) m_Pacing.Presented(Now());
}

// Unpaced, the clock is not read.
bool CommandQueue::NeedsThreads(size_t pixelWork) const {
  return !m_Pacing.Paced() || m_Pacing.NeedsThreads(pixelWork, Now());
}

void CommandQueue::RunAlone(const std::vector<std::pair<int, int>>& runs) {
  const bool timed = m_Pacing.Paced();
  const double start = timed ? Now() : 0;
  for (const auto& [top, bottom] : runs) RunCommands({0, top, m_TargetWidth, bottom}, 0, m_Count);
  if (timed) m_Pacing.Drew(m_PixelWork, Now() - start);
}

void CommandQueue::Start(int bands, const std::vector<std::pair<int, int>>& runs) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Bands.clear();
    int rows = 0;
    for (const auto& [top, bottom] : runs) rows += bottom - top;
    // Each run in bands of about the same height, a run of few rows one band.
    for (const auto& [top, bottom] : runs) {
      const int count = std::max(1, int((int64_t(bottom - top) * bands + rows / 2) / std::max(rows, 1)));
      for (int i = 0; i < count; ++i)
        m_Bands.push_back({{0, top + (bottom - top) * i / count, m_TargetWidth, top + (bottom - top) * (i + 1) / count}, 0, false});
    }
    m_NextPick = 0;
    m_Published = m_HoldsWholeDraw ? m_HeldDraw : m_Count;
    m_Active = true;
    m_TimeBands = m_Pacing.Paced();
  }
  m_Started = true;
  ++m_SharedFlushes;
  m_Unpublished = m_UnpublishedWork = 0;
  m_Work.notify_all();
}

void CommandQueue::Publish() {
  bool idle;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Published = m_Count;
    idle = m_Waiting > 0;
  }
  ++m_Handoffs;
  m_UnwokenCommands += m_Unpublished;
  m_UnwokenWork += m_UnpublishedWork;
  m_Unpublished = m_UnpublishedWork = 0;
  if (idle && m_UnwokenCommands < kWakeCommands && m_UnwokenWork < kWakePixelWork) return;
  m_UnwokenCommands = m_UnwokenWork = 0;
  if (!idle) return;  // the drawing threads take it when their bands are done
  ++m_Wakes;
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
  const bool timed = m_TimeBands;
  lock.unlock();
  const double start = timed ? Now() : 0;
  RunCommands(rect, from, to);
  const double seconds = timed ? Now() - start : 0;
  lock.lock();
  m_DrawSeconds += seconds;
  band.done = to;
  band.busy = false;
  if (m_Closed) m_Finished.notify_all();
}

void CommandQueue::RunCommands(const PixelRect& band, size_t from, size_t to) const {
  for (size_t i = from; i < to; ++i) {
    const Command& c = m_Commands.At(i);
    if (c.drawn.box.bottom <= band.top || c.drawn.box.top >= band.bottom) continue;
    for (const PixelRect& rect : DrawnRects(c)) RunCommand(c, Intersect(band, rect));
  }
}

void CommandQueue::RunCommand(const Command& c, const PixelRect& rect) {
  if (rect.Empty()) return;
  if (c.isClear) {
    const PixelRect cleared = Intersect(c.clearRect, rect);
    if (!cleared.Empty()) FillRect(c.clearTarget, cleared, c.clearColor);
  } else {
    ExecuteDraw(c.draw, std::span(c.vertices, c.vertexCount), rect, RasterPath::kFastWhereAble);
  }
}

void CommandQueue::WorkerLoop() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    int band = -1;
    const auto ready = [&] { return m_Stopping || m_NextPart < m_PartCount || (band = PickBand()) >= 0; };
    if (!ready()) {
      ++m_Waiting;
      m_Work.wait(lock, ready);
      --m_Waiting;
    }
    if (RunNextPart(lock)) continue;
    if (band < 0) return;
    RunPicked(band, lock);
  }
}

bool CommandQueue::RunNextPart(std::unique_lock<std::mutex>& lock) {
  if (m_NextPart >= m_PartCount) return false;
  const int part = m_NextPart++;
  const std::function<void(int)>& work = *m_Parts;
  lock.unlock();
  work(part);
  lock.lock();
  if (++m_PartsDone == m_PartCount) m_Finished.notify_all();
  return true;
}

void CommandQueue::RunParts(int parts, const std::function<void(int)>& work) {
  if (m_Workers.empty() || parts < 2) {
    for (int part = 0; part < parts; ++part) work(part);
    return;
  }
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Parts = &work;
  m_PartCount = parts;
  m_NextPart = m_PartsDone = 0;
  // As many threads as there are parts besides the calling thread's first.
  const int wakes = std::min(parts - 1, int(m_Workers.size()));
  for (int i = 0; i < wakes; ++i) m_Work.notify_one();
  while (RunNextPart(lock)) {
  }
  m_Finished.wait(lock, [&] { return m_PartsDone == m_PartCount; });
  m_Parts = nullptr;
  m_PartCount = m_NextPart = m_PartsDone = 0;
}

void CommandQueue::Flush(std::vector<std::pair<int, int>> rows) {
  m_DrawnRows = std::move(rows);
  m_AllRowsDrawn = false;
  Flush();
}

void CommandQueue::Flush() {
  if (m_Count == 0) {
    m_DrawnRows.clear();
    m_AllRowsDrawn = true;
    return;
  }
  m_PixelsLeftOut = 0;
  if (!m_Started) {
    const std::vector<std::pair<int, int>> runs = DrawnRuns();
    KeepToDrawnRows(runs);
    LeaveOutUnseen();
    int rows = 0;
    for (const auto& [top, bottom] : runs) rows += bottom - top;
    const int bands = std::min(int(m_Workers.size() + 1) * kFlushBandsPerThread, rows / kMinimumBandRows);
    if (m_PixelWork < kParallelPixelWork || m_Workers.empty() || bands < 2 || !NeedsThreads(m_PixelWork)) {
      RunAlone(runs);
      Reset();
      return;
    }
    Start(bands, runs);
  }
  double drawSeconds;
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
    drawSeconds = std::exchange(m_DrawSeconds, 0);
  }
  if (m_Pacing.Paced()) m_Pacing.Drew(m_PixelWork, drawSeconds);
  Reset();
}

size_t CommandQueue::LastDrawEnd() const {
  size_t end = m_Count;
  while (end > 0 && m_Commands.At(end - 1).keepsTarget) --end;
  // Only the recording thread writes m_Published.
  if (end == 0 || m_Commands.At(end - 1).isClear || (m_Started && end - 1 < m_Published)) return 0;
  return end;
}

std::optional<WholeTargetBlend> CommandQueue::TakeLastWholeBlend(size_t* end) {
  const size_t lastEnd = LastDrawEnd();
  if (lastEnd == 0) return std::nullopt;
  const Command& last = m_Commands.At(lastEnd - 1);
  std::optional<WholeTargetBlend> blend = WholeTargetBlend::Find(last.draw, {last.vertices, last.vertexCount});
  if (!blend) return std::nullopt;
  *end = lastEnd;
  while (m_Count >= lastEnd) m_Commands.At(--m_Count).draw.pixelShader.reset();
  m_Unpublished = std::min(m_Unpublished, m_Count);
  m_HoldsWholeDraw = false;
  return blend;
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
  m_PixelWork = m_Unpublished = m_UnpublishedWork = m_UnwokenCommands = m_UnwokenWork = 0;
  m_Started = m_EarlyStartAllowed = false;
  m_HoldsWholeDraw = false;
  m_Covers = false;
  m_DrawnRows.clear();
  m_AllRowsDrawn = true;
}

}  // namespace vost::d3d8
