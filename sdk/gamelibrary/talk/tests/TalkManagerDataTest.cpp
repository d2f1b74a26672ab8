/*
 * Checks the byte form of the talk records: sizes, field positions, round trips, and loads from
 * short data or with huge list counts. StreamOf turns a record into bytes, LoadFrom reads bytes
 * back into a record, and Filled supplies a record that differs from the default. FirstDifference
 * compares two records, which lets the layout tests locate a field by changing it alone. The tests
 * share no records, so they can run in any order.
 */
#include "sdk/gamelibrary/talk/TalkManagerData.h"

#include <gtest/gtest.h>

#include "sdk/gamelibrary/save/tests/RecordTesting.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

using namespace Testing;
using GraphicsData = TalkCgImageManagerData::GraphicsData;

TEST(TalkRecords, DefaultRecordsStoreTheirFixedSizes) {
  TalkSoundManagerData sound;
  TalkSelectionManagerData selection;
  TalkCgImageManagerData cg;
  TalkMessageManagerData message;
  TalkManagerData talk;
  GraphicsData layer;
  ParticleInitializeInfo particle;
  MSG_INFO info;
  EXPECT_EQ(StreamOf(sound).size(), 3150u);
  EXPECT_EQ(StreamOf(selection).size(), 85u);
  EXPECT_EQ(StreamOf(cg).size(), 14u);
  EXPECT_EQ(StreamOf(message).size(), 58u);
  // Beyond its four parts the talk record has 818 bytes of its own: 18 for single fields and 800
  // for the 200 numbers in m_Values, 4125 in all.
  EXPECT_EQ(StreamOf(talk).size(), 3150u + 85 + 14 + 58 + 818);
  EXPECT_EQ(StreamOf(layer).size(), GraphicsData::kFixedBytes);
  EXPECT_EQ(StreamOf(layer).size(), 440u);
  EXPECT_EQ(StreamOf(particle).size(), 48u);
  EXPECT_EQ(StreamOf(info).size(), 24u);
  // Strings add their bytes only; a layer holds seven.
  layer.m_FileName = "bg\\a.bmp";
  layer.m_AnimeText = "xy";
  layer.m_ParticleInfo.m_ImageFile[4] = "p.bmp";
  // The 440 bytes already cover the empty strings, so 8, 2 and 5 characters give 455, with no
  // terminators stored.
  EXPECT_EQ(StreamOf(layer).size(), 440u + 8 + 2 + 5);
}

TEST(TalkRecords, DefaultsAreThoseOfANewRecord) {
  GraphicsData layer;
  EXPECT_EQ(layer.m_ScaleX, 1.0f);
  EXPECT_EQ(layer.m_AnimeEndScaleY, 1.0f);
  EXPECT_EQ(layer.m_Bright, 256);
  EXPECT_EQ(layer.m_AnimeEndBright, 256);
  // Elements 0, 5, 10 and 15 form the diagonal, so a new layer starts with the identity matrix.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(layer.m_Matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  TalkMessageManagerData message;
  EXPECT_EQ(message.m_BacklogCapacity, 60);
  // Clear brings every field back, lists emptied.
  TalkManagerData talk = Filled<TalkManagerData>();
  // If Filled gave a default record, the check after Clear would pass even if Clear did nothing.
  ASSERT_NE(talk, TalkManagerData());
  talk.Clear();
  EXPECT_EQ(talk, TalkManagerData());
}

// Store then load gives the record back field by field, lists in their order.
template <class Record>
void ExpectRoundTrip() {
  const Record stored = Filled<Record>();
  ASSERT_NE(stored, Record());
  Record copy = stored;
  Record loaded;
  LoadFrom(loaded, StreamOf(copy));
  EXPECT_EQ(loaded, stored);
  Record assigned;
  assigned.Assign(stored);
  EXPECT_EQ(assigned, stored);
}

TEST(TalkRecords, StoreThenLoadGivesEqualRecords) {
  ExpectRoundTrip<ParticleInitializeInfo>();
  ExpectRoundTrip<GraphicsData>();
  ExpectRoundTrip<TalkCgImageManagerData>();
  ExpectRoundTrip<MSG_INFO>();
  ExpectRoundTrip<TalkMessageManagerData>();
  ExpectRoundTrip<TalkSoundManagerData::SOUND_DATA>();
  ExpectRoundTrip<TalkSoundManagerData>();
  ExpectRoundTrip<TalkSelectionManagerData>();
  ExpectRoundTrip<TalkManagerData>();
  const TalkManagerData filled = Filled<TalkManagerData>();
  ASSERT_EQ(filled.m_Message.m_Backlog.size(), 3u);
  // With different first and last entries, a list loaded in reverse order would fail the equality
  // checks above.
  EXPECT_NE(filled.m_Message.m_Backlog[0], filled.m_Message.m_Backlog[2]);
  ASSERT_EQ(filled.m_Cg.m_GraphicsList.size(), 3u);
  EXPECT_NE(filled.m_Cg.m_GraphicsList.front(), filled.m_Cg.m_GraphicsList.back());
}

// Gives the position of the first stored byte that changes when one field is set. The value must
// differ from the field's default, and its type must match the field exactly, since both arguments
// deduce Field. Integers are stored low byte first, so putting 1 in a field that defaults to 0
// marks its first byte.
template <class Record, class Field>
long OffsetOf(Field Record::*field, Field value) {
  Record plain, changed;
  changed.*field = value;
  return FirstDifference(plain, changed);
}

TEST(TalkRecords, FileOrderDiffersFromDeclarationWhereTheFormatSays) {
  EXPECT_LT(OffsetOf(&TalkManagerData::m_Skip, true), OffsetOf(&TalkManagerData::m_CutInWait, true));
  // m_CutInWait is the last of the 18 bytes after the four parts, at 3324, directly before
  // m_Values.
  EXPECT_EQ(OffsetOf(&TalkManagerData::m_CutInWait, true) + 1, 3150 + 85 + 14 + 58 + 4 + 4 + 4 + 4 + 2);
  EXPECT_LT(OffsetOf(&GraphicsData::m_Id, 1), OffsetOf(&GraphicsData::m_Type, 1));
  EXPECT_LT(OffsetOf(&GraphicsData::m_AnimeFrame, 1), OffsetOf(&GraphicsData::m_AnimeText, std::string("a")));
  GraphicsData plain, reserved;
  reserved.m_Reserved[0] = 0x11;
  EXPECT_EQ(FirstDifference(plain, reserved), 0);
  EXPECT_EQ(OffsetOf(&GraphicsData::m_Valid, true), 40);
  // The fields that came last to the format are stored last.
  EXPECT_EQ(OffsetOf(&GraphicsData::m_ReservedValue, 1), 436);
  // A double of 1.0 is six zero bytes followed by F0 3F, so the change shows at 430 although the
  // field starts at 424.
  EXPECT_EQ(OffsetOf(&GraphicsData::m_MoviePosition, 1.0), 436 - 4 - 8 + 6);  // the double's high bytes
  EXPECT_EQ(OffsetOf(&GraphicsData::m_ZangekiKind, 1), 436 - 4 - 8 - 1 - 4 - 8 - 4 * 3);
}

TEST(TalkRecords, PairsAreTwoIntsFirstThenSecond) {
  GraphicsData layer;
  layer.m_PosX = 0x01020304;
  layer.m_PosY = 0x05060708;
  const Bytes stream = StreamOf(layer);
  const long at = OffsetOf(&GraphicsData::m_PosX, 1);
  EXPECT_EQ(Bytes(stream.begin() + at, stream.begin() + at + 8), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
}

TEST(TalkRecords, LoadingLayersReplacesThem) {
  TalkCgImageManagerData one;
  one.m_GraphicsList.emplace_back();
  one.m_GraphicsList.back().m_Id = 5;
  // The target starts with three layers, so a load that appended would leave four.
  TalkCgImageManagerData target = Filled<TalkCgImageManagerData>();
  ASSERT_EQ(target.m_GraphicsList.size(), 3u);
  LoadFrom(target, StreamOf(one));
  ASSERT_EQ(target.m_GraphicsList.size(), 1u);
  EXPECT_EQ(target.m_GraphicsList.front().m_Id, 5);
  EXPECT_EQ(target.Find(5), &target.m_GraphicsList.front());
  EXPECT_EQ(target.Find(6), nullptr);
  target.Remove(5);
  EXPECT_TRUE(target.m_GraphicsList.empty());
}

TEST(TalkRecords, AllTwentyChoiceTextsAreStored) {
  TalkSelectionManagerData choices;
  // Two choices are counted, yet slot 19 is stored too: the count does not limit the texts
  // written.
  choices.m_Count = 2;
  choices.m_Text[19] = "last";
  TalkSelectionManagerData loaded;
  LoadFrom(loaded, StreamOf(choices));
  EXPECT_EQ(loaded.m_Text[19], "last");
  EXPECT_EQ(StreamOf(choices).size(), 85u + 4);
}

TEST(TalkRecords, TruncatedStreamGivesZerosForTheRest) {
  TalkManagerData full = Filled<TalkManagerData>();
  Bytes stream = StreamOf(full);
  // Cut inside the sound channels: everything after the cut reads as zero or empty.
  size_t cut = StreamOf(full.m_Cg).size() + StreamOf(full.m_Message).size() + 3;
  // The stream runs cg, message, sound, so ten whole channels plus 3 bytes put the cut inside
  // channel 10.
  for (int channel = 0; channel < 10; ++channel) cut += StreamOf(full.m_Sound.m_Sound[0][channel]).size();
  stream.resize(cut);
  // Loading into a filled record shows that missing fields are overwritten, not left as they were.
  TalkManagerData loaded = Filled<TalkManagerData>();
  LoadFrom(loaded, stream);
  EXPECT_EQ(loaded.m_Cg, full.m_Cg);
  EXPECT_EQ(loaded.m_Message, full.m_Message);
  EXPECT_EQ(loaded.m_Sound.m_Sound[0][9], full.m_Sound.m_Sound[0][9]);
  EXPECT_EQ(loaded.m_Sound.m_Sound[0][10].m_File, "");
  EXPECT_EQ(loaded.m_Sound.m_Sound[4][29], TalkSoundManagerData::SOUND_DATA());
  EXPECT_EQ(loaded.m_Selection.m_Count, 0);
  EXPECT_EQ(loaded.m_Selection.m_Text[0], "");
  EXPECT_EQ(loaded.m_ScriptName, "");
  EXPECT_EQ(loaded.m_CommandId, 0u);
  EXPECT_FALSE(loaded.m_Skip);
  for (int value : loaded.m_Values) EXPECT_EQ(value, 0);
  // An array cut in its middle keeps the values that are there.
  stream = StreamOf(full);
  // Dropping 602 bytes removes values 50 to 199 and half of value 49, which then reads as 0, not
  // as a partial number.
  stream.resize(stream.size() - 4 * 150 - 2);
  LoadFrom(loaded, stream);
  EXPECT_EQ(loaded.m_Values[48], full.m_Values[48]);
  EXPECT_EQ(loaded.m_Values[49], 0);
  EXPECT_EQ(loaded.m_Values[199], 0);
}

TEST(TalkRecords, HugeListCountsReadOnlyWhatTheDataHolds) {
  for (int32_t count : {INT32_MAX, INT32_MIN, -1, 1000}) {
    Bytes stream(4);
    std::memcpy(stream.data(), &count, 4);
    stream.resize(4 + 3 * 440, 0);  // room for three empty layers
    TalkCgImageManagerData cg;
    LoadFrom(cg, stream);
    EXPECT_EQ(cg.m_GraphicsList.size(), count > 0 ? 3u : 0u) << count;
    TalkMessageManagerData message;
    // The backlog count follows 54 other bytes and ends the message record. The same 1320 zero
    // bytes then make 55 entries of 24 bytes.
    Bytes messageStream(2 + 24 + 28);
    messageStream.insert(messageStream.end(), stream.begin(), stream.end());
    LoadFrom(message, messageStream);
    EXPECT_EQ(message.m_Backlog.size(), count > 0 ? (3u * 440) / 24 : 0u) << count;
  }
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
