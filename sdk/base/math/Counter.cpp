/*
 * Moves a position between 0 and the step count and keeps the value that belongs to it. Set stores
 * the range and the curve's settings and returns to position 0; every later move ends in _Update,
 * which asks the subclass's Calculate only between the ends. Before Set the step count is 0, which
 * holds position and value at 0.
 */
#include "sdk/base/math/Counter.h"

#include <cmath>
#include <cstdint>

namespace VostGameSDK4th::Base::Math {

void CCounterBase::_Update() {
  if (m_Position < 0) m_Position = 0;
  if (m_Position > m_Steps) m_Position = m_Steps;
  // The ends bypass Calculate, whose truncated floating-point result could miss the end value by
  // one.
  if (m_Position == 0) {
    m_Value = m_Start;
  } else if (m_Position == m_Steps) {
    m_Value = m_End;
  } else {
    m_Value = Calculate(m_Position);
  }
}

void CCounterBase::SetPosition(int position) {
  m_Position = position < 0 ? -position : position;
  _Update();
}

void CCounterBase::Increment() {
  if (IsEnd()) return;
  ++m_Position;
  _Update();
}

void CCounterBase::Decrement() {
  if (IsStart()) return;
  --m_Position;
  _Update();
}

int CCounterBase::_StoreRange(int start, int end, int steps) {
  m_Start = start;
  m_End = end;
  m_Steps = steps == 0 ? 1 : (steps < 0 ? -steps : steps);
  return m_Steps;
}

void CLinearCounter::Set(int start, int end, int steps) {
  _StoreRange(start, end, steps);
  SetPosition(0);
}

// In 64 bits: a span times a position may pass the int range even where the value does not.
int CLinearCounter::Calculate(int position) {
  // From 0 to 10 in 4 steps, position 3 gives 30 / 4 = 7, truncated.
  return static_cast<int>(m_Start + (int64_t(m_End) - m_Start) * position / m_Steps);
}

void CMirroredCounter::Set(int start, int end, int steps) {
  int k = _StoreRange(start, end, steps);
  m_Reversed = steps < 0;
  // k is not 0, so neither shape divides by 0. Quadratic from 0 to 100 in -10 steps: factor -1,
  // base 100, and position 1 gives m = 9 and the value 100 - 81 = 19.
  m_Factor = (m_Reversed ? double(start) - end : double(end) - start) / _Shape(k);
  m_BaseValue = m_Reversed ? end : start;
  SetPosition(0);
}

int CMirroredCounter::Calculate(int position) {
  int m = m_Reversed ? m_Steps - position : position;
  return static_cast<int>(_Curve(m) * m_Factor + m_BaseValue);
}

double CQuadraticCounter::_Shape(int steps) { return static_cast<double>(steps) * steps; }
double CQuadraticCounter::_Curve(int position) { return static_cast<double>(position) * position; }

// The added 1 avoids log 0 and makes the curve 0 at position 0.
double CLogCounter::_Shape(int steps) { return std::log(static_cast<double>(steps + 1)); }
double CLogCounter::_Curve(int position) { return std::log(static_cast<double>(position + 1)); }

void CSinCounter::Set(int start, int end, int steps) {
  _StoreRange(start, end, steps);
  m_Reversed = steps < 0;
  SetPosition(0);
}

int CSinCounter::Calculate(int position) {
  constexpr double kPi = 3.14159265358979323846;
  int m = m_Reversed ? m_Steps - position : position;
  // From 0 to 100, the middle position is 45 degrees: 70 with 2 steps, 29 with -2.
  double angle = (m * 90.0 / m_Steps) * kPi / 180.0;
  double span = m_Reversed ? double(m_Start) - m_End : double(m_End) - m_Start;
  return static_cast<int>(std::sin(angle) * span + (m_Reversed ? m_End : m_Start));
}

}  // namespace VostGameSDK4th::Base::Math
