#include "sdk/base/file/Zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace VostGameSDK4th::Base::File {
namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
  return data;
}

std::vector<uint8_t> CompressToBlock(const std::vector<uint8_t>& data) {
  CZip zip;
  zip.m_pCompressSource = data.data();
  zip.m_CompressSourceSize = static_cast<uint32_t>(data.size());
  EXPECT_TRUE(zip.Compress());
  return {zip.m_pCompressed, zip.m_pCompressed + zip.m_CompressedSize};
}

class ZipRoundTrip : public testing::TestWithParam<size_t> {};

TEST_P(ZipRoundTrip, DecodesWhatWasCompressed) {
  const std::vector<uint8_t> data = Pattern(GetParam());
  std::vector<uint8_t> block = CompressToBlock(data);
  CZip zip;
  ASSERT_TRUE(zip.SetSource(block.data(), static_cast<uint32_t>(block.size())));
  ASSERT_TRUE(zip.Decompress());
  ASSERT_EQ(zip.m_DecodedSize, data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), zip.m_pDecoded));
  // Straight into a buffer: the same bytes, with room for one more.
  block = CompressToBlock(data);
  ByteBuffer decoded(3, 0xAA);
  ASSERT_TRUE(zip.SetSource(block.data(), static_cast<uint32_t>(block.size())));
  ASSERT_TRUE(zip.DecompressInto(decoded));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), decoded.begin(), decoded.end()));
  EXPECT_GT(decoded.capacity(), decoded.size());
}

// 1 byte gives a block below 32 bytes, whose size field is scrambled too.
INSTANTIATE_TEST_SUITE_P(Sizes, ZipRoundTrip, testing::Values(1, 2, 31, 32, 1000, 300000));

TEST(Zip, BlockEndsWithScrambledOrPlainSizeField) {
  const std::vector<uint8_t> small = Pattern(1);
  const std::vector<uint8_t> block = CompressToBlock(small);
  ASSERT_LT(block.size(), 32u);
  std::vector<uint8_t> plain = block;
  CZip::Scramble(plain.data(), static_cast<uint32_t>(plain.size()));
  EXPECT_EQ(plain[plain.size() - 4], 1);
  EXPECT_EQ(plain[0], 0x78);  // the zlib stream header, once unscrambled
  EXPECT_EQ((plain[0] * 256 + plain[1]) % 31, 0);
  EXPECT_NE(block, plain);

  const std::vector<uint8_t> large = Pattern(5000);
  const std::vector<uint8_t> big = CompressToBlock(large);
  const uint32_t tail = big[big.size() - 4] | big[big.size() - 3] << 8 | big[big.size() - 2] << 16 |
                        uint32_t(big[big.size() - 1]) << 24;
  EXPECT_EQ(tail, 5000u);  // beyond the first 32 bytes nothing is scrambled
}

TEST(Zip, KeyMatchesTheDocumentedDerivation) {
  uint8_t bytes[20] = {};
  CZip::Scramble(bytes, 20);
  EXPECT_EQ(bytes[0], 0xAC);
  EXPECT_EQ(bytes[1], 0xF1);  // 0xAC * 141 + 53 mod 256
  EXPECT_EQ(bytes[2], 0xF2);
  CZip::Scramble(bytes, 20);
  EXPECT_EQ(bytes[0], 0);
}

TEST(Zip, KeyDependsOnEveryByteOfTheBlockSize) {
  // Sizes differing only in their high bytes must not share a key.
  for (uint32_t size : {0x100u + 40, 0x10000u + 40, 0x1000000u + 40}) {
    uint8_t a[32] = {}, b[32] = {};
    CZip::Scramble(a, 40);
    CZip::Scramble(b, size);
    EXPECT_NE(0, memcmp(a, b, 32)) << size;
  }
}

TEST(Zip, DecompressUnscramblesTheSourceInPlace) {
  const std::vector<uint8_t> data = Pattern(100);
  const std::vector<uint8_t> block = CompressToBlock(data);
  std::vector<uint8_t> source = block;
  CZip zip;
  zip.SetSource(source.data(), static_cast<uint32_t>(source.size()));
  ASSERT_TRUE(zip.Decompress());
  std::vector<uint8_t> plain = block;
  CZip::Scramble(plain.data(), static_cast<uint32_t>(plain.size()));
  EXPECT_EQ(source, plain);
  // A second decode applies the key again and sees a damaged block.
  EXPECT_FALSE(zip.Decompress());
  EXPECT_EQ(zip.m_pDecoded, nullptr);
}

TEST(Zip, CompressRefusesEmptyInput) {
  CZip zip;
  EXPECT_FALSE(zip.Compress());
  uint8_t byte = 0;
  zip.m_pCompressSource = &byte;
  EXPECT_FALSE(zip.Compress());
  EXPECT_EQ(zip.m_pCompressed, nullptr);
  EXPECT_EQ(zip.m_CompressedSize, 0u);
}

// Rewrites the size field of a block (under its scramble).
std::vector<uint8_t> WithSizeField(std::vector<uint8_t> block, uint32_t size) {
  const uint32_t t = static_cast<uint32_t>(block.size());
  CZip::Scramble(block.data(), t);
  for (int i = 0; i < 4; ++i) block[t - 4 + i] = static_cast<uint8_t>(size >> (8 * i));
  CZip::Scramble(block.data(), t);
  return block;
}

TEST(Zip, DamagedBlocksDecodeToNothing) {
  const std::vector<uint8_t> data = Pattern(4000);
  const std::vector<uint8_t> block = CompressToBlock(data);
  std::vector<uint8_t> flipped = block;
  flipped[40] ^= 0x55;
  const std::vector<std::vector<uint8_t>> damaged = {
      {},
      {0x12},
      {0x12, 0x34, 0x56},
      std::vector<uint8_t>(block.begin(), block.begin() + block.size() / 2),
      WithSizeField(block, 3999),  // smaller than the real data
      WithSizeField(block, 4001),  // larger: the stream ends before the size field says
      WithSizeField(block, 0xFFFFFFFFu),  // more than deflate can give: refused before allocating
      flipped,
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    std::vector<uint8_t> copy = damaged[i];
    CZip zip;
    zip.SetSource(copy.empty() ? nullptr : copy.data(), static_cast<uint32_t>(copy.size()));
    EXPECT_FALSE(zip.Decompress()) << i;
    EXPECT_EQ(zip.m_pDecoded, nullptr) << i;
    EXPECT_EQ(zip.m_DecodedSize, 0u) << i;
    copy = damaged[i];
    ByteBuffer decoded(5, 0xAA);
    zip.SetSource(copy.empty() ? nullptr : copy.data(), static_cast<uint32_t>(copy.size()));
    EXPECT_FALSE(zip.DecompressInto(decoded)) << i;
    EXPECT_TRUE(decoded.empty()) << i;
  }
}

TEST(Zip, SetSourceDropsPreviousDecodedData) {
  std::vector<uint8_t> block = CompressToBlock(Pattern(10));
  CZip zip;
  zip.SetSource(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_TRUE(zip.Decompress());
  EXPECT_TRUE(zip.SetSource(nullptr, 0));
  EXPECT_EQ(zip.m_pDecoded, nullptr);
  EXPECT_EQ(zip.m_DecodedSize, 0u);
}

// At exit the thread's own objects are destroyed before the static ones; a static object that
// still saves and reads a block then (a frame writing its configuration) gets it right.
TEST(Zip, BlocksRoundTripInTheDestructorOfAStaticObject) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct RoundTripAtExit {
    std::vector<uint8_t> data;
    ~RoundTripAtExit() {
      CZip packer;
      packer.m_pCompressSource = data.data();
      packer.m_CompressSourceSize = static_cast<uint32_t>(data.size());
      CZip reader;
      const bool same = packer.Compress() && reader.SetSource(packer.m_pCompressed, packer.m_CompressedSize) &&
                        reader.Decompress() && reader.m_DecodedSize == data.size() &&
                        std::equal(data.begin(), data.end(), reader.m_pDecoded);
      if (!same) std::_Exit(3);
    }
  };
  auto useTheCodecsThenExit = [] {
    const std::vector<uint8_t> data = Pattern(5000);
    std::vector<uint8_t> block = CompressToBlock(data);
    CZip reader;
    reader.SetSource(block.data(), static_cast<uint32_t>(block.size()));
    reader.Decompress();  // the thread now keeps both codecs
    static RoundTripAtExit atExit{data};
    std::exit(0);
  };
  EXPECT_EXIT(useTheCodecsThenExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
