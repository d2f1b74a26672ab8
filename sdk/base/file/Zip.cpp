#include "sdk/base/file/Zip.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "sdk/base/util/LittleEndian.h"

namespace VostGameSDK4th::Base::File {
namespace {

constexpr uint32_t kSizeFieldBytes = 4;
constexpr uint32_t kKeySeed = 0x564F5354;  // "VOST"

// Every bit of the block size reaches the first key byte.
uint8_t FirstKeyByte(uint32_t blockSize) {
  uint32_t h = blockSize ^ kKeySeed;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return static_cast<uint8_t>(h >> 24);
}

// A full-period step modulo 256, so the key never settles into a short cycle.
uint8_t NextKeyByte(uint8_t key) { return static_cast<uint8_t>(key * 141u + 53u); }

// Smaller output than zlib at its default level and at 9, in half the time (bench/PakLoadBench.cpp
// compares the levels; 10 and above are a further 2% smaller but slower than zlib).
constexpr int kCompressionLevel = 6;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

struct Codecs {
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
  std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor;
};

// One compressor and one decompressor per thread, made on first use and kept: allocating them
// costs more than decoding a small block. At exit the thread's own objects are destroyed before
// the static ones, whose destructors may still save or read a file (a frame saving its
// configuration): from then on a call makes codecs of its own. The flag is trivially destructible,
// so it can still be read then.
thread_local bool t_codecsGone = false;
struct ThreadCodecs {
  Codecs codecs;
  ~ThreadCodecs() { t_codecsGone = true; }
};
thread_local ThreadCodecs t_codecs;

// The thread's codecs, or `own` once they are gone.
Codecs& CodecsOfThread(Codecs& own) { return t_codecsGone ? own : t_codecs.codecs; }

libdeflate_compressor* Compressor(Codecs& codecs) {
  if (!codecs.compressor) codecs.compressor.reset(libdeflate_alloc_compressor(kCompressionLevel));
  return codecs.compressor.get();
}

libdeflate_decompressor* Decompressor(Codecs& codecs) {
  if (!codecs.decompressor) codecs.decompressor.reset(libdeflate_alloc_decompressor());
  return codecs.decompressor.get();
}

}  // namespace

CZip::~CZip() {
  _ReleaseOutput();
  ReleaseDecoded();
}

void CZip::Scramble(uint8_t* block, uint32_t size) {
  uint8_t key = FirstKeyByte(size);
  const uint32_t n = std::min(size, kScrambledBytes);
  for (uint32_t i = 0; i < n; ++i) {
    block[i] ^= key;
    key = NextKeyByte(key);
  }
}

bool CZip::Compress() {
  if (!m_pCompressSource || m_CompressSourceSize == 0) return false;
  Codecs own;
  libdeflate_compressor* compressor = Compressor(CodecsOfThread(own));
  if (!compressor) return false;
  const size_t bound = libdeflate_zlib_compress_bound(compressor, m_CompressSourceSize);
  if (bound > UINT32_MAX - kSizeFieldBytes) return false;
  if (!_AllocOutput(static_cast<uint32_t>(bound) + kSizeFieldBytes)) return false;
  const size_t length =
      libdeflate_zlib_compress(compressor, m_pCompressSource, m_CompressSourceSize, m_pCompressed, bound);
  if (length == 0) {
    _ReleaseOutput();
    return false;
  }
  WriteLittleEndian32(m_pCompressed + length, m_CompressSourceSize);
  m_CompressedSize = static_cast<uint32_t>(length) + kSizeFieldBytes;
  Scramble(m_pCompressed, m_CompressedSize);
  return true;
}

bool CZip::SetSource(const void* block, uint32_t size) {
  ReleaseDecoded();
  m_pDecodeSource = static_cast<uint8_t*>(const_cast<void*>(block));
  m_DecodeSourceSize = size;
  return true;
}

bool CZip::_PrepareDecode(uint32_t decodedLimit, uint32_t& streamSize, uint32_t& decodedSize) {
  // A block holds at least its size field; anything shorter is damage.
  if (!m_pDecodeSource || m_DecodeSourceSize < kSizeFieldBytes) return false;
  const uint32_t total = m_DecodeSourceSize;
  Scramble(m_pDecodeSource, total);
  streamSize = total - kSizeFieldBytes;
  decodedSize = ReadLittleEndian32(m_pDecodeSource + streamSize);
  return decodedSize <= decodedLimit && uint64_t(decodedSize) <= uint64_t(streamSize) * kMaxExpansion;
}

bool CZip::_Inflate(uint32_t streamSize, uint8_t* decoded, uint32_t decodedSize) {
  Codecs own;
  libdeflate_decompressor* decompressor = Decompressor(CodecsOfThread(own));
  // Without an actual-size result libdeflate accepts only a stream that fills the buffer
  // exactly: a stream longer or shorter than the size field is damage.
  return decompressor && libdeflate_zlib_decompress(decompressor, m_pDecodeSource, streamSize, decoded, decodedSize,
                                                    nullptr) == LIBDEFLATE_SUCCESS;
}

bool CZip::Decompress(uint32_t decodedLimit) {
  uint32_t streamSize = 0, decodedSize = 0;
  const bool valid = _PrepareDecode(decodedLimit, streamSize, decodedSize);
  ReleaseDecoded();
  if (!valid) return false;
  m_pDecoded = static_cast<uint8_t*>(std::malloc(std::max<uint32_t>(decodedSize, 1)));
  if (!m_pDecoded) return false;
  if (!_Inflate(streamSize, m_pDecoded, decodedSize)) {
    ReleaseDecoded();
    return false;
  }
  m_DecodedSize = decodedSize;
  return true;
}

bool CZip::DecompressInto(ByteBuffer& decoded, uint32_t decodedLimit) {
  decoded.clear();
  uint32_t streamSize = 0, decodedSize = 0;
  if (!_PrepareDecode(decodedLimit, streamSize, decodedSize)) return false;
  try {
    decoded.reserve(size_t(decodedSize) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  decoded.resize(decodedSize);
  if (_Inflate(streamSize, decoded.data(), decodedSize)) return true;
  decoded.clear();
  return false;
}

void CZip::ReleaseDecoded() {
  std::free(m_pDecoded);
  m_pDecoded = nullptr;
  m_DecodedSize = 0;
}

bool CZip::_AllocOutput(uint32_t size) {
  _ReleaseOutput();
  m_pCompressed = static_cast<uint8_t*>(std::malloc(size));
  return m_pCompressed != nullptr;
}

void CZip::_ReleaseOutput() {
  std::free(m_pCompressed);
  m_pCompressed = nullptr;
  m_CompressedSize = 0;
}

}  // namespace VostGameSDK4th::Base::File
