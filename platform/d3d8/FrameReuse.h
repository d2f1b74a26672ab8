// What the device draws again of a frame, and what it keeps of the last one. A frame that draws
// what the kept frame did is not drawn again; one that differs from it in some bands of rows draws
// only those, where the back buffer still holds the kept frame. A drawing into a texture's render
// target that begins by clearing the area it draws in does likewise against that target's last
// drawing. A frame's last draw, when it blends a picture over the whole back buffer (a fade), is
// deferred to the copy to the front (DeferredBlend), and the bands of the draws before it stand
// for the frame. The device records every command through this object and asks it to run the
// queue and to present: it answers which rows to draw and which to copy to the front.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/d3d8/CommandQueue.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DeferredBlend.h"
#include "platform/d3d8/DeviceProfile.h"
#include "platform/d3d8/FrameDigest.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/TestHooks.h"

namespace vost::d3d8 {

class FrameReuse {
 public:
  using Runs = DeferredBlend::Runs;

  FrameReuse(const DeviceProfile& profile, CommandQueue& queue);

  // The back buffer frames are presented from (a new one: nothing kept), and the render target the
  // queue's commands draw on.
  void SetBackBuffer(Surface* backBuffer);
  void SetTarget(Surface* target);
  // The next frame is drawn whole (the device was lost).
  void ForgetKeptFrame() { m_Kept = {}; }

  // A command about to be recorded: `own` its digest alone, `reached` the rows and columns it may
  // touch, `cleared` (first of the queue only) the whole viewport a clear of no rectangles fills.
  // Returns whether the raster threads may start on the queue before its flush: not while the
  // frame may still be the kept one again, nor after a frame that drew few rows anew.
  bool Record(uint64_t own, const PixelRect& reached, const PixelRect& cleared = {});

  // Runs the recorded commands on the render target: into a texture's render target whose last
  // drawing it still holds, only the bands of rows drawn otherwise than then (none: the target
  // keeps its pixels and their version).
  void RunQueue();

  // What Present copies of the back buffer to the front.
  struct Frame {
    bool verify = false;  // drawn although it repeats the kept frame, to compare the front buffer with it
    bool copies = false;  // the back buffer changed since the front buffer was last copied from it
    Runs rows;            // the back buffer's rows to copy, where `copies`
  };
  // At Present of `area`: draws the recorded frame where it differs from the kept one and keeps it.
  Frame Present(const RECT& area);
  // The front buffer, verifying, differed from the kept frame's (FrameShortcut::kVerify).
  void Differed() { ++m_Counts.differing; }

  // The blend deferred to the copy to the front, over the rows still without it.
  const DeferredBlend& Fade() const { return m_Fade; }
  // Before rows `rows` of `pixels` (all when null) change, or the back buffer is read other than
  // by the recorded draws: the deferred blend drawn into the back buffer's rows that read them, or
  // into all when they are the back buffer's.
  void ResolveFadeFor(const PixelBuffer& pixels, const Runs* rows = nullptr);
  void ResolveFade();

  const FrameShortcutCount& Counts() const { return m_Counts; }

 private:
  struct KeptFrame {
    bool valid = false;
    uint64_t digest = 0;       // of the draws it was drawn with
    uint64_t backVersion = 0;  // of the back buffer it was shown from
    RECT area{};
  };
  // The recorded bands before the last draw over the whole back buffer, and the count of commands
  // with that draw.
  struct BandsBefore {
    RowBandDigests bands;
    size_t end = 0;
  };

  bool DrawsOnBackBuffer() const { return m_Target == m_BackBuffer; }
  // Runs the queue, only the runs of rows `rows` where given; the recorded commands are forgotten.
  void Flush(std::optional<Runs> rows);
  void FlushOverKeptDrawing();
  void ForgetRecorded();
  // The target's last drawing when the target still holds what it left and may stand for it.
  const KeptDrawing* KeptDrawingOfTarget() const;
  // Whether the back buffer is still the one the kept frame was shown from.
  bool ShowsKeptFrame(const RECT& area) const;
  // Whether the recorded draws and the back buffer are those of the kept frame over `area`, so
  // that drawing them again would give the kept frame.
  bool RepeatsKeptFrame(const RECT& area) const;
  // Draws the recorded frame; where it draws the back buffer whole from a clear, its deferrable
  // last blend is deferred and only the rows that differ from the kept frame's are drawn, and
  // `copied` (all rows) becomes those where neither blend changes every row.
  void DrawFrame(bool drawsWholeFrame, const RECT& area, Runs& copied);
  // The runs of rows the recorded commands, a whole frame from a clear into the back buffer, must
  // draw: where the back buffer and the front buffer's `area` still hold the kept frame, only the
  // bands of rows that draw otherwise than the kept frame did (none when none does); else all.
  Runs RowsToDraw(const RECT& area) const;
  // The last draw, taken out of the recorded ones, where it is a blend over the whole back buffer
  // that can wait for the copy to the front; the recorded bands then are those of the draws before it.
  std::optional<WholeTargetBlend> TakeDeferrableLastBlend();
  // Before the recorded draws run on the render target, in all the rows they reach: the deferred
  // blend drawn into the back buffer first where they draw on the texture it reads or on a back
  // buffer they do not draw whole from a clear; dropped where they do (a frame drawn only where
  // it differs from the kept one included: the blend was not part of the rows it keeps).
  void SettleFade();
  // Whether the raster threads may start before the flush as far as the deferred blend goes: not
  // on the texture it reads (the flush knows which of its rows change); on the back buffer once
  // it is drawn there where they do not draw it whole from a clear.
  bool FadeAllowsEarlyStart();
  void ResolveRows(const Runs& rows);

  const FrameShortcut m_Mode;
  const bool m_DefersLastBlend;
  CommandQueue& m_Queue;
  Surface* m_BackBuffer = nullptr;
  Surface* m_Target = nullptr;
  // What the recorded draws draw, and whether the first of them clears the whole target (then
  // what the target held before does not matter).
  FrameDigest m_Digest;
  bool m_ClearsFirst = false;
  // The area the first recorded command clears when no later one reaches beyond it; else empty.
  PixelRect m_ClearedArea;
  // The digest after each recorded command, and the kept frame's likewise.
  std::vector<uint64_t> m_Steps, m_KeptSteps;
  KeptFrame m_Kept;
  // What reaches each band of rows of the recorded commands' target, and of the kept frame's back
  // buffer (none when unknown).
  RowBandDigests m_Bands, m_KeptBands;
  BandsBefore m_BandsBeforeWholeDraw;
  // Whether the last frame drew few rows anew (then the raster threads wait for the whole of the
  // next, which likely does too).
  bool m_FewRowsDrawn = false;
  DeferredBlend m_Fade;
  FrameShortcutCount m_Counts;
};

}  // namespace vost::d3d8
