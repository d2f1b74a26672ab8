// Whether a frame presented at the display's rate needs the raster threads. Drawn back to back
// (unpaced), a frame is done sooner on more threads; paced, a frame done in time is shown no sooner,
// and a second thread costs CPU for nothing (its wake, the handing over, the caches it shares). So a
// paced frame shares a flush out only when the calling thread alone would not finish the frame
// comfortably before the next refresh: the time since the last present (the frame's own work so
// far) and the flush's pixel work at the drawing's usual rate would pass half the display's
// interval. The usual rate is the median of the last frames' (a frame's: its slowest flush's, in
// drawing time summed over the threads that drew it, so shared frames teach it too), or this
// frame's own when slower. Times are seconds of one clock the caller reads.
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
  // A flush of `pixelWork` took `seconds` of drawing, summed over the threads that drew it.
  void Drew(size_t pixelWork, double seconds);
  // The frame was presented; the next one starts at `now`.
  void Presented(double now);
  // Seconds of drawing a pixel of work, as the next flush is estimated at.
  double UsualRate() const { return m_FrameRate > m_MedianRate ? m_FrameRate : m_MedianRate; }

 private:
  static constexpr double kBudgetShare = 0.5;  // of the display's interval
  // Odd: one frame slowed by the machine (a thread preempted) is not the median.
  static constexpr size_t kRememberedFrames = 5;

  double m_Budget = 0;
  double m_FrameStart = 0;
  double m_FrameRate = 0;  // seconds a pixel of work, the slowest of this frame's rated flushes
  std::array<double, kRememberedFrames> m_Rates{};  // of the last frames that drew a rated flush
  size_t m_NextRate = 0, m_KnownRates = 0;
  double m_MedianRate = 0;  // of those, the slower middle one of an even count; asked once a draw
};

}  // namespace vost::d3d8
