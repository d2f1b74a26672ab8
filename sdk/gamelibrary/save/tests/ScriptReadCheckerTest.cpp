/*
 * Checks how read command ids are merged into ranges, how script names are matched, and how the
 * marks survive a file. The first tests work in memory; the ReadSav ones write into a temporary
 * tree and also compare the stored bytes. Malformed streams are wrapped by the archive's own Save,
 * so they get past loading the file and reach the code that reads the records.
 */
#include "sdk/gamelibrary/save/ScriptReadChecker.h"

#include <gtest/gtest.h>

#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/gamelibrary/save/tests/RecordTesting.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

using Ranges = std::vector<READ_RANGE>;

// Needs at least one id: without a SetRead there is no record and _Find returns null.
Ranges RangesAfter(std::initializer_list<uint32_t> ids) {
  CScriptReadChecker checker;
  for (uint32_t id : ids) checker.SetRead("a.txt", id);
  return checker._Find("a.txt")->ranges;
}

TEST(ScriptReadChecker, MarkingJoinsRangesInTheirListOrder) {
  // A new id extends a range it touches, or starts one at the end of the list. For 20, 1, 2, 19, 3
  // the list goes from {20,20} through {20,20},{1,2} to {19,20},{1,3}. An id that closes a gap,
  // such as 11 between 10 and 12, merges both neighbours into one entry.
  const struct {
    std::initializer_list<uint32_t> ids;
    Ranges ranges;
  } cases[] = {
      {{10, 11, 12}, {{10, 12}}},
      {{10, 12, 11}, {{10, 12}}},
      {{5, 3, 4}, {{3, 5}}},
      {{5, 3}, {{5, 5}, {3, 3}}},
      {{7, 7, 6, 8}, {{6, 8}}},
      {{20, 1, 2, 19, 3}, {{19, 20}, {1, 3}}},
      // Never across the 32-bit wrap: both ends stay ranges of their own.
      {{0, 1, 2, 3, 0xFFFFFFFF}, {{0, 3}, {0xFFFFFFFF, 0xFFFFFFFF}}},
      {{0xFFFFFFFF, 0}, {{0xFFFFFFFF, 0xFFFFFFFF}, {0, 0}}},
      {{0xFFFFFFFD, 0xFFFFFFFF, 0xFFFFFFFE}, {{0xFFFFFFFD, 0xFFFFFFFF}}},
  };
  for (const auto& c : cases) EXPECT_EQ(RangesAfter(c.ids), c.ranges) << c.ids.size() << " ids from " << *c.ids.begin();
}

TEST(ScriptReadChecker, IsReadAnswersPerScript) {
  CScriptReadChecker checker;
  // Asking about an unknown script creates no record, as the count of two further down confirms.
  EXPECT_FALSE(checker.IsRead("never.txt", 0));
  checker.SetRead("scr\\a.txt", 4);
  checker.SetRead("scr\\a.txt", 0xFFFFFFFE);
  EXPECT_TRUE(checker.IsRead("scr\\a.txt", 4));
  EXPECT_TRUE(checker.IsRead("scr/a.txt", 4));
  EXPECT_TRUE(checker.IsRead("scr/a.txt", 0xFFFFFFFE));
  EXPECT_FALSE(checker.IsRead("scr/a.txt", 5));
  // Only the separators are made equal; letter case still tells scripts apart.
  EXPECT_FALSE(checker.IsRead("SCR\\A.TXT", 4));
  checker.SetRead("scr/a.txt", 4);  // already read: nothing changes
  checker.SetRead("SCR\\A.TXT", 1);
  ASSERT_EQ(checker.GetScripts().size(), 2u);
  // The first spelling stays, although the same record was later marked with a forward slash.
  EXPECT_EQ(checker.GetScripts()[0].name, "scr\\a.txt");
  EXPECT_EQ(checker.GetScripts()[0].ranges.size(), 2u);
  EXPECT_EQ(checker.GetScripts()[1].name, "SCR\\A.TXT");
  // The second byte of a Shift-JIS pair is not a separator: 表 is 0x95 0x5C.
  checker.SetRead("\x95\x5C.txt", 1);
  EXPECT_FALSE(checker.IsRead("\x95/.txt", 1));
  checker.Clear();
  EXPECT_FALSE(checker.IsRead("scr\\a.txt", 4));
}

using ReadSav = Base::File::FileTreeTest;

TEST_F(ReadSav, OrderOfScriptsAndRangesSurvivesSaveAndLoad) {
  CScriptReadChecker checker;
  // 3 joins the range begun by 2, although 30 was added in between, so three ranges remain and
  // their order is not numeric.
  for (uint32_t id : {9u, 2u, 30u, 3u}) checker.SetRead("b.txt", id);
  checker.SetRead("a.txt", 1);
  ASSERT_TRUE(checker.Save(Win("save\\read.sav")));
  CScriptReadChecker loaded;
  // A mark that must vanish, since loading replaces what was there.
  loaded.SetRead("stale.txt", 1);
  ASSERT_TRUE(loaded.Load(Win("save\\read.sav")));
  ASSERT_EQ(loaded.GetScripts().size(), 2u);
  EXPECT_EQ(loaded.GetScripts()[0].name, "b.txt");
  EXPECT_EQ(loaded.GetScripts()[0].ranges, (Ranges{{9, 9}, {2, 3}, {30, 30}}));
  EXPECT_EQ(loaded.GetScripts()[1].name, "a.txt");
  EXPECT_TRUE(loaded.IsRead("b.txt", 3));
  EXPECT_FALSE(loaded.IsRead("stale.txt", 1));
  // The bytes: count, then name, range count and ranges per script.
  Testing::CArchive file(false);
  ASSERT_TRUE(file.Load(Win("save\\read.sav")));
  // Numbers are 4 bytes, lowest byte first. A single id still takes a full range, so 9 appears
  // twice.
  const Testing::Bytes expected = {2, 0, 0, 0, 5, 0, 0, 0, 'b', '.', 't', 'x', 't', 3, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0,
                                   2, 0, 0, 0, 3, 0, 0, 0, 30, 0, 0, 0, 30, 0, 0, 0, 5, 0, 0, 0, 'a', '.', 't', 'x',
                                   't', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(*file.GetBuffer(), expected);
}

TEST_F(ReadSav, MissingDamagedOrHostileFilesLeaveFewOrNoMarks) {
  CScriptReadChecker checker;
  checker.SetRead("a.txt", 1);
  // Even a missing file empties the checker: the mark set above is gone.
  EXPECT_FALSE(checker.Load(Win("missing.sav")));
  EXPECT_TRUE(checker.GetScripts().empty());
  PutBytes("bad.sav", Testing::Bytes(64, 0x5A));
  EXPECT_FALSE(checker.Load(Win("bad.sav")));
  EXPECT_TRUE(checker.GetScripts().empty());
  // Counts far beyond the data read only what it holds.
  Testing::Bytes hostile = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 'x', 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0};
  CScriptReadChecker fromStream;
  Testing::CArchive archive(true);
  *archive.GetBuffer() = hostile;
  ASSERT_TRUE(archive.Save(Win("hostile.sav")));
  ASSERT_TRUE(fromStream.Load(Win("hostile.sav")));
  // 17 bytes after the count hold at most two script records of 8 bytes.
  ASSERT_EQ(fromStream.GetScripts().size(), 2u);
  // The first record uses up all 17 bytes, so the second finds no data and comes out with an empty
  // name.
  EXPECT_EQ(fromStream.GetScripts()[1].name, "");
  // Behind the range count only 8 bytes are left, enough for one range however large the count.
  EXPECT_EQ(fromStream.GetScripts()[0].ranges, (Ranges{{1, 2}}));
  // An inverted range (found by fuzzing: marking beside it left the id unread) is dropped.
  *archive.GetBuffer() = {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0x25, 0, 0, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0};
  ASSERT_TRUE(archive.Save(Win("inverted.sav")));
  ASSERT_TRUE(fromStream.Load(Win("inverted.sav")));
  EXPECT_EQ(fromStream.GetScripts()[0].ranges, (Ranges{{7, 7}}));
  // The dropped range began at 0x250000, and this id lies directly before it: had the range
  // stayed, the id would have been joined to it.
  fromStream.SetRead("", 0x24FFFF);
  EXPECT_TRUE(fromStream.IsRead("", 0x24FFFF));
  // A truncated count reads as 0.
  *archive.GetBuffer() = {3, 0};
  ASSERT_TRUE(archive.Save(Win("short.sav")));
  // The file itself loads, so the result is true, and the marks from the previous load are gone.
  EXPECT_TRUE(fromStream.Load(Win("short.sav")));
  EXPECT_TRUE(fromStream.GetScripts().empty());
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
