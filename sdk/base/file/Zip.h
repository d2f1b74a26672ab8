// One self-contained compressed block: a zlib stream, the decoded size behind it, and the
// first bytes scrambled with a rolling key (docs/formats.md gives the byte layout).
#pragma once

#include <cstdint>

#include "sdk/base/file/IFile.h"

namespace VostGameSDK4th::Base::File {

class CZip {
 public:
  // Only the first bytes of a block are scrambled.
  static constexpr uint32_t kScrambledBytes = 32;
  // Deflate cannot expand data more than this many times; a size field beyond it is damage.
  static constexpr uint64_t kMaxExpansion = 1032;

  CZip() = default;
  CZip(const CZip&) = delete;
  CZip& operator=(const CZip&) = delete;
  virtual ~CZip();

  bool Compress();
  bool SetSource(const void* block, uint32_t size);
  // False for a damaged block and for one whose size field passes the limit.
  bool Decompress(uint32_t decodedLimit = UINT32_MAX);
  // The same, decoded straight into decoded (with room for a byte more) rather than into
  // m_pDecoded; decoded is empty on failure.
  bool DecompressInto(ByteBuffer& decoded, uint32_t decodedLimit = UINT32_MAX);

  // Frees the decoded data (readers release their entry through it).
  void ReleaseDecoded();
  // XORs the first min(32, size) bytes with the key of a block of that size; applying it
  // twice restores the bytes.
  static void Scramble(uint8_t* block, uint32_t size);

  const uint8_t* m_pCompressSource = nullptr;
  uint8_t* m_pDecodeSource = nullptr;
  uint32_t m_CompressSourceSize = 0;
  uint32_t m_DecodeSourceSize = 0;
  uint8_t* m_pCompressed = nullptr;
  uint8_t* m_pDecoded = nullptr;
  uint32_t m_CompressedSize = 0;
  uint32_t m_DecodedSize = 0;

 private:
  // Unscrambles the source and reads its size field: false for a damaged block or one past the limit.
  bool _PrepareDecode(uint32_t decodedLimit, uint32_t& streamSize, uint32_t& decodedSize);
  bool _Inflate(uint32_t streamSize, uint8_t* decoded, uint32_t decodedSize);
  bool _AllocOutput(uint32_t size);
  void _ReleaseOutput();
};

}  // namespace VostGameSDK4th::Base::File
