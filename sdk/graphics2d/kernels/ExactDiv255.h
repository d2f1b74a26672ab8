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
// The complement's factor, (255 - w) * 257 + 1, is 65536 - w * 257: w * -257 in a lane, one
// multiply, and the weight's is 1 minus that.
template <class Ops>
struct ScaleFactors {
  typename Ops::Vector weight, complement;
};
template <class Ops>
ScaleFactors<Ops> ScaleFactorsOf(typename Ops::Vector w) {
  // Hidden from the compiler, which would otherwise make the one multiply three shifts and adds.
  typename Ops::Vector minus257 = Ops::Splat16(-257);
  asm("" : "+x"(minus257));
  const typename Ops::Vector complement = Ops::Mullo16(w, minus257);
  return {Ops::Sub16(Ops::Splat16(1), complement), complement};
}
template <class Ops>
typename Ops::Vector ScaledBy(typename Ops::Vector s, typename Ops::Vector factor) {
  return Ops::MulhiU16(s, factor);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
