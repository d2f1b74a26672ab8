// Exact division by 255 of the blend rows' products, for any vector operations `Ops` of 16-bit
// lanes (platform/simd's Sse2Ops, Avx2Ops).
#pragma once

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// floor(x / 255) in every unsigned 16-bit lane x <= 65025 (a product of two bytes), exactly: the high
// half of x * 0x8081 shifted by 7, which is x * 0x8081 / 2^23. A lookup in the alpha product table is
// Div255 of the product.
template <class Ops>
typename Ops::Vector Div255(typename Ops::Vector x) {
  return Ops::template Srli16<7>(Ops::MulhiU16(x, Ops::Splat16(0x8081)));
}

// floor(s * w / 255) for a byte s and a weight w <= 254 in one multiply: the high half of
// s * (w * 257 + 1). The factor of weight 255 (65536) does not fit in a lane and comes out 0.
// The complement's factor, (255 - w) * 257 + 1, is 65536 - w * 257: the negation of w * 257.
template <class Ops>
struct ScaleFactors {
  typename Ops::Vector weight, complement;
};
template <class Ops>
ScaleFactors<Ops> ScaleFactorsOfTimes257(typename Ops::Vector w257) {
  return {Ops::Add16(w257, Ops::Splat16(1)), Ops::Sub16(Ops::Zero(), w257)};
}
template <class Ops>
ScaleFactors<Ops> ScaleFactorsOf(typename Ops::Vector w) {
  return ScaleFactorsOfTimes257<Ops>(Ops::Or(w, Ops::template Slli16<8>(w)));
}
template <class Ops>
typename Ops::Vector ScaledBy(typename Ops::Vector s, typename Ops::Vector factor) {
  return Ops::MulhiU16(s, factor);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
