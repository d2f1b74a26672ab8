#include "platform/d3d8/FrameReuse.h"

#include <algorithm>

#include "platform/d3d8/Rasterizer.h"

namespace vost::d3d8 {
namespace {

bool SameArea(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int RowCount(const FrameReuse::Runs& runs) {
  int rows = 0;
  for (const auto& [top, bottom] : runs) rows += bottom - top;
  return rows;
}

}  // namespace

FrameReuse::FrameReuse(const DeviceProfile& profile, CommandQueue& queue)
    : m_Mode(profile.frameShortcut), m_DefersLastBlend(profile.defersLastBlend), m_Queue(queue) {}

void FrameReuse::SetBackBuffer(Surface* backBuffer) {
  m_BackBuffer = backBuffer;
  m_Kept = {};
}

void FrameReuse::SetTarget(Surface* target) { m_Target = target; }

// --- recording ---

bool FrameReuse::Record(uint64_t own, const PixelRect& reached, const PixelRect& cleared) {
  if (m_Queue.Empty()) {
    const TargetView& target = m_Target->Pixels().Target();
    m_ClearsFirst = cleared == PixelRect{0, 0, target.width, target.height};
    m_ClearedArea = cleared;
    m_Bands.Reset(int(m_Target->Desc().Height));
    m_BandsBeforeWholeDraw.end = 0;
  }
  m_Digest.AddValue(own);
  const uint64_t digest = m_Digest.Value();
  const size_t index = m_Steps.size();
  m_Steps.push_back(digest);
  // The kept frame's area is taken as Present's: another area only keeps the threads waiting.
  const std::vector<uint64_t>* keptSteps = nullptr;
  bool fewRowsDrawn = m_FewRowsDrawn;
  if (DrawsOnBackBuffer()) {
    if (ShowsKeptFrame(m_Kept.area) && m_ClearsFirst) keptSteps = &m_KeptSteps;
  } else if (const KeptDrawing* kept = KeptDrawingOfTarget(); kept && !m_ClearedArea.Empty()) {
    keptSteps = &kept->steps;
    fewRowsDrawn = fewRowsDrawn || kept->fewRowsDrawn;
  }
  const bool mayRepeat = keptSteps && index < keptSteps->size() && (*keptSteps)[index] == digest;
  const bool mayStartEarly = !mayRepeat && !fewRowsDrawn && FadeAllowsEarlyStart();
  if (reached.Empty()) return mayStartEarly;
  const TargetView& target = m_Target->Pixels().Target();
  if (DrawsOnBackBuffer() && reached.left <= 0 && reached.top <= 0 && reached.right >= target.width &&
      reached.bottom >= target.height)
    m_BandsBeforeWholeDraw = {m_Bands, m_Queue.Count() + 1};
  m_Bands.Add(reached.top, reached.bottom, own);
  const PixelRect& area = m_ClearedArea;
  if (reached.left < area.left || reached.top < area.top || reached.right > area.right || reached.bottom > area.bottom)
    m_ClearedArea = {};
  return mayStartEarly;
}

// --- running the queue ---

void FrameReuse::RunQueue() { Flush(std::nullopt); }

void FrameReuse::Flush(std::optional<Runs> rows) {
  if (m_Queue.Empty()) return;
  if (!DrawsOnBackBuffer() && !m_ClearedArea.Empty() && m_Mode == FrameShortcut::kOn) {
    FlushOverKeptDrawing();
    return;
  }
  SettleFade();
  if (rows) {
    m_Queue.Flush(std::move(*rows));
  } else {
    m_Queue.Flush();
  }
  m_Target->Pixels().Changed();
  ForgetRecorded();
}

void FrameReuse::ForgetRecorded() {
  m_Digest = {};
  m_Steps.clear();
}

// A transition's capture of a scene that stands still draws nothing, and one whose scene moves in
// some rows draws only those. Outside the cleared area neither drawing reached: the pixels there
// are still those the kept drawing found.
void FrameReuse::FlushOverKeptDrawing() {
  const int height = int(m_Target->Desc().Height);
  Runs rows{{0, height}};
  if (KeptDrawingOfTarget()) rows = m_Bands.DifferingRows(m_Target->Kept().bands);
  const int drawn = RowCount(rows);
  if (!m_Queue.Started() && drawn < height) {
    if (drawn == 0) {
      ++m_Counts.keptTargets;
      m_Queue.Discard();
      ForgetRecorded();
      return;
    }
    ++m_Counts.partialTargets;
    ResolveFadeFor(m_Target->Pixels(), &rows);
    m_Queue.Flush(std::move(rows));
  } else {
    SettleFade();
    m_Queue.Flush();
  }
  PixelBuffer& pixels = m_Target->Pixels();
  pixels.Changed();
  KeptDrawing& kept = m_Target->Kept();
  kept.version = pixels.Version();
  kept.steps.swap(m_Steps);
  std::swap(kept.bands, m_Bands);
  kept.fewRowsDrawn = 2 * drawn <= height;
  ForgetRecorded();
}

const KeptDrawing* FrameReuse::KeptDrawingOfTarget() const {
  const KeptDrawing& kept = m_Target->Kept();
  const bool holds =
      m_Mode == FrameShortcut::kOn && !DrawsOnBackBuffer() && kept.version == m_Target->Pixels().Version();
  return holds ? &kept : nullptr;
}

// --- presenting ---

FrameReuse::Frame FrameReuse::Present(const RECT& area) {
  const uint64_t digest = m_Digest.Value();
  const bool repeats = RepeatsKeptFrame(area);
  const bool drawsWholeFrame = !m_Queue.Empty() && m_ClearsFirst && DrawsOnBackBuffer();
  Frame frame;
  frame.verify = repeats && m_Mode == FrameShortcut::kVerify;
  frame.rows = {{0, int(m_BackBuffer->Desc().Height)}};
  if (repeats) ++m_Counts.repeated;
  if (repeats && !frame.verify) {
    m_Queue.Discard();
    ForgetRecorded();
  } else {
    if (!repeats) m_KeptSteps.swap(m_Steps);
    DrawFrame(drawsWholeFrame, area, frame.rows);
  }
  // The back buffer's bands are known only where the queue drew it whole from a clear.
  if (drawsWholeFrame) {
    std::swap(m_KeptBands, m_Bands);
  } else if (!ShowsKeptFrame(area)) {
    m_KeptBands.Reset(0);
  }
  frame.copies = !ShowsKeptFrame(area);
  m_Kept = {m_Mode != FrameShortcut::kOff, digest, m_BackBuffer->Pixels().Version(), area};
  return frame;
}

void FrameReuse::DrawFrame(bool drawsWholeFrame, const RECT& area, Runs& copied) {
  std::optional<WholeTargetBlend> last = drawsWholeFrame ? TakeDeferrableLastBlend() : std::nullopt;
  Runs changed = drawsWholeFrame ? RowsToDraw(area) : copied;
  const int rows = RowCount(changed), height = int(m_BackBuffer->Desc().Height);
  m_FewRowsDrawn = 2 * rows <= height;
  // Threads that started on the frame may have drawn any of its rows.
  const bool partial = rows < height && m_Mode == FrameShortcut::kOn && !m_Queue.Started();
  if (partial) {
    ++m_Counts.partial;
    // A blend over the whole frame, deferred now or by the last frame, changes every row shown.
    if (!last && !m_Fade.Pending()) copied = changed;
    Flush(std::move(changed));
  } else {
    Flush(std::nullopt);
  }
  if (last) {
    m_Fade.Defer(std::move(*last));
    ++m_Counts.deferredBlends;
  }
}

bool FrameReuse::ShowsKeptFrame(const RECT& area) const {
  return m_Kept.valid && SameArea(area, m_Kept.area) && m_BackBuffer->Pixels().Version() == m_Kept.backVersion;
}

bool FrameReuse::RepeatsKeptFrame(const RECT& area) const {
  return ShowsKeptFrame(area) && DrawsOnBackBuffer() && !m_Queue.Empty() && !m_Queue.Started() && m_ClearsFirst &&
         m_Digest.Value() == m_Kept.digest;
}

FrameReuse::Runs FrameReuse::RowsToDraw(const RECT& area) const {
  if (!ShowsKeptFrame(area)) return {{0, int(m_BackBuffer->Desc().Height)}};
  return m_Bands.DifferingRows(m_KeptBands);
}

// --- the deferred blend ---

std::optional<WholeTargetBlend> FrameReuse::TakeDeferrableLastBlend() {
  if (!m_DefersLastBlend) return std::nullopt;
  size_t end = 0;
  std::optional<WholeTargetBlend> last = m_Queue.TakeLastWholeBlend(&end);
  // What the back buffer will hold is the frame without it: rows whose draws before it are the
  // kept frame's need not be drawn again, whatever blend goes over them. (With it in the bands,
  // as where they were not taken before it, a fade at another alpha changes every row.)
  if (last && m_BandsBeforeWholeDraw.end == end) std::swap(m_Bands, m_BandsBeforeWholeDraw.bands);
  return last;
}

void FrameReuse::SettleFade() {
  if (!m_Fade.Pending()) return;
  if (!DrawsOnBackBuffer()) {
    ResolveFadeFor(m_Target->Pixels());
  } else if (!m_ClearsFirst) {
    ResolveFade();
  } else {
    m_Fade.Drop();
  }
}

bool FrameReuse::FadeAllowsEarlyStart() {
  if (!m_Fade.Pending()) return true;
  if (!DrawsOnBackBuffer()) return !m_Target->Pixels().GivesTexels(m_Fade.Blend().Texels());
  if (!m_ClearsFirst) ResolveFade();
  return true;
}

void FrameReuse::ResolveFadeFor(const PixelBuffer& pixels, const Runs* rows) {
  if (!m_Fade.Pending()) return;
  if (&pixels == &m_BackBuffer->Pixels()) {
    ResolveFade();
  } else if (pixels.GivesTexels(m_Fade.Blend().Texels())) {
    ResolveRows(m_Fade.TakeRows(rows));
  }
}

void FrameReuse::ResolveFade() { ResolveRows(m_Fade.TakeRows()); }

// Drawn as the queue would have drawn them, shared out among the raster threads; the back buffer's
// version stays: its pixels with the blend were the frame already.
void FrameReuse::ResolveRows(const Runs& rows) {
  const int count = RowCount(rows);
  if (count == 0) return;
  ++m_Counts.resolvedBlends;
  // The kept frame's bands are those of the back buffer without the blend.
  for (const auto& [top, bottom] : rows) m_KeptBands.Invalidate(top, bottom);
  constexpr int kRowsPerPart = 64;
  const WholeTargetBlend& blend = m_Fade.Blend();
  const int parts = std::max(1, std::min(m_Queue.Threads(), count / kRowsPerPart));
  // Part p takes rows [count * p / parts, count * (p + 1) / parts) of the runs put end to end.
  m_Queue.RunParts(parts, [&](int part) {
    const int first = count * part / parts, end = count * (part + 1) / parts;
    int passed = 0;
    for (const auto& [top, bottom] : rows) {
      const int from = top + std::max(0, first - passed), to = top + std::min(bottom - top, end - passed);
      if (from < to)
        ExecuteDraw(blend.State(), blend.Triangles(), {0, from, blend.State().target.width, to},
                    RasterPath::kFastWhereAble);
      passed += bottom - top;
    }
  });
}

}  // namespace vost::d3d8
