// A talk manager with its real parts on the headless device, over a folder of small pictures,
// window settings and scripts assembled from their text form; keys and the wheel are doubles the
// tests press.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sdk/base/file/AppInitializer.h"
#include "sdk/gamebase/tests/GameBaseFixture.h"
#include "sdk/gamebase/text/tests/GlyphDoubles.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "tools/talkscript/TalkScriptText.h"

namespace VostGameSDK4th::GameLibrary::TalkTesting {

// Keys held and pushed as the test says; a push lasts one query round.
class FakeKeys : public Base::Input::IKeyBase {
 public:
  // Nothing is polled: the two sets are the whole state. A key in pushed does not count as down,
  // so a test that needs both puts it in both.
  bool Update() override { return true; }
  bool IsDown(int key) override { return down.count(key) != 0; }
  bool IsPush(int key) override { return pushed.count(key) != 0; }
  bool IsRelease(int) override { return false; }
  // Frame() empties pushed after the update, while down keeps its keys until the test removes
  // them.
  std::set<int> down, pushed;
};

// A mouse whose only input is the wheel value the test sets.
class FakeMouse : public Base::Input::IMouse {
 public:
  bool Update() override { return true; }
  bool IsDown(int) override { return false; }
  bool IsPush(int) override { return false; }
  bool IsRelease(int) override { return false; }
  bool SetPos(POINT) override { return true; }
  bool SetPosXY(int, int) override { return true; }
  POINT GetPos() override { return POINT{0, 0}; }
  void GetPosXY(int* x, int* y) override { *x = *y = 0; }
  bool IsDownL() override { return false; }
  bool IsDownR() override { return false; }
  bool IsDownM() override { return false; }
  bool IsPushL() override { return false; }
  bool IsPushR() override { return false; }
  bool IsPushM() override { return false; }
  bool IsReleaseL() override { return false; }
  bool IsReleaseR() override { return false; }
  bool IsReleaseM() override { return false; }
  // Each query within a frame gets the same value; Frame() sets it back to 0 afterwards.
  int GetWheel() override { return wheel; }
  void SetGuardTime(DWORD) override {}
  void SetGuardFrame(int) override {}
  bool IsGuard() override { return false; }
  bool IsEnable() override { return true; }
  int wheel = 0;
};

class TalkManagerFixture : public GameBaseTesting::GameBaseFixture {
 protected:

  // The order matters: the files and the current directory are ready before the initializer is
  // built, and the configuration and key bindings before Make() hands them to the manager.
  void SetUp() override {
    GameBaseFixture::SetUp();
    GetCurrentDirectoryA(sizeof m_Cwd, m_Cwd);
    Put("cfg/init.ini", Settings());
    Put("decl.txt", "");
    for (const char* name : {"win.bmp", "mark.bmp", "plate.bmp"}) Picture(name, 64, 16);
    Put("cfg/voice_type.ini", "#type 3\na\n##\n#type 13\nb\n##\n");
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
    m_Initializer = std::make_unique<Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    // Making the folder current again keeps relative names resolving there even if building the
    // initializer moved the current directory.
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
    m_ConfigHolder = std::make_unique<CConfigData>();
    // The defaults go in first, so that they cannot overwrite the values set below.
    Config().SetDefaultConfig();
    Config().m_ScreenWidth = 1280;
    Config().m_ScreenHeight = 720;
    Config().m_FPS = 60;
    Config().ConfigData[CONFIG_SIZE_CLASS] = 0;
    Config().ConfigData[CONFIG_MESSAGE_SPEED] = 100;
    Config().ConfigData[CONFIG_AUTO_SPEED] = 100;
    Config().ConfigData[CONFIG_SKIP_READ_ONLY] = 0;
    Config().ConfigData[CONFIG_EFFECT_SPEED] = 100;
    Config().ConfigData[CONFIG_TIMED_WAITS] = 1;
    Config().ConfigData[CONFIG_EFFECTS] = 1;
    Config().ConfigData[CONFIG_RIGHT_CLICK] = 1;
    // Each key number is bound to the same number on the device, so tests can put the manager's
    // key constants straight into the sets of m_KeyDevice.
    for (int key = 0; key <= CTalkManager::kKeySkip; ++key) m_Keys.Bind(key, &m_KeyDevice, key);
    Make();
  }
  // The manager goes first because it was given raw pointers to the configuration and other
  // members. This also runs when an ASSERT ends SetUp early, where resetting an empty pointer does
  // nothing.
  void TearDown() override {
    m_Manager.reset();
    m_ConfigHolder.reset();
    m_Initializer.reset();
    SetCurrentDirectoryA(m_Cwd);
    GameBaseFixture::TearDown();
  }

  // One name and value per line. The file names are relative and must match those SetUp writes,
  // and the window position of y 600 is what keeps the pointer used by Frame() clear of it.
  static std::string Settings() {
    return "MsgWaitMarkFilename mark.bmp\nMsgWaitMarkPattern 4\nMsgWaitMarkSpeed 0.5\n"
           "MsgWinFilename win.bmp\nMsgWinPosX 0\nMsgWinPosY 600\n"
           "MsgWinButtonPlateFilename plate.bmp\n"
           "MsgNamePosX 40\nMsgNamePosY 560\nMsgStringPosX 60\nMsgStringPosY 600\n"
           "MsgFontSize 24\nMsgMaxCharNum 30\nMsgMaxLineNum 3\nMsgButtonDeclFilename decl.txt\n";
  }

  // A new manager over the current configuration.
  void Make(bool playView = false) {
    // Without this reset the old manager would live until the new one was fully built, both using
    // the same pool and configuration. A reference taken from Manager() before this call is no
    // longer valid after it.
    m_Manager.reset();
    m_Manager = std::make_unique<CTalkManager>(m_ConfigHolder.get(), &m_Pool, &m_Keys, &m_Mouse, playView);
    m_Manager->SetDrawFrame(m_Frame.get());
    CTalkMessageManager& messages = m_Manager->GetMessageManager();
    // A new manager brings new string textures, so the glyph double is set again on each Make(),
    // for names and texts of both the message and the log.
    for (GameBase::CStringTexture* texture :
         {&messages.GetMsgTask().GetNameTexture(), &messages.GetMsgTask().GetTextTexture(),
          &messages.GetLogTask().GetNameTexture(), &messages.GetLogTask().GetTextTexture()})
      texture->SetTextPool(&m_Glyphs);
  }

  void Put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(name)).parent_path());
    // Binary mode keeps the newlines as given, and the temporary stream closes at the end of the
    // statement, so the file is complete when the next reader opens it.
    std::ofstream(m_Folder.Path(name), std::ios::binary) << text;
  }
  // A width x height picture of one colour; the name as the scripts write it.
  std::string Picture(const std::string& name, int width, int height, bmpfixture::Pixel pixel = {40, 80, 120, 0}) {
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(name)).parent_path());
    // The outer vector holds the rows and the inner one the pixels of a row.
    m_Folder.Write(name, bmpfixture::MakeBmp(std::vector(size_t(height), std::vector(size_t(width), pixel)), 24));
    std::string file = name;
    // Only the returned name changes: "bg/a.bmp" is written under that path and comes back as
    // "bg\a.bmp".
    for (char& c : file)
      if (c == '/') c = '\\';
    return file;
  }
  // The source assembled into the file.
  void Script(const std::string& file, const std::string& source) {
    std::vector<ScriptCommand> records;
    Tools::TalkScriptError error;
    // On a source error this leaves Script() alone, before a file is written; the calling test
    // goes on with the failure recorded.
    ASSERT_TRUE(Tools::AssembleTalkScript(source, records, error)) << error.line << ": " << error.message;
    const std::vector<uint8_t> bytes = WriteCompiledScript(records);
    m_Folder.Write(file, std::vector<BYTE>(bytes.begin(), bytes.end()));
  }

  // One frame as a story scene runs it: input (the pointer away from the window), then the
  // update; pushes last one frame.
  bool Frame(bool decide = false, bool cancel = false, bool allowAdvance = true) {
    // The pointer is at the middle of the 1280 wide screen, well above the window. Pushed keys and
    // the wheel are cleared only after Update(), so both calls see them.
    const bool used = m_Manager->UpdateInput(decide, cancel, allowAdvance, 640, 100);
    m_Manager->Update();
    m_KeyDevice.pushed.clear();
    m_Mouse.wheel = 0;
    return used;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Frames until the condition holds; the count, or -1 after `limit`.
  template <class Condition>
  int FramesUntil(Condition condition, int limit = 2000) {
    // The frame runs before the check, so the result is at least 1 even if the condition already
    // held. A condition that first holds after the third frame gives 3.
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (condition()) return i;
    }
    return -1;
  }

  CTalkManager& Manager() { return *m_Manager; }
  CConfigData& Config() { return *m_ConfigHolder; }
  CTalkMessageManager& Messages() { return m_Manager->GetMessageManager(); }
  CTalkCgImageManager& Cg() { return m_Manager->GetCgManager(); }
  // This refers to the manager's live data, so a test that compares across frames has to copy it
  // first.
  const MSG_INFO& Current() { return Messages().GetData().m_Current; }
  uint32_t Position() { return uint32_t(m_Manager->GetCommandControl().GetCurrentId()); }
  GameBase::CStringTexture& Text() { return Messages().GetMsgTask().GetTextTexture(); }

  bmpfixture::Folder m_Folder;
  char m_Cwd[4096] = {};
  char m_CommandLine[8] = "talk";
  std::unique_ptr<Base::AppFrame::CAppInitializer> m_Initializer;
  std::unique_ptr<CConfigData> m_ConfigHolder;
  GameBase::CTexturePool m_Pool;
  FakeKeys m_KeyDevice;
  Base::Input::CVirtualKey m_Keys;
  FakeMouse m_Mouse;
  GameBaseTesting::FixedGlyphPool m_Glyphs;
  // Declared last and so destroyed first, before the pool, keys and mouse it was given pointers
  // to.
  std::unique_ptr<CTalkManager> m_Manager;
};

}  // namespace VostGameSDK4th::GameLibrary::TalkTesting
