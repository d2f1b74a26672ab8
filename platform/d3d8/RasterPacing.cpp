#include "platform/d3d8/RasterPacing.h"

#include <algorithm>

namespace vost::d3d8 {

void RasterPacing::Pace(double interval, double now) {
  m_Budget = interval > 0 ? interval * kBudgetShare : 0;
  m_FrameStart = now;
}

double RasterPacing::SlowestRate() const {
  return std::max(m_FrameRate, *std::max_element(m_Rates.begin(), m_Rates.end()));
}

bool RasterPacing::NeedsThreads(size_t pixelWork, double now) const {
  if (!Paced()) return true;
  return now - m_FrameStart + double(pixelWork) * SlowestRate() > m_Budget;
}

void RasterPacing::DrewAlone(size_t pixelWork, double seconds) {
  if (pixelWork >= kRatedPixelWork) m_FrameRate = std::max(m_FrameRate, seconds / double(pixelWork));
}

void RasterPacing::Presented(double now) {
  m_FrameStart = now;
  if (m_FrameRate == 0) return;  // a frame that drew nothing alone keeps the rates as they were
  m_Rates[m_NextRate] = m_FrameRate;
  m_NextRate = (m_NextRate + 1) % kRememberedFrames;
  m_FrameRate = 0;
}

}  // namespace vost::d3d8
