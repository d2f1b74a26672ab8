/*
 * Checks that a block of game state survives saving, loading and copying, and that an unreadable
 * slot leaves the block empty instead of half filled. FillSome puts recognisable values into a
 * block, a test sends it through a slot file, a copy or a raw stream, and ExpectSameContent
 * compares the result with the source or with a fresh block. Some tests work on byte offsets in
 * the stream, so a change to the order or width of the stored fields shows up there.
 */
#include "sdk/gamelibrary/talk/GameData.h"

#include <gtest/gtest.h>

#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/gamelibrary/save/tests/RecordTesting.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

using namespace Testing;
using GameData = Base::File::FileTreeTest;

// Indexes 999 and 9999 are the last of their arrays, so a loop that stops one short loses a value.
// The second scene has a negative number and empty names, which must come back unchanged.
void FillSome(CGameData& data) {
  data.m_Comment = "コメント";
  data.LocalSenarioString[999] = "scenario";
  data.LocalSystemString[9999] = "system";
  data.LocalSenarioData[7] = 77;
  data.LocalSystemData[9999] = -9;
  data.m_pTalk->Assign(Filled<TalkManagerData>());
  data.PushSceneStack({0, "scr\\a.nut", "main"});
  data.PushSceneStack({-3, "", ""});
}

// The stream comparison covers the string and int arrays, which are not compared one by one.
void ExpectSameContent(CGameData& a, CGameData& b) {
  EXPECT_EQ(a.m_Saved, b.m_Saved);
  EXPECT_EQ(a.m_Comment, b.m_Comment);
  EXPECT_EQ(*a.m_pTalk, *b.m_pTalk);
  EXPECT_EQ(a.m_SceneStack, b.m_SceneStack);
  EXPECT_EQ(StreamOf(a), StreamOf(b));
}

TEST_F(GameData, SaveAndLoadGiveTheBlockBack) {
  CGameData saved;
  FillSome(saved);
  ASSERT_TRUE(saved.Save(Win("user\\save\\save001.sav"), false));  // folders made on the way
  EXPECT_TRUE(saved.m_Saved);
  CGameData loaded;
  ASSERT_TRUE(loaded.Load(Win("user\\save\\save001.sav")));
  ExpectSameContent(saved, loaded);
  EXPECT_EQ(loaded.LocalSystemString[9999], "system");
  EXPECT_EQ(loaded.LocalSenarioData[7], 77);
}

TEST_F(GameData, StampedSaveStoresTheTimeAndUnstampedKeepsIt) {
  CGameData data;
  // The stamp goes into the first six system ints, so they get known values (100 to 105) that an
  // unstamped save must leave alone.
  for (int i = 0; i < 6; ++i) data.LocalSystemData[i] = 100 + i;
  ASSERT_TRUE(data.Save(Win("a.sav"), false));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(data.LocalSystemData[i], 100 + i);

  int before[6], after[6];
  ASSERT_TRUE(GetToday(before[0], before[1], before[2], before[3], before[4], before[5]));
  ASSERT_TRUE(data.Save(Win("b.sav"), true));
  ASSERT_TRUE(GetToday(after[0], after[1], after[2], after[3], after[4], after[5]));
  // Turns day, hour, minute and second into one number, so that the stamp can be bracketed by the
  // clock read before and after the save.
  auto seconds = [](const int* t) { return ((t[2] * 24 + t[3]) * 60 + t[4]) * 60 + t[5]; };
  EXPECT_GE(data.LocalSystemData[0], 2026);
  EXPECT_GE(seconds(data.LocalSystemData.data()), seconds(before));
  EXPECT_LE(seconds(data.LocalSystemData.data()), seconds(after));
  CGameData loaded;
  ASSERT_TRUE(loaded.Load(Win("b.sav")));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(loaded.LocalSystemData[i], data.LocalSystemData[i]) << i;
}

TEST_F(GameData, SavedFlagIsTrueInMemoryAndInTheFile) {
  // The block starts unsaved, yet the stream's first byte is 1: the flag has to be set before the
  // block is written, not after.
  CGameData cleared;
  ASSERT_TRUE(cleared.Save(Win("c.sav"), false));
  CArchive file(false);
  ASSERT_TRUE(file.Load(Win("c.sav")));
  ASSERT_FALSE(file.GetBuffer()->empty());
  EXPECT_EQ(file.GetBuffer()->front(), 1);
  CGameData loaded;
  ASSERT_TRUE(loaded.Load(Win("c.sav")));
  EXPECT_TRUE(loaded.m_Saved);
  loaded.Clear();
  EXPECT_FALSE(loaded.m_Saved);
}

TEST_F(GameData, SystemIntsPrecedeScenarioInts) {
  CGameData system, scenario, plain;
  system.LocalSystemData[0] = 1;
  scenario.LocalSenarioData[0] = 1;
  const long systemAt = FirstDifference(plain, system), scenarioAt = FirstDifference(plain, scenario);
  // One flag byte, four bytes for the empty comment and four for each of 11000 empty strings put
  // the first system int at 44005. The 10000 system ints take 40000 bytes, and the scenario ints
  // follow.
  EXPECT_EQ(systemAt, 1 + 4 + 11000 * 4);
  EXPECT_EQ(scenarioAt, systemAt + 40000);
}

TEST_F(GameData, SceneStackEmptyCasesAreHarmless) {
  CGameData data;
  EXPECT_EQ(data.GetSceneStackTop(), nullptr);
  data.PopSceneStack();
  EXPECT_TRUE(data.m_SceneStack.empty());
  // On an empty stack setting the top adds a scene; on a filled one it replaces the last and
  // leaves those below, so a.txt stays under c.nut.
  data.SetSceneStackTop({1, "a.txt", ""});
  ASSERT_NE(data.GetSceneStackTop(), nullptr);
  EXPECT_EQ(data.m_SceneStack.size(), 1u);
  data.PushSceneStack({2, "b.txt", "f"});
  data.SetSceneStackTop({0, "c.nut", "g"});
  ASSERT_EQ(data.m_SceneStack.size(), 2u);
  EXPECT_EQ(data.m_SceneStack[0].scriptFile, "a.txt");
  EXPECT_EQ(data.GetSceneStackTop()->scriptFile, "c.nut");
  data.PopSceneStack();
  data.PopSceneStack();
  EXPECT_EQ(data.GetSceneStackTop(), nullptr);
}

TEST_F(GameData, MissingOrDamagedSlotClearsTheBlock) {
  const std::vector<std::pair<const char*, Bytes>> bad = {
      {"missing.sav", {}}, {"garbage.sav", Bytes(300, 0xAB)}, {"empty.sav", Bytes{}}};
  Put("empty.sav", "");
  PutBytes("garbage.sav", bad[1].second);
  for (const auto& [name, bytes] : bad) {
    // The block is filled first, so anything a failed load leaves behind differs from the fresh
    // block.
    CGameData data;
    FillSome(data);
    EXPECT_FALSE(data.Load(Win(name))) << name;
    CGameData cleared;
    ExpectSameContent(data, cleared);
  }
  // The damaged slots are kept aside, so that a save into the slot, which looks empty, cannot
  // overwrite them; the missing one leaves nothing.
  EXPECT_EQ(GetBytes("garbage.sav.damaged"), bad[1].second);
  EXPECT_TRUE(std::filesystem::exists(Disk("empty.sav.damaged")));
  EXPECT_FALSE(std::filesystem::exists(Disk("missing.sav.damaged")));
  CGameData data;
  FillSome(data);
  ASSERT_TRUE(data.Save(Win("garbage.sav"), false));
  EXPECT_EQ(GetBytes("garbage.sav.damaged"), bad[1].second);
}

// A slot list's heading against the whole block read the usual way, for every shape of file: the
// same flag, comment and first system ints, and a damaged file set aside alike.
TEST_F(GameData, HeadingHoldsWhatLoadGivesOfItsFields) {
  // Five more ints than the heading shows are filled, so reading too many would be noticed as well
  // as reading too few.
  constexpr size_t kShown = 70;
  CGameData used;
  FillSome(used);
  used.m_Saved = true;
  for (size_t i = 0; i < kShown + 5; ++i) used.LocalSystemData[i] = 1000 + int32_t(i);
  // The copy differs only in its first system int, 1000 against 0, so the first differing byte is
  // where the ints begin, whatever the strings before them take up.
  CGameData marked(used);
  marked.LocalSystemData[0] = 0;
  const size_t systemAt = size_t(FirstDifference(used, marked));
  const Bytes whole = StreamOf(used);
  enum class File { kMissing, kRaw, kArchive };  // kArchive: the bytes stored as an archive's stream
  struct Case {
    const char* name;
    File file;
    Bytes bytes;
  };
  // The cuts are measured from that offset: three bytes before it falls inside the last string,
  // ten bytes after it leaves two whole ints and half of the third.
  const Case cases[] = {
      {"missing", File::kMissing, {}},
      {"used", File::kArchive, whole},
      {"garbage", File::kRaw, Bytes(300, 0xAB)},
      {"empty", File::kRaw, Bytes{}},
      {"cut in the strings", File::kArchive, Bytes(whole.begin(), whole.begin() + long(systemAt) - 3)},
      {"cut in the save time", File::kArchive, Bytes(whole.begin(), whole.begin() + long(systemAt) + 10)},
      {"cut before the scene stack", File::kArchive, Bytes(whole.begin(), whole.end() - 4)},
  };
  for (const Case& c : cases) {
    // Each reader gets a file of its own, because reading a damaged slot sets it aside and the
    // second reader would then find something else.
    for (const char* reader : {"load", "heading"}) {
      const std::string name = std::string(reader) + "-" + c.name + ".sav";
      Bytes bytes = c.bytes;
      CArchive archive(true);
      archive.SerializeBytes(bytes.data(), unsigned(bytes.size()));
      if (c.file == File::kArchive) {
        ASSERT_TRUE(archive.Save(Win(name)));
      } else if (c.file == File::kRaw) {
        PutBytes(name, bytes);
      }
    }
    CGameData loaded;
    loaded.Load(Win(std::string("load-") + c.name + ".sav"));
    const GameDataHeading heading = CGameData::LoadHeading(Win(std::string("heading-") + c.name + ".sav"), kShown);
    EXPECT_EQ(heading.saved, loaded.m_Saved) << c.name;
    EXPECT_EQ(heading.comment, loaded.m_Comment) << c.name;
    EXPECT_EQ(heading.systemInts, std::vector<int32_t>(loaded.LocalSystemData.begin(), loaded.LocalSystemData.begin() + kShown))
        << c.name;
    EXPECT_EQ(std::filesystem::exists(Disk(std::string("heading-") + c.name + ".sav.damaged")),
              std::filesystem::exists(Disk(std::string("load-") + c.name + ".sav.damaged")))
        << c.name;
  }
}

TEST_F(GameData, AssignCopiesEverything) {
  CGameData source;
  FillSome(source);
  CGameData copy;
  copy.Assign(source);
  ExpectSameContent(copy, source);
  // The talk data must be a second object with equal content; a shared one would let changes to
  // the copy reach the source.
  EXPECT_NE(copy.m_pTalk.get(), source.m_pTalk.get());
  copy.Assign(copy);
  ExpectSameContent(copy, source);
  CGameData constructed(source);
  ExpectSameContent(constructed, source);
}

TEST_F(GameData, HugeSceneStackCountReadsOnlyWhatTheDataHolds) {
  CGameData data;
  Bytes stream = StreamOf(data);
  // An empty block's stream ends with the scene count. It becomes INT32_MAX, and the 24 zero bytes
  // added behind it hold just two scenes of 12 bytes: a number and two empty strings.
  const int32_t huge = INT32_MAX;
  std::memcpy(stream.data() + stream.size() - 4, &huge, 4);
  stream.resize(stream.size() + 12 * 2, 0);
  LoadFrom(data, stream);
  EXPECT_EQ(data.m_SceneStack.size(), 2u);
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
