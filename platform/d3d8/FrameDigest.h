// A running 64-bit digest of what a frame draws: commands, states, vertices and the versions of
// the pixels read. Not cryptographic; two different frames share a digest by a chance of 2^-64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace vost::d3d8 {

class FrameDigest {
 public:
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Long blocks (a draw's vertices) run four words at a time in lanes of their own, folded in at
    // the end: one lane's serial steps made most of a small draw's recording.
    if (bytes >= 64) {
      uint64_t lanes[4] = {m_Value, m_Value ^ 1, m_Value ^ 2, m_Value ^ 3};
      for (; bytes >= 32; p += 32, bytes -= 32)
        for (int k = 0; k < 4; ++k) {
          uint64_t word;
          std::memcpy(&word, p + 8 * k, 8);
          lanes[k] = Mixed(lanes[k], word);
        }
      for (uint64_t lane : lanes) Mix(lane);
    }
    for (; bytes >= 8; p += 8, bytes -= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      Mix(word);
    }
    if (bytes) {
      uint64_t tail = 0;
      std::memcpy(&tail, p, bytes);
      Mix(tail ^ (uint64_t(bytes) << 56));
    }
  }
  template <class T>
  void AddValue(const T& value) {
    Add(&value, sizeof value);
  }
  uint64_t Value() const { return m_Value; }

 private:
  static uint64_t Mixed(uint64_t value, uint64_t word) {
    value = (value ^ word) * 0x9E3779B97F4A7C15ull;
    return value ^ (value >> 29);
  }
  void Mix(uint64_t word) { m_Value = Mixed(m_Value, word); }
  uint64_t m_Value = 0x243F6A8885A308D3ull;
};

// The digest of a block of bytes that mostly repeats from one call to the next (a device's states
// from draw to draw): made again only when the bytes differ from those it was last made of, which
// a comparison tells far sooner than the digest's serial steps.
class RepeatedBlockDigest {
 public:
  uint64_t Of(const void* data, size_t bytes) {
    if (m_Made && bytes == m_Last.size() && std::memcmp(m_Last.data(), data, bytes) == 0) return m_Digest;
    const auto* p = static_cast<const unsigned char*>(data);
    m_Last.assign(p, p + bytes);
    FrameDigest digest;
    digest.Add(data, bytes);
    m_Digest = digest.Value();
    m_Made = true;
    return m_Digest;
  }

 private:
  std::vector<unsigned char> m_Last;
  uint64_t m_Digest = 0;
  bool m_Made = false;
};

// Per band of rows of a target, the digest of the commands that reach it, in order: rows whose
// band digests two frames share were drawn by the same commands (from a clear of the whole
// target, nothing else), so the one frame's pixels there are the other's.
class RowBandDigests {
 public:
  static constexpr int kBandRows = 8;
  // For a target of `rows` rows; none: comparable with nothing.
  void Reset(int rows) {
    m_Rows = rows;
    m_Bands.assign(size_t((rows + kBandRows - 1) / kBandRows), FrameDigest{});
  }
  // A command of digest `value` that may touch rows [top, bottom).
  void Add(int top, int bottom, uint64_t value) {
    top = std::max(top, 0);
    bottom = std::min(bottom, m_Rows);
    if (top >= bottom) return;
    for (int band = top / kBandRows; band <= (bottom - 1) / kBandRows; ++band) m_Bands[size_t(band)].AddValue(value);
  }
  // Rows [top, bottom) no longer hold what the commands drew: their bands then match no others.
  void Invalidate(int top, int bottom) { Add(top, bottom, kInvalid); }
  // The runs of rows, top to bottom, of the bands that differ from `other`'s (none when none does);
  // all rows when `other` is of another target size or none.
  std::vector<std::pair<int, int>> DifferingRows(const RowBandDigests& other) const {
    if (other.m_Rows != m_Rows || other.m_Bands.size() != m_Bands.size()) return {{0, m_Rows}};
    std::vector<std::pair<int, int>> runs;
    for (size_t band = 0; band < m_Bands.size(); ++band) {
      if (m_Bands[band].Value() == other.m_Bands[band].Value()) continue;
      const int top = int(band) * kBandRows, bottom = std::min(top + kBandRows, m_Rows);
      if (!runs.empty() && runs.back().second == top) {
        runs.back().second = bottom;
      } else {
        runs.emplace_back(top, bottom);
      }
    }
    return runs;
  }

 private:
  static constexpr uint64_t kInvalid = 0x6A09E667F3BCC909ull;
  int m_Rows = 0;
  std::vector<FrameDigest> m_Bands;
};

// What the last drawing of a render target that began by clearing the area it drew in left there:
// the pixels' version it left, the digest after each of its commands and its bands' digests, and
// whether it drew few rows anew.
struct KeptDrawing {
  uint64_t version = 0;  // versions start at 1: none kept
  std::vector<uint64_t> steps;
  RowBandDigests bands;
  bool fewRowsDrawn = false;
};

}  // namespace vost::d3d8
