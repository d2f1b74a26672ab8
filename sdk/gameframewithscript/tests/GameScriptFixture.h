// A script object on the headless device, with input devices the tests set, pictures and sounds
// written to a temporary folder, and a Note function through which scripts report values.
#pragma once

#include "sdk/gamebase/tests/GameBaseFixture.h"
#include "sdk/gameframewithscript/GameScript.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace GameFrameWithScriptTesting {

namespace Input = VostGameSDK4th::Base::Input;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using namespace VostGameSDK4th::GameFrameWithScript;

// Keys held now and in the frame before, by Windows code.
class FakeKeyboard : public Input::IKeyboard {
 public:
  bool Update() override { return true; }
  bool IsDown(int key) override { return now.count(key) > 0; }
  bool IsPush(int key) override { return now.count(key) > 0 && before.count(key) == 0; }
  bool IsRelease(int key) override { return now.count(key) == 0 && before.count(key) > 0; }
  int GetState(int) override { return 0; }
  void SetGuardTime(DWORD) override {}
  void SetGuardFrame(int) override {}
  bool IsGuard() override { return false; }
  bool IsEnable() override { return true; }

  std::set<int> now, before;
};

// The cursor, and the left button held now and in the frame before.
class FakeMouse : public Input::IMouse {
 public:
  bool Update() override { return true; }
  bool IsDown(int) override { return IsDownL(); }
  bool IsPush(int) override { return IsPushL(); }
  bool IsRelease(int) override { return IsReleaseL(); }
  bool SetPos(POINT point) override { return SetPosXY(point.x, point.y); }
  bool SetPosXY(int x, int y) override {
    pos = POINT{x, y};
    return true;
  }
  POINT GetPos() override { return pos; }
  void GetPosXY(int* x, int* y) override { *x = pos.x, *y = pos.y; }
  bool IsDownL() override { return down; }
  bool IsDownR() override { return false; }
  bool IsDownM() override { return false; }
  bool IsPushL() override { return down && !wasDown; }
  bool IsPushR() override { return false; }
  bool IsPushM() override { return false; }
  bool IsReleaseL() override { return !down && wasDown; }
  bool IsReleaseR() override { return false; }
  bool IsReleaseM() override { return false; }
  int GetWheel() override { return 0; }
  void SetGuardTime(DWORD) override {}
  void SetGuardFrame(int frames) override { guardFrames = frames; }
  bool IsGuard() override { return guardFrames > 0; }
  bool IsEnable() override { return true; }

  POINT pos{-1, -1};
  bool down = false, wasDown = false;
  int guardFrames = 0;
};

class GameScriptFixture : public GameBaseTesting::GameBaseFixture {
 protected:
  static constexpr int kScreenWidth = 64, kScreenHeight = 48;

  void SetUp() override {
    GameBaseFixture::SetUp();
    m_Config = std::make_unique<VostGameSDK4th::GameLibrary::CConfigData>();
    m_Config->m_ScreenWidth = kScreenWidth;
    m_Config->m_ScreenHeight = kScreenHeight;
    m_Pool = std::make_unique<CTexturePool>();
    m_VirtualKey.Bind(0, &m_Mouse, Input::MOUSE_L);
    m_Script = std::make_unique<CGameScript>();
    m_Script->m_pKeyboard = &m_Keyboard;
    m_Script->m_pMouse = &m_Mouse;
    m_Script->m_pVirtualKey = &m_VirtualKey;
    m_Script->m_pConfig = m_Config.get();
    m_Script->m_pTexturePool = m_Pool.get();
    ASSERT_TRUE(Squirrel().Open());
    m_Script->RegisterFunctions();
    Squirrel().RegisterMemberFunction("Note", &GameScriptFixture::Note, this);
  }
  void TearDown() override {
    m_Script.reset();
    m_Pool.reset();
    GameBaseFixture::TearDown();
  }

  VostGameSDK4th::GameBase::CSquirrel& Squirrel() { return m_Script->GetSquirrel(); }

  // Compiles and runs the text on the script's VM; false on a compile or runtime error.
  bool Run(const std::string& text) {
    HSQUIRRELVM vm = Squirrel().GetVM();
    const SQInteger top = sq_gettop(vm);
    bool ok = SQ_SUCCEEDED(sq_compilebuffer(vm, text.c_str(), SQInteger(text.size()), "test", SQTrue));
    if (ok) {
      sq_pushroottable(vm);
      ok = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
    }
    if (!Squirrel().IsSuspended()) sq_settop(vm, top);
    return ok;
  }
  // The value of a script expression, written with its type: "i:3", "f:0.5", "b:true", "s:x".
  std::string Eval(const std::string& expression) {
    m_Note.clear();
    EXPECT_TRUE(Run("Note(" + expression + ");")) << expression;
    return m_Note;
  }
  int Note(VostGameSDK4th::GameBase::CSquirrel* squirrel) {
    HSQUIRRELVM vm = squirrel->GetVM();
    char text[64];
    switch (sq_gettype(vm, 2)) {
      case OT_INTEGER: std::snprintf(text, sizeof text, "i:%d", squirrel->GetIntArg(0)); break;
      case OT_FLOAT: std::snprintf(text, sizeof text, "f:%g", double(squirrel->GetFloatArg(0))); break;
      case OT_BOOL: std::snprintf(text, sizeof text, "b:%s", squirrel->GetBoolArg(0) ? "true" : "false"); break;
      case OT_STRING: std::snprintf(text, sizeof text, "s:%s", squirrel->GetStringArg(0).c_str()); break;
      default: std::snprintf(text, sizeof text, "other"); break;
    }
    m_Note = text;
    m_Notes.push_back(text);
    return 0;
  }

  // A picture of solid colour in the temporary folder; its path as a script string literal.
  std::string Picture(const std::string& name, int width, int height, bmpfixture::Pixel colour = {255, 255, 255, 0}) {
    std::vector<std::vector<bmpfixture::Pixel>> rows(height, std::vector<bmpfixture::Pixel>(width, colour));
    return "\"" + m_Folder.Write(name, bmpfixture::MakeBmp(rows, 24)) + "\"";
  }
  // A short 16-bit stereo WAVE file of silence.
  std::string Sound(const std::string& name) {
    const DWORD frames = 4410, bytes = frames * 4;
    std::vector<BYTE> file(44 + bytes, 0);
    auto put32 = [&](size_t at, DWORD value) { std::memcpy(&file[at], &value, 4); };
    auto put16 = [&](size_t at, WORD value) { std::memcpy(&file[at], &value, 2); };
    std::memcpy(&file[0], "RIFF", 4), put32(4, 36 + bytes), std::memcpy(&file[8], "WAVEfmt ", 8);
    put32(16, 16), put16(20, 1), put16(22, 2), put32(24, 44100), put32(28, 44100 * 4), put16(32, 4), put16(34, 16);
    std::memcpy(&file[36], "data", 4), put32(40, bytes);
    return "\"" + m_Folder.Write(name, file) + "\"";
  }

  // One frame of the scene: the input moves on, then the script object updates and draws.
  void Frame() {
    m_Script->Update();
    m_Mouse.wasDown = m_Mouse.down;
    m_Keyboard.before = m_Keyboard.now;
  }

  std::unique_ptr<VostGameSDK4th::GameLibrary::CConfigData> m_Config;
  std::unique_ptr<CTexturePool> m_Pool;
  FakeKeyboard m_Keyboard;
  FakeMouse m_Mouse;
  Input::CVirtualKey m_VirtualKey;
  std::unique_ptr<CGameScript> m_Script;
  bmpfixture::Folder m_Folder;
  std::string m_Note;
  std::vector<std::string> m_Notes;
};

}  // namespace GameFrameWithScriptTesting
