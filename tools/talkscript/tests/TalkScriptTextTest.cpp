#include "tools/talkscript/TalkScriptText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/win32/kernel/Text.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/gamelibrary/talk/TalkCommandCode.h"
#include "tools/talkscript/tests/TalkScriptTesting.h"

namespace VostGameSDK4th::Tools {
namespace {

using Testing::Assemble;
using Testing::Bytes;
using Testing::BytesOf;
using Testing::ReassembledBytes;
using Testing::Utf8;

std::vector<ScriptCommand> Records(const std::string& source) {
  const Bytes bytes = Assemble(source);
  std::vector<ScriptCommand> records;
  EXPECT_TRUE(GameLibrary::ReadCompiledScript(bytes.data(), bytes.size(), records));
  return records;
}

TEST(TalkScriptAssembler, LinesBecomeRecordsAfterTheStartRecord) {
  const auto records = Records(Utf8(
      u8"// a comment line, then a blank one\n"
      "\n"
      "top: ShowMsg s0=\"太郎\" s1=\"「はい」\\n\\\"x\\\"\" s2=\"voice\\\\a001\" i0=100 i1=-20\n"
      "  Wait i0=0x10 i31=2147483647 next=top   // back to the top\r\n"
      "IsPlayView b0=top b15=end b3=12 spare1=7 spare2=4294967295\n"
      "57 text=\"自前\"\n"
      "Comment id=40 next=9\n"));
  ASSERT_EQ(6u, records.size());
  EXPECT_EQ(1u, records[0].id);
  EXPECT_EQ(0, records[0].code);
  EXPECT_EQ(2u, records[0].nextId);
  EXPECT_EQ("", records[0].text);

  EXPECT_EQ(2u, records[1].id);
  EXPECT_EQ(5, records[1].code);
  EXPECT_EQ("\x91\xBE\x98\x59", records[1].strArgs[0]);
  EXPECT_EQ("\x81\x75\x82\xCD\x82\xA2\x81\x76\n\"x\"", records[1].strArgs[1]);
  EXPECT_EQ("voice\\a001", records[1].strArgs[2]);
  EXPECT_EQ(100, records[1].intArgs[0]);
  EXPECT_EQ(-20, records[1].intArgs[1]);
  EXPECT_EQ(3u, records[1].nextId);
  std::string source;
  ASSERT_TRUE(vost::kernel::Utf8ToCp932(
      Utf8(u8"top: ShowMsg s0=\"太郎\" s1=\"「はい」\\n\\\"x\\\"\" s2=\"voice\\\\a001\" i0=100 i1=-20"), source));
  EXPECT_EQ(source, records[1].text);

  EXPECT_EQ(16, records[2].intArgs[0]);
  EXPECT_EQ(2147483647, records[2].intArgs[31]);
  EXPECT_EQ(2u, records[2].nextId);
  EXPECT_EQ("Wait i0=0x10 i31=2147483647 next=top   // back to the top", records[2].text);

  EXPECT_EQ(60, records[3].code);
  EXPECT_EQ(2u, records[3].branchIds[0]);
  EXPECT_EQ(0u, records[3].branchIds[15]);
  EXPECT_EQ(12u, records[3].branchIds[3]);
  EXPECT_EQ(7u, records[3].spare[0]);
  EXPECT_EQ(4294967295u, records[3].spare[1]);
  EXPECT_EQ(5u, records[3].nextId);

  EXPECT_EQ(57, records[4].code);
  EXPECT_EQ("\x8E\xA9\x91\x4F", records[4].text);
  EXPECT_EQ(40u, records[4].nextId);  // the following line's id

  EXPECT_EQ(40u, records[5].id);
  EXPECT_EQ(9u, records[5].nextId);
}

// Shown text keeps the code page's reading of a character whose two-byte Shift-JIS code reads back
// as its full-width form: stored as that code, written back as the form, which reassembles alike.
TEST(TalkScriptAssembler, ShownTextKeepsTheCodePagesReadingOfFullWidthForms) {
  const std::vector<ScriptCommand> records =
      Records(Utf8(u8"ShowMsg s0=\"\u301C\u2212\u2016\u00A2\u00A3\u00AC\u2014\" s1=\"\u3042\u301C\" // \u301C\n"));
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ("\x81\x60\x81\x7C\x81\x61\x81\x91\x81\x92\x81\xCA\x81\x5C", records[1].strArgs[0]);
  EXPECT_EQ("\x82\xA0\x81\x60", records[1].strArgs[1]);
  EXPECT_TRUE(records[1].text.ends_with("// \x81\x60"));
  const std::string source = DisassembleTalkScript(records);
  EXPECT_NE(source.find(Utf8(u8"s0=\"\uFF5E\uFF0D\u2225\uFFE0\uFFE1\uFFE2\u2015\"")), std::string::npos) << source;
  EXPECT_EQ(BytesOf(records), Assemble(source));
}

// A byte-order mark before the first line is skipped; ids that no other record has are kept,
// id 1 without the start record, and id 0 (a record that takes a fresh id at loading) as often
// as it comes on lines without a label.
TEST(TalkScriptAssembler, AByteOrderMarkIsSkippedAndUnsharedIdsAreKept) {
  EXPECT_EQ(Assemble(Utf8(u8"\uFEFFWait i0=3\n")), Assemble("Wait i0=3\n"));
  const std::vector<ScriptCommand> records = Records(".nostart\nWait id=1\nWait id=0\nWait id=0\nWait\nWait id=9\n");
  ASSERT_EQ(5u, records.size());
  const uint32_t ids[] = {1, 0, 0, 5, 9};
  for (size_t k = 0; k < records.size(); ++k) EXPECT_EQ(ids[k], records[k].id) << k;
}

TEST(TalkScriptAssembler, EveryCommandOfTheTableAssemblesByItsName) {
  std::string source;
  for (const auto& entry : GameLibrary::kTalkCommandCodes) source += std::string(entry.name) + "\n";
  const auto records = Records(source);
  ASSERT_EQ(std::size(GameLibrary::kTalkCommandCodes) + 1, records.size());
  for (size_t i = 0; i < std::size(GameLibrary::kTalkCommandCodes); ++i) {
    const int code = GameLibrary::kTalkCommandCodes[i].code;
    EXPECT_EQ(code == 1 ? 0 : code, records[i + 1].code) << GameLibrary::kTalkCommandCodes[i].name;
  }
  EXPECT_EQ(nullptr, GameLibrary::GetTalkCommandName(57));
  EXPECT_EQ(nullptr, GameLibrary::GetTalkCommandName(200));
  EXPECT_EQ(nullptr, GameLibrary::GetTalkCommandName(-1));
  EXPECT_STREQ("BeginMovie", GameLibrary::GetTalkCommandName(100));
}

class TalkScriptFiles : public Base::File::FileTreeTest {};

TEST_F(TalkScriptFiles, BadLinesNameFileLineAndColumnAndWriteNothing) {
  const struct {
    const char8_t* source;
    const char8_t* message;  // after "<file>:"
  } cases[] = {
      {u8"Wait\nShowMessage i0=1\n", u8"2:1: unknown command 'ShowMessage'"},
      {u8"Wait i32=1\n", u8"1:6: argument index out of range in 'i32' (0-31)"},
      {u8"Wait s32=\"a\"\n", u8"1:6: argument index out of range in 's32' (0-31)"},
      {u8"IsPlayView b16=end\n", u8"1:12: argument index out of range in 'b16' (0-15)"},
      {u8"Wait\n  IsPlayView b0=nowhere\n", u8"2:17: undefined label 'nowhere'"},
      {u8"a: Wait\nWait next=b\na: Wait\n", u8"3:1: label 'a' is defined twice"},
      {u8"Wait i0=12x\n", u8"1:9: bad number '12x'"},
      {u8"Wait i0=2147483648\n", u8"1:9: bad number '2147483648'"},
      {u8"Wait id=-1\n", u8"1:9: bad number '-1'"},
      {u8"Wait i0=\n", u8"1:9: bad number ''"},
      {u8"ShowMsg s1=\"あいう\n", u8"1:12: unterminated string"},
      {u8"ShowMsg s1=\"ab\\\"\n", u8"1:12: unterminated string"},
      {u8"ShowMsg s0=\"太郎\" s1=\"caf\xC3\xA9\"\n", u8"1:24: a character that Shift-JIS lacks"},
      {u8"Wait // \xF0\x9F\x98\x80\n", u8"1:9: a character that Shift-JIS lacks"},
      // Shown text refuses a character stored as another plain one; a file name any character
      // that does not spell exactly, the name as written.
      {u8"ShowMsg s1=\"\u00A5100\"\n", u8"1:13: a character that Shift-JIS stores as another (\u00A5 reads back as \\)"},
      {u8"Wait // \u203E\n", u8"1:9: a character that Shift-JIS stores as another (\u203E reads back as ~)"},
      {u8"LoadBg s0=\"bg\\\\\u301C.bmp\"\n",
       u8"1:16: the file name \"bg\\\\\u301C.bmp\" has no exact Shift-JIS spelling (\u301C, which Shift-JIS stores as the "
       "code of \uFF5E, another character)"},
      {u8"ShowMsg s2=\"v\u2212\\x41\"\n",
       u8"1:14: the file name \"v\u2212\\x41\" has no exact Shift-JIS spelling (\u2212, which Shift-JIS stores as the code "
       "of \uFF0D, another character)"},
      {u8"PlayBGM s0=\"\\x41\u00A5.ogg\"\n",
       u8"1:17: the file name \"\\x41\u00A5.ogg\" has no exact Shift-JIS spelling (\u00A5, which Shift-JIS stores as the "
       "code of \\, another character)"},
      {u8"LoadSc s0=\"\u00FC.bmp\"\n",
       u8"1:12: the file name \"\u00FC.bmp\" has no exact Shift-JIS spelling (\u00FC, which Shift-JIS lacks)"},
      {u8"10 s0=\"\uE03F.bmp\"\n",  // its code carries a byte of a name on disk
       u8"1:8: the file name \"\uE03F.bmp\" has no exact Shift-JIS spelling (\uE03F, which Shift-JIS lacks)"},
      {u8"ShowMsg s1=\"a\\q\"\n", u8"1:14: unknown escape '\\q'"},
      {u8"ShowMsg s1=\"\\x00\"\n", u8"1:13: a string cannot hold a NUL"},
      {u8"Wait i0=1 i0=2\n", u8"1:11: 'i0' is given twice"},
      {u8"Wait frames=3\n", u8"1:6: unknown field 'frames'"},
      {u8"Wait .nostart\n", u8"1:6: a field 'name=value' was expected"},
      {u8"Wait\n.nostart\n", u8"2:1: '.nostart' must come before the first record"},
      {u8"end: Wait\n", u8"1:1: 'end' is not a label: it names the end of the script"},
      {u8"Wait i0=1\"x\"\n", u8"1:10: a blank must follow each value"},
      // Ids two records share: a link would find the first, maybe the linking line itself.
      {u8"Wait id=3\nWait\n", u8"1:6: id 3 is also the id of line 2"},
      {u8"Wait\nWait id=2\n", u8"2:6: id 2 is also the id of line 1"},
      {u8"Wait id=7\n\nWait id=7\n", u8"3:6: id 7 is also the id of line 1"},
      {u8"Wait id=1\n", u8"1:6: id 1 is the start record's (without '.nostart')"},
      {u8"a: Wait id=0\n", u8"1:9: id 0 names the end of the script: a labelled line cannot take it"},
      // Shared ids, allowed: a label still names only a line that links find.
      {u8"Wait\n.sharedids\n", u8"2:1: '.sharedids' must come before the first record"},
      {u8".sharedids\nWait\nb: Wait id=2\n", u8"3:1: label 'b' is on a line sharing id 2 with line 2, which links find first"},
      {u8".sharedids\nb: Wait id=1\n", u8"2:1: label 'b' is on a line sharing id 1 with the start record, which links find first"},
      {u8".sharedids now\n", u8"1:12: nothing may follow '.sharedids'"},
      {u8"\uFEFFWait i0=x\n", u8"1:9: bad number 'x'"},  // after a byte-order mark
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.message));
    Put("bad.txt", Utf8(c.source));
    std::string message;
    EXPECT_FALSE(AssembleTalkScriptFile(Disk("bad.txt").string(), Disk("out.bin").string(), message));
    EXPECT_EQ(Disk("bad.txt").string() + ":" + Utf8(c.message), message);
    EXPECT_FALSE(std::filesystem::exists(Disk("out.bin")));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(m_Root), std::filesystem::directory_iterator()));
  }
}

// Arguments the player ignores and strings it needs are warned about by line; the script is
// written all the same, as the player runs it.
TEST_F(TalkScriptFiles, ArgumentsACommandIgnoresOrLacksAreWarnedByLine) {
  Put("w.txt", Utf8(u8"EndShake i0=3 s0=\"x\"\n"
                    "LoadBg\n"
                    "LoadBg s0=\"\" i0=0\n"
                    "ShowMsg s0=\"\" s1=\"a\" i1=-5 // a speaker may be unnamed\n"
                    "Comment i5=1 s9=\"x\" b3=end\n"
                    "IsPlayView b0=end b1=end\n"
                    "57 i3=1\n"
                    "10 s0=\"bg\\\\a.bmp\" s1=\"b\"\n"
                    "BeginParticle1 i0=1 i9=2 s1=\"p.bmp\" i10=1\n"));
  std::string message;
  std::vector<std::string> warnings;
  ASSERT_TRUE(AssembleTalkScriptFile(Disk("w.txt").string(), Disk("w.bin").string(), message, &warnings)) << message;
  const std::string file = Disk("w.txt").string();
  const std::vector<std::string> expected = {
      file + ":1: EndShake does not take i0, s0: ignored",
      file + ":2: LoadBg needs s0, which is not given",
      file + ":3: LoadBg does not take i0: ignored",
      file + ":3: LoadBg needs s0, which is empty",
      file + ":6: IsPlayView does not take b1: ignored",
      file + ":8: LoadBg does not take s1: ignored",
      file + ":9: BeginParticle1 does not take i10: ignored",
      file + ":9: BeginParticle1 needs s0, which is not given",
  };
  EXPECT_EQ(expected, warnings);
  std::string plain;
  ASSERT_TRUE(vost::kernel::Utf8ToCp932("EndShake i0=3 s0=\"x\"", plain));
  const Bytes written = GetBytes("w.bin");
  std::vector<ScriptCommand> records;
  ASSERT_TRUE(GameLibrary::ReadCompiledScript(written.data(), written.size(), records));
  ASSERT_EQ(10u, records.size());
  EXPECT_EQ(3, records[1].intArgs[0]);
  EXPECT_EQ(plain, records[1].text);

  // The same warnings when a tool loads the source to play it.
  std::vector<uint8_t> loaded;
  std::vector<std::string> again;
  ASSERT_TRUE(LoadTalkScriptFile(file, loaded, message, nullptr, &again)) << message;
  EXPECT_EQ(expected, again);
  EXPECT_EQ(written, loaded);
}

// The table of what each command reads holds every string that names a file.
TEST(TalkScriptAssembler, EveryFileAStringNamesIsAnArgumentOfItsCommand) {
  for (const GameLibrary::TalkCommandFile& file : GameLibrary::kTalkCommandFiles) {
    const GameLibrary::TalkCommandCode* command = GameLibrary::FindTalkCommand(file.code);
    ASSERT_NE(nullptr, command) << file.code;
    EXPECT_TRUE(command->strings & GameLibrary::Slot(file.slot)) << command->name << " s" << file.slot;
  }
}

TEST_F(TalkScriptFiles, AssembledFileDisassemblesToASourceOfTheSameBytes) {
  Put("a.txt", Utf8(u8"ShowMsg s0=\"太郎\" s1=\"こんにちは\" i0=100\nloop: Wait i0=500 next=loop\n"));
  std::string message, text;
  ASSERT_TRUE(AssembleTalkScriptFile(Disk("a.txt").string(), Disk("a.bin").string(), message)) << message;
  ASSERT_TRUE(DisassembleTalkScriptFile(Disk("a.bin").string(), Disk("b.txt").string(), text, message)) << message;
  const Bytes written = GetBytes("b.txt");
  EXPECT_EQ(text, std::string(written.begin(), written.end()));
  EXPECT_EQ(Utf8(u8"ShowMsg s0=\"太郎\" s1=\"こんにちは\" i0=100\nr3: Wait i0=500 next=r3 text=\"loop: Wait i0=500 next=loop\"\n"), text);
  ASSERT_TRUE(AssembleTalkScriptFile(Disk("b.txt").string(), Disk("b.bin").string(), message)) << message;
  EXPECT_EQ(GetBytes("a.bin"), GetBytes("b.bin"));

  PutBytes("damaged.bin", {'V', 'O', 'S', 'T'});
  EXPECT_FALSE(DisassembleTalkScriptFile(Disk("damaged.bin").string(), Disk("c.txt").string(), text, message));
  EXPECT_EQ(Disk("damaged.bin").string() +
                ": not a compiled talk script (wrong magic, or a count or a length runs past the end)",
            message);
  EXPECT_FALSE(std::filesystem::exists(Disk("c.txt")));
}

// A script given in either form loads as the same compiled bytes; a bad source names its place.
TEST_F(TalkScriptFiles, EitherFormLoadsAsTheCompiledScript) {
  Put("a.txt", Utf8(u8"ShowMsg s0=\"太郎\" s1=\"こんにちは\" i0=100\nWait i0=500\n"));
  std::string message;
  ASSERT_TRUE(AssembleTalkScriptFile(Disk("a.txt").string(), Disk("a.bin").string(), message)) << message;
  std::vector<uint8_t> fromText, fromCompiled;
  ASSERT_TRUE(LoadTalkScriptFile(Disk("a.txt").string(), fromText, message)) << message;
  ASSERT_TRUE(LoadTalkScriptFile(Disk("a.bin").string(), fromCompiled, message)) << message;
  EXPECT_EQ(fromText, GetBytes("a.bin"));
  EXPECT_EQ(fromCompiled, GetBytes("a.bin"));

  Put("bad.txt", Utf8(u8"Wait\nShowMsg s1=\"あいう\n"));
  std::vector<uint8_t> none;
  EXPECT_FALSE(LoadTalkScriptFile(Disk("bad.txt").string(), none, message));
  EXPECT_EQ(Disk("bad.txt").string() + ":2:12: unterminated string", message);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(LoadTalkScriptFile(Disk("missing.txt").string(), none, message));
  EXPECT_EQ(Disk("missing.txt").string() + ": cannot be read (No such file or directory)", message);
}

// Records no source of ours would make: explicit ids, repeated ids (0, and others as compiled
// files may share them), spare values, links to nothing, codes outside the table, texts of their
// own, bytes that are not Shift-JIS, no start.
std::vector<ScriptCommand> GeneratedRecords(uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](std::initializer_list<uint32_t> values) { return *(values.begin() + random() % values.size()); };
  // Among them a wave dash (0x8160) and a code that carries a byte of a name on disk (0xF080),
  // in file names too (LoadBg's s0), which must spell exactly.
  const std::string strings[] = {"", "abc", "\x91\xBE\x98\x59", "\x87\x90\x81\xE0", "\xFF\x80\xA0", "\x82",
                                 "a\\b\"c\n\t\r", "\xB1\xB2 half", "\x81\x40", "bg\\\x81\x60\xF0\x80.bmp"};
  std::vector<ScriptCommand> records(1 + random() % 12);
  for (ScriptCommand& record : records) {
    record.id = pick({0, 1, 2, 3, 5, 7, 1000, 0xFFFFFFFF, 11, 12, 13, 14});
    record.code = static_cast<int32_t>(pick({0, 1, 2, 5, 10, 57, 199, 250, 0xFFFFFFFF, 0x80000000}));
    record.spare[0] = pick({0, 0, 9, 0xFFFFFFFF});
    record.spare[1] = pick({0, 0, 1});
    record.nextId = pick({0, 1, 2, 3, 5, 99});
    for (int i = 0; i < 4; ++i) {
      record.intArgs[random() % 32] = static_cast<int32_t>(random());
      record.strArgs[random() % 32] = strings[random() % std::size(strings)];
      record.branchIds[random() % 16] = pick({0, 2, 3, 7, 1000, 42});
    }
    record.text = strings[random() % std::size(strings)];
  }
  return records;
}

// Records sharing an id, which the player reads (links find the first): the source says
// '.sharedids' and comes back as the same bytes. The fuzz harness's finding among them.
TEST(TalkScriptDisassembler, RecordsSharingAnIdComeBackAsTheSameBytes) {
  // A Wait, or the start record the assembler adds (code 0, no branch) when `code` is 0.
  auto record = [](uint32_t id, uint32_t next, uint32_t branch, int32_t code = 2) {
    ScriptCommand r;
    r.id = id;
    r.code = code;
    r.nextId = next;
    r.branchIds[0] = branch;
    r.text = code ? "Wait" : "";
    return r;
  };
  const struct {
    const char* what;
    std::vector<ScriptCommand> records;
    const char* text;
  } cases[] = {
      {"a line's automatic id again", {record(1, 2, 0, 0), record(2, 2, 0), record(2, 0, 0)},
       ".sharedids\nWait\nWait id=2 text=\"Wait\"\n"},
      {"the start record's id", {record(1, 5, 0, 0), record(5, 1, 1), record(1, 0, 5)},
       ".sharedids\nr5: Wait id=5 b0=1 text=\"Wait\"\nWait id=1 b0=r5 text=\"Wait\"\n"},
      {"no start", {record(7, 7, 7), record(7, 5, 0)},
       ".nostart\n.sharedids\nr7: Wait id=7 b0=r7 text=\"Wait\"\nWait id=7 next=5 text=\"Wait\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = BytesOf(c.records);
    EXPECT_EQ(c.text, DisassembleTalkScript(c.records));
    EXPECT_EQ(bytes, ReassembledBytes(bytes));
  }
}

TEST(TalkScriptDisassembler, GeneratedFilesComeBackAsTheSameBytes) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const Bytes bytes = BytesOf(GeneratedRecords(seed));
    const Bytes again = ReassembledBytes(bytes);
    ASSERT_EQ(bytes, again) << "seed " << seed;
  }
  // The start record the assembler adds, alone and before lines, is left implicit.
  EXPECT_EQ("", DisassembleTalkScript(Records("")));
  EXPECT_EQ(".nostart\n", DisassembleTalkScript({}));
  EXPECT_EQ("Wait\n", DisassembleTalkScript(Records("Wait")));
}

}  // namespace
}  // namespace VostGameSDK4th::Tools
