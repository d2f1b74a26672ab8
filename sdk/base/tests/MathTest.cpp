/*
 * Pins the numeric results of the counters, the random generator, the sine table and the matrix
 * helpers, mostly against literal values worked out beforehand. The counters are driven through
 * their common interface from start to end, while the generator is compared by its place in the
 * stream, so the number of draws before each check matters. Matrices are judged by where they send
 * a point or by their elements, which fixes the row-vector convention and the order of factors.
 */
#include "sdk/base/math/Counter.h"
#include "sdk/base/math/Matrix.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/math/SinTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace VostGameSDK4th::Base::Math;

namespace {

// The values a counter reads at positions 0..steps, stepping with Increment.
std::vector<int> Walk(ICounter& counter, int start, int end, int steps) {
  counter.Set(start, end, steps);
  std::vector<int> values{counter.GetValue()};
  // Ends only when the counter reports its end, so a walk yields one value more than the steps
  // taken; the first value is read before any Increment.
  while (!counter.IsEnd()) {
    counter.Increment();
    values.push_back(counter.GetValue());
  }
  return values;
}

TEST(Counter, CurvesReadTheirValuesAtEveryPosition) {
  CLinearCounter linear;
  CQuadraticCounter quadratic;
  CLogCounter logarithmic;
  CSinCounter sine;
  // The four counters are reused from case to case, so Set has to replace range, steps and
  // position completely. Zero steps behave as one. A negative count walks the same number of steps
  // with the curve turned round: quadratic at 1 of 4 gives 100 x 1/16 = 6, but with -4 it gives
  // 100 - 100 x 9/16 = 43. The offset from the start is truncated toward zero, so 10 down to 0 in
  // 3 steps reads 10 - 3 = 7 first.
  struct Case {
    ICounter* counter;
    int start, end, steps;
    std::vector<int> values;
  } cases[] = {
      {&linear, 0, 100, 0, {0, 100}},
      {&linear, 0, 10, 3, {0, 3, 6, 10}},
      {&linear, 10, 0, 3, {10, 7, 4, 0}},
      {&linear, 0, 100, -4, {0, 25, 50, 75, 100}},
      {&quadratic, 0, 100, 4, {0, 6, 25, 56, 100}},
      {&quadratic, 0, 100, -4, {0, 43, 75, 93, 100}},
      {&sine, 0, 100, 2, {0, 70, 100}},
      {&sine, 0, 100, -2, {0, 29, 100}},
      {&logarithmic, 0, 100, 3, {0, 50, 79, 100}},
      {&logarithmic, 0, 100, -3, {0, 20, 50, 100}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Walk(*c.counter, c.start, c.end, c.steps), c.values) << c.start << ".." << c.end << " in " << c.steps;
}

TEST(Counter, PositionsClampAndTheEndsAreExact) {
  CLinearCounter counter;
  counter.Set(0, 100, 0);
  // Zero steps count as one, so the first Increment reaches the end and the second has no effect.
  counter.Increment();
  counter.Increment();
  EXPECT_EQ(counter.GetPosition(), 1);
  EXPECT_EQ(counter.GetValue(), 100);
  counter.Set(5, 9, 4);
  // A negative position is not clamped to 0: with 4 steps, -2 lands on 2, and the value is 5 + 4 x
  // 2 / 4 = 7.
  counter.SetPosition(-2);
  EXPECT_EQ(counter.GetPosition(), 2);
  EXPECT_EQ(counter.GetValue(), 7);
  counter.SetPosition(99);
  EXPECT_TRUE(counter.IsEnd());
  EXPECT_EQ(counter.GetValue(), 9);
  counter.Decrement();
  counter.SetPosition(0);
  counter.Decrement();
  EXPECT_TRUE(counter.IsStart());
  CLinearCounter copy = counter;  // counters are plain values
  copy.Increment();
  EXPECT_EQ(counter.GetPosition(), 0);
  EXPECT_EQ(copy.GetPosition(), 1);
  EXPECT_EQ(copy.GetSteps(), 4);
}

TEST(Random, MatchesTheReferenceGeneratorForItsSeed) {
  // Outputs of the 1998 reference code (sgenrand / genrand) for seed 4357.
  CRandom random;
  random.Seed(4357);
  std::vector<DWORD> first;
  for (int i = 0; i < 5; ++i) first.push_back(random.GetRandom());
  EXPECT_EQ(first, (std::vector<DWORD>{0xAAE64AC3, 0x5E7C47DA, 0xB98E8121, 0xB010F327, 0x92DA86B4}));
  // Brings the total to 623 draws, so the next is the 624th, the last of one state block, and the
  // one after it needs a new block. Adding or removing a draw above would shift both checks.
  for (int i = 5; i < 623; ++i) random.GetRandom();
  EXPECT_EQ(random.GetRandom(), 0x23219742u);  // the last word of the first state
  EXPECT_EQ(random.GetRandom(), 0x3E44719Du);  // the first of the regenerated state
  CRandom a, b;
  a.Seed(1);
  b.Seed(1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.GetRandom(), b.GetRandom());
  EXPECT_EQ(a.GetRandom(), b.GetRandom());
  // Seeding again in mid-stream must discard the current position and restart at the first output
  // for that seed.
  a.Seed(1);
  EXPECT_EQ(a.GetRandom(), 0xD3F6B9E5u);
}

TEST(Random, RangeZeroDrawsNothingAndOneIsAlwaysZero) {
  CRandom a, b;
  a.Seed(77);
  b.Seed(77);
  EXPECT_EQ(a.GetRandomRange(0), 0u);
  // Both generators began with seed 77, so equal outputs prove that the zero range left the stream
  // where it was.
  EXPECT_EQ(a.GetRandom(), b.GetRandom());  // nothing was drawn
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a.GetRandomRange(1), 0u);
    EXPECT_LT(a.GetRandomRange(6), 6u);
  }
}

TEST(SinTable, SixteenSixteenQuarterPoints) {
  EXPECT_EQ(CSinTable::Sin(0), 0);
  EXPECT_EQ(CSinTable::Sin(128), 65536);
  EXPECT_EQ(CSinTable::Sin(384), -65536);
  EXPECT_EQ(CSinTable::Cos(0), 65536);
  // A full turn is 512 units, so 576 wraps round to 64, which is 45 degrees.
  EXPECT_EQ(CSinTable::Sin(512 + 64), CSinTable::Sin(64));
  EXPECT_EQ(CSinTable::Sin(64), 46340);  // sin 45 degrees x 65536, truncated
  // Truncation goes toward zero: -46340.95 becomes -46340, where rounding down would give -46341
  // and break the symmetry with the entry for 64.
  EXPECT_EQ(CSinTable::Sin(320), -46340);
}

// The table is compiled in; every entry is the C library's sine of its angle, scaled and truncated.
TEST(SinTable, EveryEntryIsTheTruncatedLibrarySine) {
  constexpr double kPi = 3.14159265358979323846;
  // The cast drops the fraction, so the tiny nonzero sine the library returns at i = 256 becomes
  // 0, while i = 128 gives exactly 65536.
  for (int i = 0; i < 512; ++i)
    ASSERT_EQ(CSinTable::GetTable()[i], static_cast<int>(std::sin(i * 2 * kPi / 512) * 65536)) << i;
}

TEST(Matrix, MultiplyAppliesTheLeftFactorFirst) {
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  const float scale[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
  float out[16];
  MatrixMultiply(out, translate, scale);
  // The translation in elements 12 to 14 is scaled as well: 5 x 2, 6 x 3, 7 x 4. With the factors
  // swapped it would stay 5, 6, 7.
  const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 18, 28, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
  float copy[16];
  CopyMatrix(copy, out);
  EXPECT_FLOAT_EQ(copy[12], 10.0f);
  MatrixZero(copy);
  for (float value : copy) EXPECT_EQ(value, 0.0f);
}

// The placements of flat pictures: a point (x, y) times the matrix lands where the picture shows it.
TEST(Matrix2D, PlacementsScaleAndMoveInTheScreensPlane) {
  // Treats the point as a row vector with z = 0 and w = 1, so the fourth row supplies the
  // movement.
  const auto place = [](const D3DMATRIX& m, float x, float y) {
    return std::pair<float, float>{x * m._11 + y * m._21 + m._41, x * m._12 + y * m._22 + m._42};
  };
  const D3DMATRIX about = ScalingAbout(2, 3, 10, 20);
  EXPECT_EQ(place(about, 10, 20), std::make_pair(10.0f, 20.0f)) << "the pivot stays";
  // One unit away from the pivot in each direction becomes 2 and 3 units: 10 + 2 = 12 and 20 + 3 =
  // 23.
  EXPECT_EQ(place(about, 11, 21), std::make_pair(12.0f, 23.0f));
  EXPECT_EQ(place(MatrixProduct(Scaling(2, 2), Translation(5, 6)), 1, 1), std::make_pair(7.0f, 8.0f))
      << "the left factor acts first";
  // Moving first means the offset is scaled too: (1 + 5) x 2 = 12 and (1 + 6) x 2 = 14.
  EXPECT_EQ(place(MatrixProduct(Translation(5, 6), Scaling(2, 2)), 1, 1), std::make_pair(12.0f, 14.0f));
  const D3DMATRIX identity = Identity();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(identity.m[r][c], r == c ? 1.0f : 0.0f) << r << c;
  const D3DMATRIX moved = Translation(3, 4);
  // A move in the plane must leave depth alone: nothing is added to z, and z keeps its scale of 1.
  EXPECT_EQ(moved._43, 0.0f);
  EXPECT_EQ(moved._33, 1.0f);
}

}  // namespace
