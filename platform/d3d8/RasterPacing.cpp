/*
 * Drew notes a frame's slowest rated flush, Presented folds it into a median over recent frames,
 * and NeedsThreads estimates the next flush from both.
 */
#include "platform/d3d8/RasterPacing.h"

#include <algorithm>

namespace vost::d3d8 {

void RasterPacing::Pace(double interval, double now) {
  m_Budget = interval > 0 ? interval * kBudgetShare : 0;
  m_FrameStart = now;
}

bool RasterPacing::NeedsThreads(size_t pixelWork, double now) const {
  if (!Paced()) return true;
  // An interval of 0.016 gives a budget of 0.008, so 0.005 elapsed plus an estimated 0.004 needs
  // the threads.
  return now - m_FrameStart + double(pixelWork) * UsualRate() > m_Budget;
}

void RasterPacing::Drew(size_t pixelWork, double seconds) {
  if (pixelWork >= kRatedPixelWork) m_FrameRate = std::max(m_FrameRate, seconds / double(pixelWork));
}

void RasterPacing::Presented(double now) {
  m_FrameStart = now;
  if (m_FrameRate == 0) return;  // a frame that drew nothing rated keeps the rates as they were
  m_Rates[m_NextRate] = m_FrameRate;
  m_NextRate = (m_NextRate + 1) % kRememberedFrames;
  m_KnownRates = std::min(m_KnownRates + 1, kRememberedFrames);
  m_FrameRate = 0;
  // Partial sorting reorders, so it gets a copy: m_Rates must keep ring order for m_NextRate to
  // overwrite the oldest.
  std::array<double, kRememberedFrames> rates = m_Rates;
  const auto median = rates.begin() + ptrdiff_t(m_KnownRates / 2);
  std::nth_element(rates.begin(), median, rates.begin() + ptrdiff_t(m_KnownRates));
  m_MedianRate = *median;
}

}  // namespace vost::d3d8
