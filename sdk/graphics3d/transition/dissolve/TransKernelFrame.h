#pragma once

// What the five software transition kernel families share: their argument list and result, the
// clamping of the level, the clipping, the pixel-operation context, the pixel mode chosen once per
// call, and the member tables in member order (destination index x 10 + source index).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/win32/WinTypes.h"
#include "sdk/base/math/Random.h"
#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/kernels/BlendPixel.h"
#include "sdk/graphics2d/kernels/FormatNames.h"
#include "sdk/graphics2d/kernels/PixelOpContext.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

namespace Format = Graphics2D::Format;
using Graphics2D::PixelOpContext;
using Graphics2D::PixelOpMode;

// The 25 arguments of every kernel, in their order (the rectangles count four each).
#define VOST_TRANS_KERNEL_PARAMS                                                                                   \
  BYTE *dstBits, const BYTE *srcBits, BYTE *dstAlphaBits, const BYTE *srcAlphaBits, BYTE isColorKey,               \
      DWORD colorKey, int32_t dstPitch, int32_t srcPitch, int32_t dstAlphaPitch, int32_t srcAlphaPitch,            \
      int32_t level, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight, LONG x, LONG y, RECT srcRect, \
      RECT clipRect
#define VOST_TRANS_KERNEL_ARGS                                                                                 \
  {dstBits,  srcBits,  dstAlphaBits, srcAlphaBits, isColorKey, colorKey, dstPitch, srcPitch, dstAlphaPitch,    \
   srcAlphaPitch, level, dstWidth, dstHeight, srcWidth, srcHeight, x, y, srcRect, clipRect}

using TransKernel = bool (*)(VOST_TRANS_KERNEL_PARAMS);

struct TransKernelArgs {
  BYTE* dstBits;
  const BYTE* srcBits;
  BYTE* dstAlphaBits;
  const BYTE* srcAlphaBits;
  BYTE isColorKey;
  DWORD colorKey;  // bytes from the lowest: blue, green, red, alpha
  int32_t dstPitch, srcPitch, dstAlphaPitch, srcAlphaPitch;
  int32_t level;
  LONG dstWidth, dstHeight, srcWidth, srcHeight;
  LONG x, y;
  RECT srcRect;
  RECT clipRect;
};

// Every pair of the ten kernel formats in member order, as X(destination, source).
#define VOST_TRANS_EACH_PAIR(X) VOST_EACH_FORMAT_PAIR(X)

constexpr int kTransKernelMemberCount = Graphics2D::kColorFormatCount * Graphics2D::kColorFormatCount;

// Below 0 acts as 0, above 1023 as 1024.
constexpr int32_t ClampTransLevel(int32_t level) { return level < 0 ? 0 : level > 1023 ? 1024 : level; }

// What is left to draw after clipping: the context with the planes and mode, the clamped level, the
// visible source rectangle and the destination point it lands on.
struct TransFrame {
  const TransKernelArgs* args;
  PixelOpContext context;
  int32_t level;
  RECT src;
  POINT dst;
  int Width() const { return src.right - src.left; }
  int Height() const { return src.bottom - src.top; }
};

// A call of a callable its caller keeps, neither owned nor copied: a function taking one is compiled
// once, not once for every walk that hands it a lambda of its own (hundreds a kernel file).
template <class Signature>
class TransCallback;
template <class R, class... Args>
class TransCallback<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, TransCallback>)
  TransCallback(F&& f)
      : m_Object(&f), m_Call([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(args...);
        }) {}
  R operator()(Args... args) const { return m_Call(m_Object, args...); }

 private:
  void* m_Object;
  R (*m_Call)(void*, Args...);
};

// The frame of every kernel: false for a null plane, true at once when nothing is visible, otherwise
// the context is set up, draw(frame) runs and the result is true.
inline bool RunTransFrame(const TransKernelArgs& a, TransCallback<void(TransFrame&)> draw) {
  if (!a.dstBits || !a.srcBits) return false;
  TransFrame frame{&a, {}, ClampTransLevel(a.level), a.srcRect, {a.x, a.y}};
  if (!Graphics2D::ClipBltRect(&frame.src, &frame.dst, a.clipRect, a.dstWidth, a.dstHeight, a.srcWidth,
                               a.srcHeight)) {
    return true;
  }
  Graphics2D::SetupPixelOpContext(&frame.context, a.dstBits, a.srcBits, a.dstAlphaBits, a.srcAlphaBits,
                                  a.isColorKey != 0, a.colorKey, a.dstPitch, a.srcPitch, a.dstAlphaPitch,
                                  a.srcAlphaPitch);
  draw(frame);
  return true;
}

// Calls fn.template operator()<M>() for the context's mode. The modes of the pictures a game draws,
// opaque (Plain) and with an alpha plane (SrcAlpha), each have a walk compiled for them; the rarer
// ones (a colour key, a destination alpha plane) share one walk that takes the mode pixel by pixel
// (kModeOfContext), which keeps the kernels' compile time down. A mode outside 0..4 calls nothing.
template <class Fn>
inline void WithPixelOpMode(int32_t mode, Fn&& fn) {
  switch (static_cast<PixelOpMode>(mode)) {
    case PixelOpMode::Plain: return fn.template operator()<PixelOpMode::Plain>();
    case PixelOpMode::SrcAlpha: return fn.template operator()<PixelOpMode::SrcAlpha>();
    case PixelOpMode::ColorKey:
    case PixelOpMode::DstAlpha:
    case PixelOpMode::SrcDstAlpha: return fn.template operator()<Graphics2D::kModeOfContext>();
  }
}

inline void MoveDownRows(PixelOpContext* context, int rows) {
  context->DstCur += ptrdiff_t(rows) * context->DstPitch;
  context->SrcCur += ptrdiff_t(rows) * context->SrcPitch;
  context->DstAlphaCur += ptrdiff_t(rows) * context->DstAlphaPitch;
  context->SrcAlphaCur += ptrdiff_t(rows) * context->SrcAlphaPitch;
}

// Threads a kernel call may share its rows out to: those of the drawing device, lent for the calls a
// TransThreadsScope covers on the calling thread. Kernels without them draw every row themselves.
class TransThreads {
 public:
  virtual int Count() const = 0;
  // Runs work(part) once for every part below `parts` and returns when all are done.
  virtual void Run(int parts, const std::function<void(int)>& work) = 0;

 protected:
  ~TransThreads() = default;
};

class TransThreadsScope {
 public:
  explicit TransThreadsScope(TransThreads* threads) : m_Outer(Current()) { Current() = threads; }
  ~TransThreadsScope() { Current() = m_Outer; }
  TransThreadsScope(const TransThreadsScope&) = delete;
  TransThreadsScope& operator=(const TransThreadsScope&) = delete;
  static TransThreads*& Current() {
    thread_local TransThreads* threads = nullptr;
    return threads;
  }

 private:
  TransThreads* m_Outer;
};

// The parts `rows` rows of `width` pixels are shared out in: one a lent thread while each part has
// enough pixels to pay for waking its thread; one without lent threads.
inline int TransRowParts(int rows, int width) {
  constexpr int64_t kPixelsPerPart = 64 * 1024;
  const TransThreads* const threads = TransThreadsScope::Current();
  if (!threads || rows <= 0) return 1;
  const int64_t pixels = int64_t(rows) * std::max(width, 1);
  return std::max(1, int(std::min<int64_t>({threads->Count(), pixels / kPixelsPerPart, rows})));
}

// Rows [first, end) of `width` pixels as drawRows(from, to) over the parts TransRowParts gives, on
// the lent threads when there are several parts.
inline void ForEachRowPart(int first, int end, int width, TransCallback<void(int, int)> drawRows) {
  const int parts = TransRowParts(end - first, width);
  const int64_t rows = end - first;
  // One way into drawRows, so that its body is compiled once.
  const std::function<void(int)> part = [&](int k) {
    drawRows(int(first + rows * k / parts), int(first + rows * (k + 1) / parts));
  };
  if (parts < 2) return part(0);
  TransThreadsScope::Current()->Run(parts, part);
}

// The draws a walk takes. The walk reads them inline from a block its source refills when the walk
// has used it up, so that one compiled walk serves the kernels (their member's generator) and the
// tests (scripted draws) without a call per draw.
class TransDraws {
 public:
  // Called once a kernel call has something visible, before it takes its first draw.
  virtual void Start() {}
  DWORD operator()() {
    if (m_Next == m_End) Refill();
    return *m_Next++;
  }

 protected:
  ~TransDraws() = default;
  // Points m_Next .. m_End at one draw or more.
  virtual void Refill() = 0;

  const DWORD* m_Next = nullptr;
  const DWORD* m_End = nullptr;
};

// The draws of one kernel member: its generator, made and seeded from the clock when the member's
// first visible call starts, and kept until the process ends. The draws taken from it but not used
// yet wait for the member's next call, so the member's sequence is the generator's own.
class GeneratorDraws final : public TransDraws {
 public:
  void Start() override {
    if (!m_Generator) m_Generator.emplace();
  }

 private:
  static constexpr int kBlock = 64;
  void Refill() override {
    for (DWORD& draw : m_Block) draw = m_Generator->GetRandom();
    m_Next = m_Block;
    m_End = m_Block + kBlock;
  }

  std::optional<Math::CRandom> m_Generator;
  DWORD m_Block[kBlock];
};

// Draws taken from another source, kept in order in `into` as they are taken.
class RecordingDraws final : public TransDraws {
 public:
  RecordingDraws(TransDraws& source, std::vector<DWORD>& into) : m_Source(source), m_Into(into) {}

 private:
  void Refill() override {
    m_Into.push_back(m_Source());
    m_Next = &m_Into.back();
    m_End = m_Next + 1;
  }

  TransDraws& m_Source;
  std::vector<DWORD>& m_Into;
};

// Recorded draws handed out again; past their end, zeros (a walk replays exactly what it took).
class RecordedDraws final : public TransDraws {
 public:
  RecordedDraws(const DWORD* first, size_t count) {
    m_Next = first;
    m_End = first + count;
  }

 private:
  void Refill() override {
    m_Next = &kPastTheEnd;
    m_End = m_Next + 1;
  }

  static constexpr DWORD kPastTheEnd = 0;
};

// A drawing family's walk of one member with the given draws: the member's kernel passes its own.
using TransWalk = bool (*)(const TransKernelArgs&, TransDraws&);

// The draws of every member of a family (Tag names it), in member order: one table, where a static
// of each member's own would be compiled once a member.
template <class Tag>
GeneratorDraws* FamilyDraws() {
  static GeneratorDraws draws[kTransKernelMemberCount];
  return draws;
}

// The draws of the member (Tag names the family, D and S the pair).
template <class Tag, class D, class S>
TransDraws& MemberDraws() {
  constexpr int kMember =
      Graphics2D::ColorFormatIndex(D::kCode) * Graphics2D::kColorFormatCount + Graphics2D::ColorFormatIndex(S::kCode);
  return FamilyDraws<Tag>()[kMember];
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
