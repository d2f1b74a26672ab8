/*
 * Pins the byte layout of CArchive and its behaviour on damaged input. One set of Serialize calls
 * both stores and loads, the archive's mode deciding the direction, so the tests store values,
 * move the bytes into a loading archive and compare. Other streams are written by hand to hold
 * lengths that no store would produce. The later tests cover nested archives, the read position
 * across mode changes, and the encoded block form.
 */
#include "sdk/base/file/Archive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace VostGameSDK4th::Base::File {
namespace {

using Bytes = std::vector<uint8_t>;

// Fills the buffer directly instead of through Serialize calls, so a test can supply any bytes,
// malformed ones included; reading starts at position 0.
CArchive LoadingFrom(const Bytes& bytes) {
  CArchive archive(false);
  *archive.GetBuffer() = bytes;
  return archive;
}

TEST(Archive, StreamIsTheValuesInVisitOrder) {
  CArchive archive(true);
  int one = 1;
  bool yes = true;
  std::string ab = "ab";
  archive.SerializeInt(one).SerializeBool(yes).SerializeString(ab);
  // Values follow each other without tags or padding: four bytes for the int, low byte first, one
  // for the bool, then a four-byte length and the two characters.
  EXPECT_EQ(*archive.GetBuffer(), (Bytes{1, 0, 0, 0, 1, 2, 0, 0, 0, 'a', 'b'}));
}

struct Record : ISerialize {
  std::string name = "ヴェルモラ";
  int64_t i64 = -5;
  double d = 2.5;
  uint64_t u64 = 0x0102030405060708ull;
  long double ld = 0.25L;
  uint32_t ul = 0xDEADBEEF;
  unsigned char uc = 200;
  unsigned short us = 0xBEEF;
  int i = -7;
  int64_t time = 1700000000;
  float f = 1.5f;
  unsigned u = 9;
  int32_t l = -9;
  short s = -2;
  char c = 'z';
  bool b = true;
  uint8_t sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  void Serialize(IArchive* a) override {
    a->SerializeString(name).SerializeInt64(i64).SerializeDouble(d).SerializeUInt64(u64);
    a->SerializeLongDouble(ld).SerializeULong(ul).SerializeUChar(uc).SerializeUShort(us);
    a->SerializeInt(i).SerializeTime(time).SerializeFloat(f).SerializeUInt(u).SerializeLong(l);
    a->SerializeShort(s).SerializeChar(c).SerializeBool(b).Serialize16(sixteen);
  }
};

TEST(Archive, EveryKindHasItsStoredWidthAndRoundTrips) {
  Record stored;
  CArchive out(true);
  out.SerializeObject(&stored);
  const size_t nameBytes = 4 + stored.name.size();
  // The terms follow the order of Record::Serialize: 83 bytes besides the name. The long double
  // takes 8 bytes in the stream whatever its size in memory; 0.25 survives that exactly.
  EXPECT_EQ(out.GetBuffer()->size(), nameBytes + 8 + 8 + 8 + 8 + 4 + 1 + 2 + 4 + 8 + 4 + 4 + 4 + 2 + 1 + 1 + 16);
  Record loaded;
  // Every field is wiped first, so one that the load skips cannot pass by still holding its
  // default.
  loaded.name.clear();
  loaded.i64 = loaded.u64 = loaded.time = 0;
  loaded.d = loaded.ld = loaded.f = 0;
  loaded.ul = loaded.uc = loaded.us = loaded.u = 0;
  loaded.i = loaded.l = loaded.s = loaded.c = loaded.b = 0;
  std::memset(loaded.sixteen, 0, 16);
  CArchive in = LoadingFrom(*out.GetBuffer());
  in.SerializeObject(&loaded);
  EXPECT_EQ(in.GetPosition(), out.GetBuffer()->size());
  Bytes again;
  CArchive check(true);
  check.SerializeObject(&loaded);
  // Storing the loaded record again and comparing bytes checks all fields at once.
  EXPECT_EQ(*check.GetBuffer(), *out.GetBuffer());
}

TEST(Archive, ShortReadsGiveZerosAndKeepThePosition) {
  CArchive archive = LoadingFrom({7, 8, 9});
  int value = 55;
  // An int needs four bytes and three remain: the value becomes 0 and nothing is consumed, so the
  // char read next still gets the first byte, 7.
  archive.SerializeInt(value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(archive.GetPosition(), 0u);
  char c = 0;
  archive.SerializeChar(c);
  EXPECT_EQ(c, 7);
}

TEST(Archive, HostileStringLengthsReadAsEmpty) {
  const std::vector<Bytes> streams = {
      {5, 0, 0, 0, 'a', 'b'},                   // longer than what remains
      {0xFF, 0xFF, 0xFF, 0xFF, 'a'},            // would wrap L + 1
      {0xF0, 0xFF, 0xFF, 0xFF},                 // would wrap position + L
      {1, 0},                                   // no whole length field
      {},                                       // nothing at all
      {0, 0, 0, 0},                             // an empty string at the very end
  };
  for (const Bytes& stream : streams) {
    CArchive archive = LoadingFrom(stream);
    std::string text = "unchanged";
    archive.SerializeString(text);
    EXPECT_EQ(text, "");
    // A whole length field is consumed even when the length is rejected; a stream too short to
    // hold one leaves the position at 0.
    EXPECT_EQ(archive.GetPosition(), stream.size() >= 4 ? 4u : 0u);
  }
}

TEST(Archive, StringsStoreWholeAndLoadUpToTheirNul) {
  CArchive out(true);
  std::string text("a\0b", 3);
  out.SerializeString(text);
  // Four length bytes plus all three characters, the NUL included. Loading cuts the text at the
  // NUL but still moves past all 7 bytes, so whatever follows stays aligned.
  EXPECT_EQ(out.GetBuffer()->size(), 7u);
  CArchive in = LoadingFrom(*out.GetBuffer());
  std::string loaded;
  in.SerializeString(loaded);
  EXPECT_EQ(loaded, "a");
  EXPECT_EQ(in.GetPosition(), 7u);
}

TEST(Archive, NestedArchives) {
  CArchive empty(true), out(true);
  out.SerializeArchive(&empty);
  EXPECT_EQ(*out.GetBuffer(), (Bytes{0, 0, 0, 0}));

  CArchive inner(true);
  int v = 0x01020304;
  inner.SerializeInt(v);
  CArchive outer(true);
  outer.SerializeArchive(&inner);
  CArchive in = LoadingFrom(*outer.GetBuffer());
  CArchive target(false);
  *target.GetBuffer() = {9, 9};
  // Loading replaces the old contents {9, 9} and leaves the nested archive ready to be read from
  // its start, as the SerializeInt below shows.
  in.SerializeArchive(&target);
  EXPECT_EQ(*target.GetBuffer(), *inner.GetBuffer());
  EXPECT_TRUE(target.IsLoading());
  int back = 0;
  target.SerializeInt(back);
  EXPECT_EQ(back, v);

  // A count beyond the stream leaves the nested archive empty; nothing huge is allocated.
  CArchive hostile = LoadingFrom({0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
  CArchive victim(true);
  hostile.SerializeArchive(&victim);
  EXPECT_TRUE(victim.GetBuffer()->empty());
  EXPECT_EQ(hostile.GetPosition(), 4u);
}

TEST(Archive, ModesAndPositions) {
  CArchive archive(true);
  int v = 3;
  archive.SerializeInt(v);
  EXPECT_EQ(archive.GetPosition(), 0u);  // stores do not move it
  archive.SetStoring(true);
  // Switching to storing puts the position at the end of the buffer, here 4 after one int;
  // switching to loading rewinds it to 0.
  EXPECT_EQ(archive.GetPosition(), 4u);
  archive.SetStoring(false);
  EXPECT_TRUE(archive.IsLoading());
  EXPECT_EQ(archive.GetPosition(), 0u);
  CArchive copy(true);
  archive.SerializeInt(v);
  // Copy takes over position and mode as well as the bytes: the target was storing and is now
  // loading at 4. Clear then returns it to storing.
  copy.Copy(&archive);
  EXPECT_EQ(copy.GetPosition(), 4u);
  EXPECT_TRUE(copy.IsLoading());
  copy.Clear();
  EXPECT_TRUE(copy.IsStoring());
  EXPECT_TRUE(copy.GetBuffer()->empty());
}

TEST(Archive, BlockRoundTripAndDamage) {
  CArchive out(true);
  std::string text = "settings";
  out.SerializeString(text);
  Bytes block;
  ASSERT_TRUE(out.EncodeBlock(block));
  CArchive in(false);
  // Decoding works on a copy, so the truncated block below is cut from the bytes as encoded, even
  // if DecodeBlock changes its input.
  Bytes copy = block;
  ASSERT_TRUE(in.DecodeBlock(copy));
  EXPECT_EQ(*in.GetBuffer(), *out.GetBuffer());
  Bytes damaged(block.begin(), block.begin() + 3);
  EXPECT_FALSE(in.DecodeBlock(damaged));
  // A failed decode must also drop the contents left by the successful one before it.
  EXPECT_TRUE(in.GetBuffer()->empty());
  CArchive empty(true);
  // An archive with nothing in it cannot be encoded.
  EXPECT_FALSE(empty.EncodeBlock(block));
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
