// Whether a frame presented at the display's rate needs the raster threads. Drawn back to back
// (unpaced), a frame is done sooner on more threads; paced, a frame done in time is shown no sooner,
// and a second thread costs CPU for nothing (its wake, the handing over, the caches it shares). So a
// paced frame shares a flush out only when the calling thread alone would not finish the frame
// comfortably before the next refresh: the time since the last present (the frame's own work so
// far) and the flush's pixel work at the slowest rate the calling thread drew at alone in the last
// frames would pass half the display's interval. Times are seconds of one clock the caller reads.
#pragma once

#include <array>
#include <cstddef>

namespace vost::d3d8 {

class RasterPacing {
 public:
  // Flushes of this much pixel work or more teach the rate; smaller ones are mostly their set-up.
  static constexpr size_t kRatedPixelWork = 64 * 1024;

  // Paced at `interval` between refreshes from `now` on; 0: unpaced, every flush may share.
  void Pace(double interval, double now);
  bool Paced() const { return m_Budget > 0; }
  // Whether a flush of `pixelWork` at `now` needs the raster threads.
  bool NeedsThreads(size_t pixelWork, double now) const;
  // A flush of `pixelWork` took `seconds` on the calling thread alone.
  void DrewAlone(size_t pixelWork, double seconds);
  // The frame was presented; the next one starts at `now`.
  void Presented(double now);

 private:
  static constexpr double kBudgetShare = 0.5;  // of the display's interval
  static constexpr size_t kRememberedFrames = 4;

  double SlowestRate() const;

  double m_Budget = 0;
  double m_FrameStart = 0;
  double m_FrameRate = 0;  // seconds a pixel of work, the slowest of this frame's rated flushes
  std::array<double, kRememberedFrames> m_Rates{};  // of the last frames that drew a rated flush alone
  size_t m_NextRate = 0;
};

}  // namespace vost::d3d8
