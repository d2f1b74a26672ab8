// The command control on scripts made with the assembler: a translator whose behaviour the
// record's integers give stands in for the command set.
#include "sdk/gamelibrary/talk/ScriptCommandControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/d3d8/TestHooks.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/gamelibrary/talk/TalkCommandCode.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/tests/WindowApp.h"
#include "tools/talkscript/tests/TalkScriptTesting.h"

namespace VostGameSDK4th::Tools {
namespace {

using GameLibrary::CScriptCommandControl;
using GameLibrary::IScriptTranslator;
using GameLibrary::IScriptTranslatorFactory;
using Testing::Assemble;
using Testing::Bytes;
namespace G3D = Base::Graphics::Graphics3D;

// The whole log line expected when Create() answers null. It is compared exactly, so it must
// change together with the message the control logs.
const char kUnknownCode[] = "CScriptCommandControl::Execute() IScriptTranslatorFactory::Create()に失敗";

// i0: the result; i1: how many runs answer 0 (not finished) first; i2 non-zero: seek branch 0
// before answering; i3 non-zero: lose the device during the first run.
class ScriptedFactory : public IScriptTranslatorFactory, public IScriptTranslator {
 public:
  // One object is both the factory and the translator of each code that has a name. A code without
  // one, such as 57, gets null and takes the control's path for unknown codes.
  IScriptTranslator* Create(int code) override { return GameLibrary::GetTalkCommandName(code) ? this : nullptr; }
  // Nothing is freed, since the translator is the factory itself. The count shows which runs the
  // control treated as finished.
  void Release(IScriptTranslator*) override { ++releases; }

  // The tests pin down what the control does with each result: 0 keeps the position and runs the
  // record again on the next call, 1 moves on and ends the call, 2 moves on and continues in the
  // same call, and 4 continues from wherever Seek() put the position.
  int Execute(ScriptCommand& command) override {
    runs.push_back(command.id);
    // Counted per id from 1, so i1=3 answers 0 on runs 1 to 3 and gives i0 on run 4.
    const int run = ++m_RunsOf[command.id];
    // Limited to the first run, so the repeat after the reset can finish. Tests that leave the
    // device null are not affected.
    if (command.intArgs[3] && run == 1 && device) vost::d3d8::LoseDevice(device, TRUE);
    if (run <= command.intArgs[1]) return 0;
    // Reached only on the finishing run. A branch that was not given is 0, and seeking 0 ends the
    // script.
    if (command.intArgs[2]) control->Seek(static_cast<int>(command.branchIds[0]));
    return command.intArgs[0];
  }

  // Ids start over with each script, so old counts would make a new record 2 skip its unfinished
  // runs.
  void Forget() { m_RunsOf.clear(); }

  CScriptCommandControl* control = nullptr;
  IDirect3DDevice8* device = nullptr;
  std::vector<uint32_t> runs;
  int releases = 0;

 private:
  std::map<uint32_t, int> m_RunsOf;
};

class ScriptCommandControlTest : public Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    m_Factory.control = &m_Control;
  }

  // Returns the result of Load() so that damaged files can be tried too. It leaves the run counts
  // alone, unlike LoadSource().
  bool LoadBytes(const Bytes& bytes) {
    PutBytes("script.bin", bytes);
    return m_Control.Load(Win("script.bin"));
  }
  void LoadSource(const std::string& source) {
    m_Factory.Forget();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(LoadBytes(Assemble(source)));
  }

  // Runs one call; the runs it made.
  std::vector<uint32_t> Step(bool expected = true) {
    // Cleared first, so the returned list holds the runs of this call alone. `expected` is the
    // answer of Execute(): true while there was a record to handle, false once the script had
    // already ended.
    m_Factory.runs.clear();
    EXPECT_EQ(expected, m_Control.Execute(m_ReportedId));
    return m_Factory.runs;
  }

  using Runs = std::vector<uint32_t>;
  // Declared before the control, which is given its address, so it is built first and destroyed
  // last.
  ScriptedFactory m_Factory;
  CScriptCommandControl m_Control{&m_Factory};
  // Step() does not reset this, so -1 means that no call so far has reported an id.
  int m_ReportedId = -1;
  LogCapture m_Log;
};

TEST_F(ScriptCommandControlTest, HeaderWithNoRecordsLoadsAndHasNothingToRun) {
  LoadSource(".nostart\n");
  EXPECT_EQ(0u, m_Control.GetCommandCount());
  EXPECT_EQ(Win("script.bin"), m_Control.GetFileName());
  EXPECT_EQ(Runs{}, Step(false));
  EXPECT_EQ(-1, m_ReportedId);
}

TEST_F(ScriptCommandControlTest, StartRecordAloneIsPassedWithoutRunning) {
  LoadSource("");
  ASSERT_EQ(1u, m_Control.GetCommandCount());
  EXPECT_EQ(1, m_Control.GetCurrentId());
  EXPECT_EQ(Runs{}, Step(true));
  EXPECT_EQ(-1, m_ReportedId);  // the start record is not reported
  EXPECT_EQ(nullptr, m_Control.GetCurrent());
  EXPECT_EQ(0, m_Control.GetCurrentId());
  EXPECT_EQ(Runs{}, Step(false));
}

TEST_F(ScriptCommandControlTest, LinksToMissingIdsEndTheScriptAfterTheirRecord) {
  // The start record has id 1, so these lines are 2 and 3. Links to 99 and 98 become 0 at loading,
  // while b15=3 names a real record and stays.
  LoadSource("Wait i0=2 next=99 b0=98 b15=3\nWait i0=2\n");
  EXPECT_EQ(0u, m_Control._Find(2)->nextId);
  EXPECT_EQ(0u, m_Control._Find(2)->branchIds[0]);
  EXPECT_EQ(3u, m_Control._Find(2)->branchIds[15]);
  EXPECT_EQ(Runs{2}, Step());
  EXPECT_EQ(0, m_Control.GetCurrentId());
  EXPECT_EQ(Runs{}, Step(false));
}

TEST_F(ScriptCommandControlTest, RecordsStoredWithoutAnIdGetFreshOnes) {
  LoadSource(".nostart\nComment id=1\nComment id=5\nComment id=0 text=\"third\"\n");
  ASSERT_NE(nullptr, m_Control._Find(6));
  EXPECT_EQ("third", m_Control._Find(6)->text);
  EXPECT_EQ(6u, m_Control._Find(6)->id);
  // The record without an id comes first here and gets 3. The position still starts at id 1, not
  // at the first record of the file.
  LoadSource(".nostart\nComment id=0 text=\"first\"\nComment id=1\n");
  ASSERT_NE(nullptr, m_Control._Find(3));
  EXPECT_EQ("first", m_Control._Find(3)->text);
  EXPECT_EQ(m_Control._Find(1), m_Control.GetCurrent());
  EXPECT_EQ(4, m_Control._Append(ScriptCommand{}));  // the largest id is 3
}

TEST_F(ScriptCommandControlTest, CommandsThatContinueRunInOneCallUntilOneYields) {
  // Records 2 and 3 answer 2 and run on; record 4 answers 1 and ends the call. The reported id is
  // the last record run, while the position is already at 5.
  LoadSource("Wait i0=2\nWait i0=2\nWait i0=1\nWait i0=1\n");
  EXPECT_EQ((Runs{2, 3, 4}), Step());
  EXPECT_EQ(4, m_ReportedId);
  EXPECT_EQ(5, m_Control.GetCurrentId());
  EXPECT_EQ(3, m_Factory.releases);
  EXPECT_EQ(Runs{5}, Step());
  EXPECT_EQ(Runs{}, Step(false));
}

TEST_F(ScriptCommandControlTest, UnfinishedCommandRunsAgainOnEveryCall) {
  const struct {
    const char* source;  // the first command answers 0 three times, then finishes
    Runs lastCall;
    int idAfter;
  } cases[] = {
      {"Wait i0=1 i1=3\nWait i0=1\n", {2}, 3},
      {"Wait i0=2 i1=3\nWait i0=1\n", {2, 3}, 0},
      {"Wait i0=4 i1=3 i2=1 b0=last\nComment i0=1\nlast: Wait i0=1\n", {2, 4}, 0},
  };
  // The fixture is shared by the cases, and each one reuses id 2 with three unfinished runs, so
  // each needs the fresh counts LoadSource() gives.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    LoadSource(c.source);
    for (int call = 0; call < 3; ++call) {
      EXPECT_EQ(Runs{2}, Step());
      EXPECT_EQ(2, m_Control.GetCurrentId());
    }
    EXPECT_EQ(c.lastCall, Step());
    EXPECT_EQ(c.idAfter, m_Control.GetCurrentId());
  }
}

TEST_F(ScriptCommandControlTest, JumpRunsTheTargetInTheSameCallAndReportsIt) {
  // The target is record 4, and record 3 is jumped over. The target's first run answers 0, so the
  // position stays there and the second call runs 4 again before 5.
  LoadSource("Wait i0=4 i2=1 b0=target\nWait i0=1\ntarget: Wait i0=2 i1=1\nWait i0=1\n");
  EXPECT_EQ((Runs{2, 4}), Step());
  EXPECT_EQ(4, m_ReportedId);
  EXPECT_EQ(4, m_Control.GetCurrentId());
  EXPECT_EQ((Runs{4, 5}), Step());
  // A jump to nothing ends the script.
  LoadSource("Wait i0=4 i2=1\nWait i0=1\n");
  EXPECT_EQ(Runs{2}, Step());
  EXPECT_EQ(0, m_ReportedId);
  EXPECT_EQ(Runs{}, Step(false));
}

TEST_F(ScriptCommandControlTest, UnknownCodeIsLoggedAndSkippedInTheSameCall) {
  // Record 2 has no translator, so it is neither run nor released; the single release belongs to
  // record 3.
  LoadSource("57 i0=1\nWait i0=1\n");
  m_Log.lines.clear();
  EXPECT_EQ(Runs{3}, Step());
  EXPECT_EQ(std::vector<std::string>{kUnknownCode}, m_Log.lines);
  EXPECT_EQ(3, m_ReportedId);
  EXPECT_EQ(1, m_Factory.releases);
}

TEST_F(ScriptCommandControlTest, SeekingIdZeroOrAMissingIdGoesToTheEnd) {
  LoadSource("Wait i0=1\nWait i0=1\n");
  EXPECT_EQ(nullptr, m_Control.Seek(0));
  EXPECT_EQ(0, m_Control.GetCurrentId());
  EXPECT_EQ(Runs{}, Step(false));
  // Reaching the end is not final: a later Seek() to an existing id puts the position back.
  EXPECT_EQ(3u, m_Control.Seek(3)->id);
  EXPECT_EQ(nullptr, m_Control.Seek(77));
  EXPECT_EQ(nullptr, m_Control.GetCurrent());
}

TEST_F(ScriptCommandControlTest, LoopOfContinuingCommandsEndsTheCallAfterTheBound) {
  LoadSource("loop: Wait i0=2 next=loop\n");
  m_Log.lines.clear();
  // The start record counts as one.
  EXPECT_EQ(size_t(CScriptCommandControl::kMaxCommandsPerCall - 1), Step().size());
  ASSERT_EQ(1u, m_Log.lines.size());
  EXPECT_EQ("CScriptCommandControl::Execute() 65536コマンド続けて実行したため中断", m_Log.lines[0]);
  EXPECT_EQ(2, m_Control.GetCurrentId());
  // This call begins at record 2 instead of the start record, so the full bound is spent on runs.
  EXPECT_EQ(size_t(CScriptCommandControl::kMaxCommandsPerCall), Step().size());
}

TEST_F(ScriptCommandControlTest, ScriptInAnArchiveLoadsAsALooseOneDoes) {
  const Bytes bytes = Assemble(Testing::Utf8(u8"ShowMsg s0=\"太郎\" s1=\"こんにちは\" i0=1\n"));
  // The archive data.pak is addressed as if it were a folder named data.
  PutDirectoryArchive("data.pak", {{"sc\\a.bin", std::string(bytes.begin(), bytes.end())}});
  ASSERT_TRUE(m_Control.Load(Win("data\\sc\\a.bin")));
  ASSERT_NE(nullptr, m_Control._Find(2));
  EXPECT_EQ("\x91\xBE\x98\x59", m_Control._Find(2)->strArgs[0]);
  EXPECT_EQ(Runs{2}, Step());
}

// Offsets into the bytes of "Wait" alone after the start record (the start has empty strings).
constexpr size_t kHeader = GameLibrary::kCompiledScriptHeaderSize;
// The 33 bytes are the lone NULs of the 32 string arguments and the text.
constexpr size_t kStartSize = GameLibrary::kCompiledRecordFixedSize + 33;
constexpr size_t kSecond = kHeader + kStartSize;

TEST_F(ScriptCommandControlTest, DamagedFilesAreRefusedAndLeaveTheControlEmpty) {
  const Bytes good = Assemble("Wait i0=1 text=\"\"\n");
  // Writes little-endian. The record count lies at offset 19, right after the 19 bytes of the
  // magic.
  auto setU32 = [](Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
  };
  const std::string header = "0バイト目: 台本の印か記録数が正しくない";
  // The offset named is where the record begins, not where the bad length lies.
  const std::string second = std::to_string(kSecond) + "バイト目: 記録2/2が途中で終わる";
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string refusal;  // for the log
  } cases[] = {
      {"wrong magic", [](Bytes& b) { b[3] = 'X'; }, header},
      {"non-NUL 19th byte", [](Bytes& b) { b[18] = ' '; }, header},
      {"count past the end", [&](Bytes& b) { setU32(b, 19, 3); }, header},
      {"huge count", [&](Bytes& b) { setU32(b, 19, 0xFFFFFFFF); }, header},
      {"text length past the end", [&](Bytes& b) { setU32(b, kSecond + 212, uint32_t(b.size())); }, second},
      {"last string length past the end", [&](Bytes& b) { setU32(b, b.size() - 5, 2); }, second},
      {"cut inside a record", [](Bytes& b) { b.resize(kSecond + 100); }, header},  // two records cannot fit
      {"cut inside the magic", [](Bytes& b) { b.resize(10); }, "0バイト目: ヘッダーの途中で終わる"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A good script is loaded before each damaged one, so the checks below prove that a refusal
    // also drops what was loaded.
    ASSERT_TRUE(LoadBytes(good));
    EXPECT_EQ("", m_Control.GetLoadRefusal());
    Bytes bad = good;
    c.damage(bad);
    EXPECT_FALSE(LoadBytes(bad));
    EXPECT_EQ(c.refusal, m_Control.GetLoadRefusal());
    EXPECT_EQ(0u, m_Control.GetCommandCount());
    EXPECT_EQ("", m_Control.GetFileName());
    EXPECT_EQ(nullptr, m_Control.GetCurrent());
    EXPECT_EQ(Runs{}, Step(false));
  }
  EXPECT_FALSE(m_Control.Load(Win("missing.bin")));
  EXPECT_EQ("開けない", m_Control.GetLoadRefusal());
}

TEST_F(ScriptCommandControlTest, ZeroLengthsReadAsEmptyAndTheLastByteAlwaysEndsAString) {
  // Offset 212 of a record is its text length, after 53 four-byte values: id, code, next, 2
  // spares, 32 integers and 16 branches. The text itself begins at 216.
  Bytes bytes = Assemble("Wait i0=1 text=\"\" s0=\"abc\"\n");
  // The text: length 0 and no byte.
  bytes[kSecond + 212] = 0;
  // Removes the NUL of the empty text, so the length of str[0] moves to 216 and its "abc" to 220,
  // with the NUL at 223.
  bytes.erase(bytes.begin() + kSecond + 216);
  // str[0] ("abc" and its NUL) with its NUL replaced: the value still ends before the last byte.
  bytes[kSecond + 216 + 4 + 3] = 'd';
  ASSERT_TRUE(LoadBytes(bytes));
  EXPECT_EQ("", m_Control._Find(2)->text);
  EXPECT_EQ("abc", m_Control._Find(2)->strArgs[0]);
}

// Larger than one read (64 KiB): records straddle the reads, loose and packed alike.
TEST_F(ScriptCommandControlTest, LargeScriptsLoadWholeAcrossReads) {
  std::string source;
  // String lengths run from 97 to 396, so record boundaries fall at varied places within the
  // reads.
  for (int i = 0; i < 700; ++i)
    source += "ShowMsg s0=\"" + std::string(97 + i % 300, char('a' + i % 26)) + "\" i0=" + std::to_string(i) + "\n";
  const Bytes bytes = Assemble(source);
  ASSERT_GT(bytes.size(), 4u * 65536);
  std::vector<ScriptCommand> records;
  ASSERT_TRUE(GameLibrary::ReadCompiledScript(bytes.data(), bytes.size(), records));
  PutDirectoryArchive("data.pak", {{"big.bin", std::string(bytes.begin(), bytes.end())}});
  for (const std::string& name : {std::string("script.bin"), std::string("data\\big.bin")}) {
    SCOPED_TRACE(name);
    PutBytes("script.bin", bytes);
    ASSERT_TRUE(m_Control.Load(Win(name)));
    ASSERT_EQ(records.size(), m_Control.GetCommandCount());
    for (const ScriptCommand& record : records) {
      ASSERT_NE(nullptr, m_Control._Find(static_cast<int>(record.id)));
      EXPECT_EQ(record, *m_Control._Find(static_cast<int>(record.id)));
    }
  }
  Bytes cut = bytes;
  // One byte less cuts the last string of the last record, and the whole script must be refused,
  // not just that record.
  cut.pop_back();
  EXPECT_FALSE(LoadBytes(cut));
  EXPECT_EQ(0u, m_Control.GetCommandCount());
}

// The draw frame of a real window: a command that loses the device stops the call before the
// position moves, and runs again once the device is back.
TEST_F(ScriptCommandControlTest, LostDeviceDuringACommandRepeatsItAfterTheReset) {
  setenv("XDG_DATA_HOME", m_Root.c_str(), 1);
  Graphics3DTesting::WindowApp app;
  ASSERT_TRUE(app.Open("TalkScriptTest", 64, 48));
  VostInjectRestore(app.GetHWnd());
  VostInjectFocus(app.GetHWnd(), true);
  VostPumpMessages();
  {
    G3D::CDirect3DDrawFrame frame;
    // The control outlives this frame, so the owner is set back to null before the block ends.
    m_Control.SetOwner(&frame);
    m_Factory.device = G3D::CD3DDeviceReference::GetDevice()->GetDirect3DDevice();
    LoadSource("Wait i0=2 i3=1\nWait i0=1\n");
    // The command answers 2, which would normally run record 3 too. With the device lost, the
    // result is set aside: no move, no release and no reported id.
    EXPECT_EQ(Runs{2}, Step());
    EXPECT_EQ(2, m_Control.GetCurrentId());
    EXPECT_EQ(0, m_Factory.releases);
    EXPECT_EQ(-1, m_ReportedId);
    EXPECT_EQ(Runs{2}, Step());  // still lost: the command runs and stops again
    ASSERT_TRUE(frame.RestoreDevice());
    EXPECT_EQ((Runs{2, 3}), Step());
    EXPECT_EQ(0, m_Control.GetCurrentId());
    m_Control.SetOwner(nullptr);
  }
  // The app is a local object, so it is taken out of the manager before it goes out of scope.
  Base::AppFrame::CAppManager::GetInstance()->UnregisterAppBase(&app);
  app.window.Destroy();
}

}  // namespace
}  // namespace VostGameSDK4th::Tools
