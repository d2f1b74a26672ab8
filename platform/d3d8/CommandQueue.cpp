#include "platform/d3d8/CommandQueue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/d3d8/FastPaths.h"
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
// Smaller draws are not asked whether they hide what lies under them: a thousand particles would
// pay for covering nothing worth leaving out. A menu's narrow column or a strip's end piece is
// worth asking: it hides the side of a background picture.
constexpr size_t kCoverWorthPixels = 64 * 128;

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

// Seconds on the platform's clock, which tests drive.
double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return double(count.QuadPart) / double(frequency.QuadPart);
}

size_t Area(const PixelRect& r) { return r.Empty() ? 0 : size_t(r.right - r.left) * size_t(r.bottom - r.top); }

// About the pixels the triangles cover, at most those of the area they reach: a thin diagonal
// streak reaches a wide box but covers a few pixels of each of its rows.
size_t CoveredPixels(std::span<const ScreenVertex> triangles, const PixelRect& reached) {
  double twiceArea = 0;
  for (size_t i = 0; i + 3 <= triangles.size(); i += 3) {
    const ScreenVertex &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
    twiceArea += std::fabs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y));
  }
  const double reachedArea = double(Area(reached));
  return size_t(std::isfinite(twiceArea) ? std::min(twiceArea / 2, reachedArea) : reachedArea);
}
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
  if (!reached.Empty()) {  // else an empty range: no band runs the command
    c.top = reached.top;
    c.bottom = reached.bottom;
    c.left = reached.left;
    c.right = reached.right;
  }
  if (!cover.Empty()) c.cover = cover;
  return c;
}

std::span<const PixelRect> CommandQueue::DrawnRects(const CommandPlace& c, PixelRect* whole) const {
  if (c.pieceCount > 0) return {m_Pieces.data() + c.firstPiece, size_t(c.pieceCount)};
  *whole = {c.left, c.top, c.right, c.bottom};
  return {whole, 1};
}

size_t CommandQueue::DrawnArea(const CommandPlace& c) const {
  PixelRect whole;
  size_t area = 0;
  for (const PixelRect& rect : DrawnRects(c, &whole)) area += Area(rect);
  return area;
}

PixelRect CommandQueue::AddDraw(const DrawState& state, std::span<const ScreenVertex> triangles) {
  const bool keepsTarget = LeavesTargetAsItWas(state, triangles);
  if (keepsTarget && !state.target.alphaOr) return {};  // nothing to do
  // Measured once here rather than by every band: small particles fall in one band or two.
  const PixelRect reached = ReachedArea(state.scissor, triangles);
  m_PixelWork += Area(reached);
  m_UnpublishedWork += CoveredPixels(triangles, reached);
  const PixelRect cover = Area(reached) >= kCoverWorthPixels ? OpaqueCover(state, triangles) : PixelRect{};
  Command& c = Add(state.target, reached, Intersect(cover, reached));
  c.draw = state;
  c.keepsTarget = keepsTarget;
  c.vertices = m_Vertices.Append(triangles);
  c.vertexCount = triangles.size();
  const bool wholeTarget = reached.left == 0 && reached.top == 0 && reached.right == state.target.width &&
                           reached.bottom == state.target.height;
  if (!keepsTarget) {
    m_HoldsWholeDraw = wholeTarget;
    m_HeldDraw = m_Count;
  }
  Added();
  return reached;
}

void CommandQueue::AddClear(const TargetView& target, const PixelRect& rect, uint32_t color) {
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

void CommandQueue::CoveredRuns::Reset(int rows) {
  m_Rows = rows;
  m_Bands.assign(1, RowBand{});
}

size_t CommandQueue::CoveredRuns::BandAt(int y) const {
  const auto above = std::upper_bound(m_Bands.begin(), m_Bands.end(), y, [](int row, const RowBand& b) { return row < b.top; });
  return size_t(above - m_Bands.begin()) - 1;
}

size_t CommandQueue::CoveredRuns::SplitAt(int y) {
  if (y >= m_Rows) return m_Bands.size();
  const size_t band = BandAt(y);
  if (m_Bands[band].top == y) return band;
  RowBand lower = m_Bands[band];
  lower.top = y;
  m_Bands.insert(m_Bands.begin() + std::ptrdiff_t(band + 1), lower);
  return band + 1;
}

void CommandQueue::CoveredRuns::JoinSame(size_t first, size_t last) {
  const size_t highest = std::max<size_t>(first, 1);
  for (size_t band = std::min(last, m_Bands.size() - 1); band >= highest; --band)
    if (m_Bands[band].SameRuns(m_Bands[band - 1])) m_Bands.erase(m_Bands.begin() + std::ptrdiff_t(band));
}

void CommandQueue::CoveredRuns::Add(const PixelRect& rect) {
  const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, m_Rows);
  if (rect.left >= rect.right || top >= bottom) return;
  const size_t first = SplitAt(top), last = SplitAt(bottom);
  for (size_t band = first; band < last; ++band) m_Bands[band].Add({rect.left, rect.right});
  JoinSame(first, last);
}

bool CommandQueue::CoveredRuns::RowBand::SameRuns(const RowBand& other) const {
  return count == other.count && std::equal(runs.begin(), runs.begin() + count, other.runs.begin());
}

// The runs before the new one stay, those it meets or touches join it, those after it stay; one
// run too many drops the narrowest.
void CommandQueue::CoveredRuns::RowBand::Add(Run run) {
  Run joined[kCoveredRunsPerRow + 1];
  int n = 0;
  bool placed = false;
  for (const Run& r : std::span(runs.data(), size_t(count))) {
    if (r.second < run.first) {
      joined[n++] = r;
    } else if (r.first > run.second) {
      if (!placed) joined[n++] = run, placed = true;
      joined[n++] = r;
    } else {
      run = {std::min(run.first, r.first), std::max(run.second, r.second)};
    }
  }
  if (!placed) joined[n++] = run;
  if (n > kCoveredRunsPerRow) {
    const auto width = [](const Run& r) { return r.second - r.first; };
    Run* narrowest = std::min_element(joined, joined + n, [&](const Run& a, const Run& b) { return width(a) < width(b); });
    std::copy(narrowest + 1, joined + n, narrowest);
    --n;
  }
  std::copy(joined, joined + n, runs.begin());
  count = n;
}

int CommandQueue::CoveredRuns::RowBand::Uncovered(int left, int right, Run* uncovered) const {
  int n = 0;
  for (const Run& r : std::span(runs.data(), size_t(count))) {
    if (r.second <= left) continue;
    if (r.first >= right) break;
    if (r.first > left) uncovered[n++] = {left, r.first};
    left = r.second;
  }
  if (left < right) uncovered[n++] = {left, right};
  return n;
}

// The bands of the command's rows, top to bottom, give the runs left uncovered; bands in a row
// that leave the same runs make one piece of each. The pieces' bounding box is the command's rows
// and columns less those covered at its ends and sides.
size_t CommandQueue::CoveredRuns::Trim(Command& c, std::vector<PixelRect>& kept) const {
  const size_t area = Area({c.left, c.top, c.right, c.bottom});
  if (area == 0) return 0;
  PixelRect box{c.right, c.bottom, c.left, c.top};
  PixelRect pieces[kMaxPieces];
  int pieceCount = 0, last = 0;  // the pieces [last, pieceCount) end at the band above
  bool tooMany = false;
  for (size_t band = BandAt(c.top); band < m_Bands.size() && m_Bands[band].top < c.bottom; ++band) {
    const int top = std::max(m_Bands[band].top, c.top), bottom = std::min(BandBottom(band), c.bottom);
    Run uncovered[kCoveredRunsPerRow + 1];
    const int n = m_Bands[band].Uncovered(c.left, c.right, uncovered);
    if (n == 0) {
      last = pieceCount;
      continue;
    }
    box = {std::min(box.left, uncovered[0].first), std::min(box.top, top), std::max(box.right, uncovered[n - 1].second), bottom};
    const bool same = pieceCount - last == n && pieces[last].bottom == top &&
                      std::equal(uncovered, uncovered + n, pieces + last,
                                 [](const Run& r, const PixelRect& p) { return r.first == p.left && r.second == p.right; });
    if (same) {
      for (int i = last; i < pieceCount; ++i) pieces[i].bottom = bottom;
      continue;
    }
    tooMany = tooMany || pieceCount + n > kMaxPieces;
    if (tooMany) continue;
    last = pieceCount;
    for (int i = 0; i < n; ++i) pieces[pieceCount++] = {uncovered[i].first, top, uncovered[i].second, bottom};
  }
  c.pieceCount = 0;
  if (box.Empty()) {
    c.bottom = c.top;
    return area;
  }
  c.left = box.left, c.top = box.top, c.right = box.right, c.bottom = box.bottom;
  if (tooMany || pieceCount == 1) return area - Area(box);
  c.firstPiece = kept.size();
  c.pieceCount = pieceCount;
  kept.insert(kept.end(), pieces, pieces + pieceCount);
  size_t drawn = 0;
  for (const PixelRect& piece : std::span(pieces, size_t(pieceCount))) drawn += Area(piece);
  return area - drawn;
}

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
    Command& c = m_Commands.At(i);
    const int rows = c.bottom - c.top;
    c.top = std::max(c.top, top);
    c.bottom = std::max(c.top, std::min(c.bottom, bottom));
    m_PixelsLeftOut += size_t(rows - (c.bottom - c.top)) * size_t(c.right - c.left);
    if (!c.isClear) m_PixelWork += size_t(c.bottom - c.top) * size_t(c.right - c.left);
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
    m_PixelsLeftOut += m_Covered.Trim(c, m_Pieces);
    m_Covered.Add(c.cover);
  }
  m_Covered.Reset(m_TargetHeight);
  m_PixelWork = 0;
  for (size_t i = 0; i < m_Count; ++i) {
    Command& c = m_Commands.At(i);
    if (c.keepsTarget) m_PixelsLeftOut += m_Covered.Trim(c, m_Pieces);
    m_Covered.Add(c.cover);
    if (!c.isClear) m_PixelWork += DrawnArea(c);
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
    if (c.bottom <= band.top || c.top >= band.bottom) continue;
    PixelRect whole;
    for (const PixelRect& rect : DrawnRects(c, &whole)) RunCommand(c, Intersect(band, rect));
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

const DrawState* CommandQueue::LastDraw(std::span<const ScreenVertex>* triangles) const {
  const size_t end = LastDrawEnd();
  if (end == 0) return nullptr;
  const Command& c = m_Commands.At(end - 1);
  *triangles = {c.vertices, c.vertexCount};
  return &c.draw;
}

void CommandQueue::DropLastDraw() {
  const size_t end = LastDrawEnd();
  if (end == 0) return;
  while (m_Count >= end) m_Commands.At(--m_Count).draw.pixelShader.reset();
  m_Unpublished = std::min(m_Unpublished, m_Count);
  m_HoldsWholeDraw = false;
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
