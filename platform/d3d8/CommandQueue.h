// Draws and clears recorded for one render target, run in horizontal bands: order (and blending)
// is kept within every band; a band passes over the commands whose rows all lie outside it.
// Rows of a command that later opaque commands cover whole (a clear under a full-screen picture,
// layers under an opaque one) are not drawn, nor its columns at either side that they cover in
// every row it draws (a background picture under an opaque panel), nor, for a few holes, the
// rectangles they cover inside it (a panel under opaque slots): nothing of them could be seen. Nor are draws that
// leave the target as it was (a layer before its fade-in), where earlier opaque commands made its
// pixels opaque already. A frame of many draws (particles) instead starts its raster threads on
// the commands recorded so far while more are recorded, once the device has said that nothing
// recorded will be dropped; the flush finishes the bands with the calling thread's help. Only a
// queue whose bands have not started leaves covered rows out: a started band may have drawn them.
// Told that the target holds already what the commands draw outside some runs of rows (a frame
// that changed there only), a flush draws only those runs. Between flushes the same threads can
// also run parts of work handed to them (RunParts). A queue whose frames are presented at the
// display's rate shares a flush out only when the frame needs it (RasterPacing).
#pragma once

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3d8/CoveredRuns.h"
#include "platform/d3d8/DrawCover.h"
#include "platform/d3d8/FastPaths.h"
#include "platform/d3d8/RasterPacing.h"
#include "platform/d3d8/Rasterizer.h"

namespace vost::d3d8 {

class CommandQueue {
 public:
  explicit CommandQueue(unsigned threads);
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // Resources the draw reads stay alive and unchanged until the flush: their release and their
  // locks flush first. The vertices are copied. `cover` is DrawCover::Of the draw; one that
  // changes nothing is not recorded. `mayStartEarly`: the raster threads may start on what is
  // recorded before the flush (the caller will not discard it), from now until the flush.
  void AddDraw(const DrawState& state, std::span<const ScreenVertex> triangles, const DrawCover& cover,
               bool mayStartEarly);
  void AddClear(const TargetView& target, const PixelRect& rect, uint32_t color, bool mayStartEarly);
  // Takes out the last recorded draw that changes more than the target's alpha bits, when it is a
  // WholeTargetBlend, only draws that leave the target as it was, made opaque, follow it (they go
  // with it) and the bands have not taken it; `end` becomes the count of commands up to and with
  // it. While the bands run, a draw over the whole target is handed to them only once another
  // command than those follows it (or at the flush), so that a frame's last blend over the whole
  // target can still be taken out.
  std::optional<WholeTargetBlend> TakeLastWholeBlend(size_t* end);
  // The commands recorded.
  size_t Count() const { return m_Count; }
  // The frames drawn are presented `interval` seconds apart (0: drawn back to back, the default):
  // the raster threads draw only flushes that the calling thread alone would not finish in time.
  void PaceFrames(double interval);
  // A paced frame was presented: the next one starts now.
  void FramePresented();
  // Runs and forgets everything recorded.
  void Flush();
  // The same where the target holds already what the recorded commands draw outside the runs of
  // rows `rows` ([top, bottom), top to bottom, apart): draws only those. Before the bands started.
  void Flush(std::vector<std::pair<int, int>> rows);
  // Forgets everything recorded without running it; once the bands have started, part of it is
  // drawn already, and it is run to its end instead.
  void Discard();
  bool Empty() const { return m_Count == 0; }
  // Whether the raster threads are drawing what is recorded.
  bool Started() const { return m_Started; }
  // Flushes whose bands started while draws were still being recorded.
  int EarlyStarts() const { return m_EarlyStarts; }
  // Times recorded commands were handed to the raster threads before their flush, and of those
  // the times waiting threads were woken for them.
  int Handoffs() const { return m_Handoffs; }
  int Wakes() const { return m_Wakes; }
  // Flushes drawn on the raster threads, started early or not.
  int SharedFlushes() const { return m_SharedFlushes; }
  const RasterPacing& Pacing() const { return m_Pacing; }
  // The pixels of the commands' reach the last flush left out as covered (for tests).
  size_t PixelsLeftOut() const { return m_PixelsLeftOut; }
  // The raster threads, the calling thread counted.
  int Threads() const { return int(m_Workers.size()) + 1; }
  // Runs work(part) once for every part in 0 .. parts - 1 on the raster threads and the calling
  // thread (parts first, bands started early after them), and returns when all are done. The work
  // must not record into the queue.
  void RunParts(int parts, const std::function<void(int)>& work);

 private:
  // What a command is beside its draw state, which a draw writes whole and a clear never reads: a
  // command made anew starts from these alone (the state is a kilobyte, most of a small draw's).
  struct CommandPlace {
    const ScreenVertex* vertices = nullptr;  // in m_Vertices
    size_t vertexCount = 0;
    DrawnArea drawn;                         // pieces in m_Pieces
    PixelRect cover;                         // the pixels it sets whatever they held
    bool keepsTarget = false;                // it only makes the target's pixels opaque
    TargetView clearTarget;
    PixelRect clearRect;
    uint32_t clearColor = 0;
    bool isClear = false;
  };
  struct Command : CommandPlace {
    DrawState draw;
  };

  // Commands in blocks that stay where they are while more are recorded (block k holds
  // kFirstBlock << k of them), so that bands read the published ones as the recording thread
  // appends. The blocks are kept from flush to flush.
  class CommandStore {
   public:
    Command& At(size_t index) const;
    // A fresh command at `index` (its draw state as an earlier command left it), its block made
    // when missing.
    Command& Make(size_t index);

   private:
    static constexpr size_t kFirstBlock = 64;
    static constexpr int kBlocks = 40;
    std::unique_ptr<Command[]> m_Blocks[kBlocks];
  };

  // Every draw's vertices, in blocks that never move; kept from flush to flush.
  class VertexStore {
   public:
    const ScreenVertex* Append(std::span<const ScreenVertex> vertices);
    void Clear() { m_Block = 0, m_Used = 0; }

   private:
    struct Block {
      std::unique_ptr<ScreenVertex[]> vertices;
      size_t capacity = 0;
    };
    std::vector<Block> m_Blocks;
    size_t m_Block = 0, m_Used = 0;
  };

  struct Band {
    PixelRect rect;
    size_t done = 0;  // commands run on it
    bool busy = false;
  };

  Command& Add(const TargetView& target, const PixelRect& reached, const PixelRect& cover);
  // The pieces a command is drawn in, or its box.
  std::span<const PixelRect> DrawnRects(const CommandPlace& c) const;
  // The pixels a command draws.
  size_t DrawnPixels(const CommandPlace& c) const;
  void Added();
  // The runs of rows the flush draws, inside the target.
  std::vector<std::pair<int, int>> DrawnRuns() const;
  void KeepToDrawnRows(const std::vector<std::pair<int, int>>& runs);
  void LeaveOutUnseen();
  bool NeedsThreads(size_t pixelWork) const;
  // Draws the runs of rows on the calling thread alone.
  void RunAlone(const std::vector<std::pair<int, int>>& runs);
  // Starts the raster threads on about `bands` bands of the runs of rows given.
  void Start(int bands, const std::vector<std::pair<int, int>>& runs);
  void Publish();
  // A band with published commands it has not run that no thread is running, or -1; under m_Mutex.
  int PickBand();
  bool AllBandsDone() const;
  // Runs the next part of the handed work, if one is left; called and returns with `lock` held.
  bool RunNextPart(std::unique_lock<std::mutex>& lock);
  // Runs the picked band's published commands; called and returns with `lock` held.
  void RunPicked(int band, std::unique_lock<std::mutex>& lock);
  void RunCommands(const PixelRect& band, size_t from, size_t to) const;
  // Draws the command inside the rectangle.
  static void RunCommand(const Command& c, const PixelRect& rect);
  // The count of commands up to and with the last that changes more than the target's alpha
  // bits, when the bands have not taken it and it is not a clear; else 0.
  size_t LastDrawEnd() const;
  void WorkerLoop();
  void Reset();

  CommandStore m_Commands;
  VertexStore m_Vertices;
  size_t m_Count = 0;
  int m_TargetHeight = 0, m_TargetWidth = 0;
  size_t m_PixelWork = 0;
  bool m_Covers = false;  // a command has a cover
  size_t m_PixelsLeftOut = 0;
  CoveredRuns m_Covered;
  std::vector<PixelRect> m_Pieces;  // the commands' pieces, made before the bands start
  // The rows a flush draws.
  std::vector<std::pair<int, int>> m_DrawnRows;
  bool m_AllRowsDrawn = true;
  // Recording thread only.
  bool m_EarlyStartAllowed = false, m_Started = false;
  bool m_HoldsWholeDraw = false;  // the command at m_HeldDraw is held back from the bands (TakeLastWholeBlend)
  size_t m_HeldDraw = 0;
  size_t m_Unpublished = 0, m_UnpublishedWork = 0;
  size_t m_UnwokenCommands = 0, m_UnwokenWork = 0;  // handed on since the waiting threads were last woken
  int m_EarlyStarts = 0, m_Handoffs = 0, m_Wakes = 0, m_SharedFlushes = 0;
  RasterPacing m_Pacing;

  std::mutex m_Mutex;
  std::condition_variable m_Work, m_Finished;
  // Under m_Mutex.
  std::vector<Band> m_Bands;  // sized only while no band runs
  size_t m_Published = 0;
  int m_NextPick = 0;
  bool m_Active = false, m_Closed = false, m_Stopping = false;
  int m_Waiting = 0;  // raster threads waiting for work
  bool m_TimeBands = false;  // paced: the bands' drawing is timed
  double m_DrawSeconds = 0;  // the bands' drawing since the last flush, summed over the threads
  const std::function<void(int)>* m_Parts = nullptr;  // the work handed to RunParts
  int m_PartCount = 0, m_NextPart = 0, m_PartsDone = 0;
  std::vector<std::thread> m_Workers;
};

}  // namespace vost::d3d8
