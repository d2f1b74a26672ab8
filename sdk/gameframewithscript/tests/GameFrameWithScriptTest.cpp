/*
 * Checks the script-driven frame from its settings file through scene changes, saved games and
 * configuration to its shutdown. Most tests write a small script, start a frame on it and step it
 * by hand, then compare the scene stack, the current scene kind and the global data in which the
 * script left its trace. The record of a scene change is written when the call is made, while the
 * scene itself changes in a later pass of the scene control, so the number of frames between two
 * checks matters. Files have to be written before the frame that reads them is made or run.
 */
#include "sdk/gameframewithscript/tests/FrameFixture.h"

#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

class GameFrameWithScriptTest : public FrameFixture {
 protected:
  // A frame started on `scene.nut`'s function `scene`, and one frame run: the scene is made and
  // initialized (the script runs to its first suspension), then updated once (one more step).
  CGameFrameWithScript& StartScene(const std::string& script) {
    // A test that needs init.ini has to write it before calling this, because MakeFrame below
    // reads it.
    WriteFile("scene.nut", script);
    CGameFrameWithScript& frame = MakeFrame();
    frame.SetStartScript("scene.nut", "scene");
    frame.Start();
    // A script that begins with two Suspend calls is waiting at the second one afterwards, so its
    // next statement runs in the first frame the test steps itself.
    Frames(1);
    return frame;
  }
};

TEST_F(GameFrameWithScriptTest, InitFileKeysAndPhaseWindowList) {
  struct Case {
    const char* text;
    const char* entry;
    const char* title;
    int width, height, x, y;
    std::vector<std::string> phases;
  };
  // In the first case the lower-case key after the list does not replace the entry script. In the
  // second the unclosed list takes the title line as well, but only its first word, so the title
  // stays empty. Each phase list ends with an index past the last file, which reads as an empty
  // name.
  const Case cases[] = {
      {"EntryPointScriptFilename pg\\entry.txt\nTitleSceneScriptFilename pg\\title.txt\n"
       "SaveSmallImageSizeW 154\nSaveSmallImageSizeH 86\nPhaseWinPosX 10\nPhaseWinPosY 400\n"
       "#PhaseWinFilename\nsys\\win0.bmp\nsys\\win1.bmp\n##\nentrypointscriptfilename other.txt\n",
       "pg\\entry.txt", "pg\\title.txt", 154, 86, 10, 400, {"sys\\win0.bmp", "sys\\win1.bmp", ""}},
      // Without "##" the list takes every line left; a key without a value reads 0.
      {"SaveSmallImageSizeW\n#PhaseWinFilename\na.bmp\nTitleSceneScriptFilename t.txt\n", "", "", 0, 0, 0, 0,
       {"a.bmp", "TitleSceneScriptFilename", ""}},
      {nullptr, "", "", 0, 0, 0, 0, {"", ""}},
  };
  for (const Case& c : cases) {
    // Removes the file of the case before, so that the case without a text really runs without
    // one.
    std::filesystem::remove(m_Folder.Path("cfg/init.ini"));
    if (c.text) WriteCfg("init.ini", c.text);
    CGameFrameWithScript& frame = MakeFrame();
    SCOPED_TRACE(c.text ? c.text : "no file");
    EXPECT_EQ(c.entry, frame.GetEntryPointScriptFilename());
    // The function name is "scene" when a script is given and empty when it is not, so the two are
    // set together.
    EXPECT_EQ(*c.entry ? "scene" : "", frame.GetEntryPointFunctionName());
    EXPECT_EQ(c.title, frame.GetTitleSceneScriptFilename());
    EXPECT_EQ(*c.title ? "scene" : "", frame.GetTitleSceneFunctionName());
    EXPECT_EQ(c.width, frame.GetSaveSmallImageSize().cx);
    EXPECT_EQ(c.height, frame.GetSaveSmallImageSize().cy);
    EXPECT_EQ(c.x, frame.GetPhaseWindowPos().x);
    EXPECT_EQ(c.y, frame.GetPhaseWindowPos().y);
    for (size_t i = 0; i < c.phases.size(); ++i) EXPECT_EQ(c.phases[i], frame.GetPhaseWindowFile(int(i)));
    // The start script does not come from init.ini; it has the same default in all three cases.
    EXPECT_EQ("scene\\main.txt", frame.GetStartScriptFilename());
    EXPECT_EQ("main", frame.GetStartFunctionName());
    // Whatever the file held, the frame can run its scenes.
    frame.Start();
    Frames(1);
    EXPECT_EQ((std::vector<SceneStackEntry>{{0, "scene\\main.txt", "main"}}), Records());
    EXPECT_EQ(ExecuteScene_Normal, frame.GetSceneControl().GetCurrentKind());
  }
}

// Names match exactly, with case and trailing blanks counting. An unknown scene gives -1, while an
// unknown transition gives Trans_None, so a misspelt transition changes the scene without an
// effect.
TEST_F(GameFrameWithScriptTest, NamesOfScenesAndTransitions) {
  EXPECT_EQ(3, FindExecuteSceneKind("Config"));
  EXPECT_EQ(12, FindExecuteSceneKind("Clear_JumpTitleScene"));
  EXPECT_EQ(-1, FindExecuteSceneKind("config"));
  EXPECT_EQ(-1, FindExecuteSceneKind("Normal "));
  EXPECT_EQ(G3D::Trans_Fade, FindTransitionKind("Trans_Fade"));
  EXPECT_EQ(G3D::Trans_None, FindTransitionKind("trans_fade"));
  EXPECT_EQ(G3D::Trans_Flush, FindTransitionKind("Trans_Flush"));
  EXPECT_EQ(G3D::Trans_ZyamiZyami2, FindTransitionKind("Trans_ZyamiZyami2"));
  EXPECT_EQ(G3D::Trans_None, FindTransitionKind(""));
}

// Each script statement runs in a fresh frame whose start scene is {0, "scene.nut", "scene"}.
TEST_F(GameFrameWithScriptTest, SceneFunctionsRecordTheirScenes) {
  const SceneStackEntry start{0, "scene.nut", "scene"};
  struct Case {
    const char* statement;
    std::vector<SceneStackEntry> records;
    int32_t current;  // the scene control's current kind after the next update
  };
  // A jump replaces the top record, a call or fast call adds one, and a return removes one, here
  // the last. User kinds are stored negated: 5 becomes -5, and -4 becomes 4, which is a built-in
  // kind. A name that is no scene kind is taken as a script file with the function "scene".
  const Case cases[] = {
      {"JumpScene(\"Normal\", \"Trans_Fade\", 2)", {{0, "", ""}}, 0},
      {"JumpScene(\"other.nut\", \"Trans_None\", 0)", {{0, "other.nut", "scene"}}, 0},
      {"JumpScene(\"Load\", \"Trans_None\", 0)", {{8, "", ""}}, 8},
      {"CallScene(\"Config\", \"trans_fade\", 0)", {start, {3, "", ""}}, 3},
      {"CallScene(\"other.nut\", \"Trans_None\", 0)", {start, {0, "other.nut", "scene"}}, 0},
      {"CallFastScene(\"Save\", \"Trans_None\", 0)", {start, {7, "", ""}}, 7},
      {"CallUserScene(5, \"Trans_None\", 0)", {start, {-5, "", ""}}, -5},
      {"JumpUserScene(-4, \"Trans_None\", 0)", {{4, "", ""}}, 4},
      {"CallFastUserScene(2, \"Trans_None\", 0)", {start, {-2, "", ""}}, -2},
      {"CallTalkScene(\"talk.txt\", false, \"Trans_None\", 0)", {start, {1, "", ""}}, 1},
      {"CallFastTalkScene(\"talk.txt\", true, \"Trans_None\", 0)", {start, {2, "", ""}}, 2},
      {"ReturnScene(\"Trans_None\", 0)", {}, VostGameSDK4th::GameBase::INVALID_TASK_ID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // StartScene uses up the two leading Suspend calls. The statement therefore runs alone in the
    // next frame, and the records before it can be checked first.
    CGameFrameWithScript& frame =
        StartScene(std::string("function scene() {\n  Suspend();\n  Suspend();\n  ") + c.statement + ";\n  Suspend();\n}\n");
    ASSERT_EQ((std::vector<SceneStackEntry>{start}), Records());
    Frames(1);  // the statement runs
    EXPECT_EQ(c.records, Records());
    Frames(1);  // the command is applied
    EXPECT_EQ(c.current, frame.GetSceneControl().GetCurrentKind());
    // Every scene kind of the list is made; user kinds have no factory.
    const bool made = c.current >= ExecuteScene_Normal;
    // Compares both ways: kinds from 0 up must have a task, and negative kinds as well as the
    // empty stack must have none.
    EXPECT_EQ(made, frame.GetSceneControl().GetTaskControl().GetTask(c.current) != nullptr);
  }
}

TEST_F(GameFrameWithScriptTest, IsTransitionFromTheCallUntilTheTransitionEnds) {
  // The two flags are taken on either side of the call with no Suspend between them, which shows
  // that the answer changes within a single script step.
  StartScene(
      "function scene() {\n"
      "  Suspend();\n"
      "  Suspend();\n"
      "  SetGlobalData(1, IsTransition() ? 1 : 0);\n"
      "  CallFastScene(\"Save\", \"Trans_Fade\", 3);\n"
      "  SetGlobalData(2, IsTransition() ? 1 : 0);\n"
      "  while (true) Suspend();\n"
      "}\n");
  Frames(1);
  EXPECT_EQ(0, Global(1));
  EXPECT_EQ(1, Global(2)) << "the command is queued in the same step";
  EXPECT_TRUE(m_GameFrame->GetSceneControl().IsBusy());
  // Five frames are more than the three of the fade, so the control must be idle again.
  Frames(5);
  EXPECT_FALSE(m_GameFrame->GetSceneControl().IsBusy());
  // A frames count given as a float reads 0: no transition runs.
  m_GameFrame->_ReturnScene(G3D::Trans_None, 0);
  // Lets the return take effect before the next jump, so that the second part starts from the
  // script scene.
  Frames(2);
  WriteFile("float.nut", "function scene() { CallFastScene(\"Save\", \"Trans_Fade\", 3.0); }\n");
  m_GameFrame->_JumpScriptScene("float.nut", "scene", G3D::Trans_None, 0);
  Frames(2);
  EXPECT_EQ(ExecuteScene_Save, m_GameFrame->GetSceneControl().GetCurrentKind());
  EXPECT_FALSE(m_GameFrame->GetSceneControl().GetTaskControl().IsTrans());
}

TEST_F(GameFrameWithScriptTest, DataFunctionsRoundTripAndIgnoreIndexesOutside) {
  // Each table gets a value of its own (40 to 43, "s0" to "s2"), so two functions sharing a table
  // would overwrite each other. The indexes -1 and 10000 lie outside; writes there are dropped,
  // and reads give 0 or an empty string.
  StartScene(
      "function scene() {\n"
      "  local sets = [SetGlobalData, SetConfigData, SetLocalSystemData, SetLocalSenarioData];\n"
      "  local gets = [GetGlobalData, GetConfigData, GetLocalSystemData, GetLocalSenarioData];\n"
      "  local ssets = [SetGlobalString, SetLocalSystemString, SetLocalSenarioString];\n"
      "  local sgets = [GetGlobalString, GetLocalSystemString, GetLocalSenarioString];\n"
      "  local ok = true;\n"
      "  for (local i = 0; i < 4; i++) {\n"
      "    sets[i](5, 40 + i); sets[i](-1, 9); sets[i](10000, 9);\n"
      "    ok = ok && gets[i](5) == 40 + i && gets[i](-1) == 0 && gets[i](10000) == 0;\n"
      "  }\n"
      "  for (local i = 0; i < 3; i++) {\n"
      "    ssets[i](999, \"s\" + i); ssets[i](-1, \"x\"); ssets[i](10000, \"x\");\n"
      "    ok = ok && sgets[i](999) == \"s\" + i && sgets[i](-1) == \"\" && sgets[i](10000) == \"\";\n"
      "  }\n"
      "  SetGlobalData(0, ok ? 1 : 2);\n"
      "}\n");
  // The script writes 1 for success and 2 for a mismatch; 0 would mean that it never got to its
  // end.
  EXPECT_EQ(1, Global(0));
  constexpr size_t kEntry = 5;  // the entry the script's setters wrote
  const auto& config = m_GameFrame->GetConfigData();
  const auto& game = m_GameFrame->GetGameData();
  // Looks at the tables from the host side, because a setter and getter that both used the wrong
  // table would still agree in the script.
  EXPECT_EQ(40, config.GlobalData[kEntry]);
  EXPECT_EQ(41, config.ConfigData[kEntry]);
  EXPECT_EQ(42, game.LocalSystemData[kEntry]);
  EXPECT_EQ(43, game.LocalSenarioData[kEntry]);
  EXPECT_EQ("s0", config.GlobalString[999]);
  EXPECT_EQ("s1", game.LocalSystemString[999]);
  EXPECT_EQ("s2", game.LocalSenarioString[999]);
  // The last entry stays 0, so an index outside was not clamped or wrapped onto it.
  EXPECT_EQ(0, config.GlobalData.back());
}

// The left half red, the right half blue; the thumbnail keeps the halves.
TEST_F(GameFrameWithScriptTest, ThumbnailOnEnteringAMenuFromAnotherScene) {
  // Has to precede StartScene: the frame takes the size when it is made, and without one it
  // captures nothing.
  WriteCfg("init.ini", "SaveSmallImageSizeW 16\nSaveSmallImageSizeH 12\n");
  std::vector<std::vector<bmpfixture::Pixel>> rows(kClientHeight, std::vector<bmpfixture::Pixel>(kClientWidth));
  // The pixels are given blue first, so {0, 0, 255, 0} is the red that reads back as 0xFF0000.
  for (auto& row : rows)
    for (int x = 0; x < kClientWidth; ++x) row[size_t(x)] = x < kClientWidth / 2 ? bmpfixture::Pixel{0, 0, 255, 0} : bmpfixture::Pixel{255, 0, 0, 0};
  m_Folder.Write("halves.bmp", bmpfixture::MakeBmp(rows, 24));
  CGameFrameWithScript& frame = StartScene(
      "function scene() {\n"
      "  LoadSprite(10, \"halves.bmp\", false);\n"
      "  Suspend();\n"
      "  Suspend();\n"
      "  CallScene(\"Save\", \"Trans_None\", 0);\n"
      "  while (true) Suspend();\n"
      "}\n");
  auto& image = frame.GetSaveSmallImage();
  // Nothing is captured while the script scene just runs; the picture comes with the call of the
  // menu in the next frame.
  EXPECT_FALSE(image.IsCreated());
  Frames(1);
  ASSERT_TRUE(image.IsCreated());
  EXPECT_EQ(16, image.GetSize().cx);
  EXPECT_EQ(12, image.GetSize().cy);
  ASSERT_TRUE(image.Lock());
  // The pitch counts bytes, so it is added before the cast, and x is multiplied by the 4 bytes of
  // a pixel. The mask drops the top byte, which the test does not care about.
  const auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const uint32_t*>(image.GetBits() + y * image.GetPitch() + x * 4) & 0xFFFFFF;
  };
  // The halves meet at x 8 of the 16. Columns 2 and 13 are well away from there, where scaling
  // could mix the two colours.
  EXPECT_EQ(0xFF0000u, pixel(2, 6));
  EXPECT_EQ(0x0000FFu, pixel(13, 6));
  image.Unlock();
  // From the save scene to the load scene: no new thumbnail.
  Frames(1);
  // Released so that a second capture would show. The checks after the jumps need no frame
  // between, as the capture happens inside the call.
  image.Release();
  frame._JumpScene(ExecuteScene_Load, G3D::Trans_None, 0);
  EXPECT_FALSE(image.IsCreated());
  // A user kind naming a menu captures it too.
  frame._ReturnScene(G3D::Trans_None, 0);
  // Back on the script scene first; coming from the load scene, the jump would count as menu to
  // menu and capture nothing.
  Frames(2);
  // Negated to kind 4, so this reaches a menu through the user kinds.
  frame._JumpUserScene(-4, G3D::Trans_None, 0);
  EXPECT_TRUE(image.IsCreated());
}

// With no init.ini the size is 0 x 0. Entering the menu then leaves the image uncreated, and
// asking for it directly returns false.
TEST_F(GameFrameWithScriptTest, NoThumbnailWithoutItsSize) {
  CGameFrameWithScript& frame = StartScene("function scene() { CallScene(\"Save\", \"Trans_None\", 0); }\n");
  EXPECT_FALSE(frame.GetSaveSmallImage().IsCreated());
  EXPECT_FALSE(frame.CreateSaveSmallImage());
}

// Called from a script scene, a save slot holds the save scene on top: the load drops it and
// builds the script scene below again, with the slot's data.
TEST_F(GameFrameWithScriptTest, SaveInTheCalledSceneLoadsBackToTheCaller) {
  // Each calls on only the first time it runs.
  WriteFile("first.nut",
            "function scene() {\n"
            "  if (GetGlobalData(0) == 0) { SetLocalSenarioData(3, 42); CallScene(\"second.nut\", \"Trans_None\", 0); }\n"
            "  SetGlobalData(0, GetGlobalData(0) + 1);\n"
            "}\n");
  // The guard uses global data, which belongs to the configuration and not to the slot. A load
  // does not set it back, so the rebuilt script does not call the save scene again.
  WriteFile("second.nut",
            "function scene() {\n"
            "  if (GetGlobalData(1) == 0) CallScene(\"Save\", \"Trans_None\", 0);\n"
            "  SetGlobalData(1, GetGlobalData(1) + 1);\n"
            "}\n");
  CGameFrameWithScript& frame = MakeFrame();
  frame.SetStartScript("first.nut", "scene");
  frame.Start();
  // Enough frames for both calls to be applied, leaving the save scene on top of the two scripts.
  Frames(4);
  ASSERT_EQ((std::vector<SceneStackEntry>{{0, "first.nut", "scene"}, {0, "second.nut", "scene"}, {7, "", ""}}),
            Records());
  const std::string slot = m_Folder.Path("slot.sav");
  ASSERT_TRUE(frame.SaveGame(slot));
  EXPECT_NE(0, frame.GetGameData().LocalSystemData[0]) << "the save time";

  // Elsewhere with other data, then back.
  frame.GetGameData().LocalSenarioData[3] = 7;
  frame._ReturnScene(G3D::Trans_None, 0);
  // Both returns come before any frame runs, so the second script is not restarted on the way down
  // and its counter stays at 1 until the load.
  frame._ReturnScene(G3D::Trans_None, 0);
  Frames(2);
  ASSERT_TRUE(frame.LoadGame(slot));
  EXPECT_EQ((std::vector<SceneStackEntry>{{0, "first.nut", "scene"}, {0, "second.nut", "scene"}}), Records());
  EXPECT_EQ("second.nut", frame.GetCurrentScriptFilename());
  EXPECT_EQ(42, frame.GetGameData().LocalSenarioData[3]);
  Frames(1);
  CExecuteScriptScene* scene = CurrentScriptScene();
  ASSERT_NE(nullptr, scene);
  EXPECT_EQ("second.nut", scene->GetScriptFile());
  // The first run left 1, and the run after the load adds one.
  EXPECT_EQ(2, Global(1)) << "the second script ran again";

  // A damaged slot changes nothing.
  m_Folder.Write("bad.sav", std::vector<BYTE>(64, 0x5A));
  frame.GetGameData().LocalSenarioData[3] = 9;
  const auto before = Records();
  EXPECT_FALSE(frame.LoadGame(m_Folder.Path("bad.sav")));
  EXPECT_FALSE(frame.LoadGame(m_Folder.Path("missing.sav")));
  EXPECT_EQ(9, frame.GetGameData().LocalSenarioData[3]);
  EXPECT_EQ(before, Records());
  EXPECT_EQ("second.nut", frame.GetCurrentScriptFilename());
}

// A plain call ends the caller: the return runs its function again in a fresh VM. A fast call
// keeps it waiting: the return resumes it.
TEST_F(GameFrameWithScriptTest, ReturnRestartsAfterACallAndResumesAfterAFastCall) {
  for (const char* call : {"CallScene", "CallFastScene"}) {
    SCOPED_TRACE(call);
    // The first counter rises on each entry into the function, the second only when the code after
    // the call is reached. A restarted function finds the first counter at 1, raises it to 2 and
    // skips the call, which keeps it from calling the load scene for ever.
    StartScene(std::string("function scene() {\n"
                           "  SetGlobalData(0, GetGlobalData(0) + 1);\n"
                           "  if (GetGlobalData(0) == 1) {\n"
                           "    ") + call + "(\"Load\", \"Trans_None\", 0);\n"
                           "    while (IsTransition()) Suspend();\n"
                           "    Suspend();\n"
                           "    SetGlobalData(1, GetGlobalData(1) + 1);\n"
                           "  }\n"
                           "  while (true) Suspend();\n"
                           "}\n");
    Frames(3);
    EXPECT_EQ(ExecuteScene_Load, m_GameFrame->GetSceneControl().GetCurrentKind());
    m_GameFrame->_ReturnScene(G3D::Trans_None, 0);
    Frames(3);
    const bool fast = std::string(call) == "CallFastScene";
    EXPECT_EQ(fast ? 1 : 2, Global(0)) << "entries into the function";
    EXPECT_EQ(fast ? 1 : 0, Global(1)) << "the part after the call";
    EXPECT_EQ((std::vector<SceneStackEntry>{{0, "scene.nut", "scene"}}), Records());
    // The frame has to go first, since it saves its configuration as it ends; a folder deleted
    // before that would be written again, and the next case would start with old counters.
    m_GameFrame.reset();
    // The configuration persists: start the next case from zero.
    std::filesystem::remove_all(m_DataHome);
  }
}

// A script scene fast-calls another script scene: both are of kind 0, yet the called one is made
// and runs, and its return resumes the caller where it waited.
TEST_F(GameFrameWithScriptTest, FastCallOfAnotherScriptSceneResumesTheCaller) {
  // Ends by itself after two suspensions. The loop after the return keeps the function from
  // running out before the scene is taken down.
  WriteFile("inner.nut", "function scene() { SetGlobalData(2, 7); Suspend(); Suspend(); ReturnScene(\"Trans_None\", 0); while (true) Suspend(); }\n");
  StartScene(
      "function scene() {\n"
      "  SetGlobalData(0, GetGlobalData(0) + 1);\n"
      "  CallFastScene(\"inner.nut\", \"Trans_None\", 0);\n"
      "  while (IsTransition()) Suspend();\n"
      "  Suspend();\n"
      "  SetGlobalData(1, GetGlobalData(1) + 1);\n"
      "  while (true) Suspend();\n"
      "}\n");
  // The call is applied in the pass that made the caller: the called scene is made and updated.
  const SceneStackEntry start{0, "scene.nut", "scene"};
  EXPECT_EQ((std::vector<SceneStackEntry>{start, {0, "inner.nut", "scene"}}), Records());
  ASSERT_NE(nullptr, CurrentScriptScene());
  EXPECT_EQ("inner.nut", CurrentScriptScene()->GetScriptFile());
  EXPECT_EQ(7, Global(2)) << "the called script ran";
  EXPECT_EQ(0, Global(1)) << "the caller waits";
  // Covers the second suspension, the return, and the steps the caller needs to pass its
  // IsTransition loop and its own Suspend.
  Frames(4);
  EXPECT_EQ((std::vector<SceneStackEntry>{start}), Records());
  ASSERT_NE(nullptr, CurrentScriptScene());
  EXPECT_EQ("scene.nut", CurrentScriptScene()->GetScriptFile());
  EXPECT_EQ(1, Global(0)) << "resumed, not started again";
  EXPECT_EQ(1, Global(1));
  // Only the caller is left, so the called scene was removed and not just suspended.
  EXPECT_EQ(1, m_GameFrame->GetSceneControl().GetTaskControl().GetTaskCount());
}

// The called scene of a fast call draws its pictures from its first frames on, also once the
// caller is suspended at the end of the transition: every scene of the frame draws from the
// frame's one texture pool, here even the same picture. The frame itself suspended, the current
// scene's pictures leave the device until it resumes.
TEST_F(GameFrameWithScriptTest, AFastCalledSceneKeepsItsPicturesOverTheSuspendedCaller) {
  // Red covers the whole client area and is used by both scripts; green covers the left half and
  // belongs to the called one. Picture returns the name in quotes, ready to be put into a script.
  const std::string red = Picture("red.bmp", kClientWidth, kClientHeight, {0, 0, 255, 0});
  const std::string green = Picture("green.bmp", kClientWidth / 2, kClientHeight, {0, 255, 0, 0});
  // Red is moved right by 32, so that (8,24) shows green and (48,24) red. The twelve suspensions
  // keep the scene alive past the four-frame fade, and it returns by itself later.
  WriteFile("inner.nut", "function scene() {\n  LoadSprite(1, " + green + ", false);\n  LoadSprite(2, " + red +
                             ", false);\n  SetSpritePos(2, 32, 0);\n  for (local i = 0; i < 12; i++) Suspend();\n"
                             "  ReturnScene(\"Trans_None\", 0);\n  while (true) Suspend();\n}\n");
  StartScene("function scene() {\n  LoadSprite(1, " + red + ", false);\n  CallFastScene(\"inner.nut\", \"Trans_Fade\", 4);\n"
             "  while (true) Suspend();\n}\n");
  // The target is read as rows of kClientWidth pixels, and the mask leaves out the top byte.
  const auto colour = [this](int x, int y) { return ReadTarget()[size_t(y * kClientWidth + x)] & 0xFFFFFF; };
  Frames(6);
  ASSERT_FALSE(m_GameFrame->GetSceneControl().IsBusy()) << "the transition has ended";
  ASSERT_EQ("inner.nut", CurrentScriptScene()->GetScriptFile());
  EXPECT_EQ(0x00FF00u, colour(8, 24)) << "the called scene's own picture";
  EXPECT_EQ(0xFF0000u, colour(48, 24)) << "the picture it shares with the caller";
  Frames(10);
  ASSERT_EQ("scene.nut", CurrentScriptScene()->GetScriptFile());
  EXPECT_EQ(0xFF0000u, colour(8, 24)) << "the caller shows its picture again";

  // Strips the quotes again, since the pool is asked for the plain file name.
  const std::string redFile = red.substr(1, red.size() - 2);
  // Taken from the pool to watch the shared picture from outside, and given back at the end.
  // Suspending the frame drops it from the device but keeps the object, so the pointer stays good
  // for the check after Resume.
  ITexture* picture = m_GameFrame->GetTexturePool().GetTexture(redFile, false);
  ASSERT_NE(nullptr, picture);
  m_GameFrame->Suspend();
  EXPECT_FALSE(picture->IsCreated());
  m_GameFrame->Resume();
  EXPECT_TRUE(picture->IsCreated());
  m_GameFrame->GetTexturePool().ReleaseTexture(picture);
}

TEST_F(GameFrameWithScriptTest, ScriptSceneRunsTheFirstPartInsideInitializeAndAStepAFrame) {
  WriteFile("steps.nut",
            "function main() { SetGlobalData(0, 1); Suspend(); SetGlobalData(0, 2); Suspend(); SetGlobalData(0, 3); }\n");
  // The frame is never started; it only serves as the owner. The scene is driven by hand, which
  // shows what Initialize does and what each Update does.
  CGameFrameWithScript& frame = MakeFrame();
  CExecuteScriptScene scene("steps.nut", "main");
  // Needed before Initialize, which already runs the script up to its first Suspend and so writes
  // to the frame's global data.
  scene.SetOwner(&frame);
  scene.Initialize();
  EXPECT_EQ(1, Global(0));
  scene.Update();
  EXPECT_EQ(2, Global(0));
  scene.Update();
  EXPECT_EQ(3, Global(0));
  // The function has ended by now, so a further update runs nothing and the value stays 3.
  scene.Update();
  EXPECT_EQ(3, Global(0));
  scene.Finalize();
  // Finalize closes the script's virtual machine, after which there is none to ask for.
  EXPECT_EQ(nullptr, scene.GetGameScript().GetSquirrel().GetVM());
}

TEST_F(GameFrameWithScriptTest, ConfigurationChangesReachTheScriptSounds) {
  const std::string tone = Sound("tone.wav");
  // One sound for each of the types 0, 1 and 2, all at volume 50. The loop copies their volumes to
  // the global data once a step, so a change shows only after an Update.
  WriteFile("sound.nut", "function main() {\n"
                         "  LoadSound(5, " + tone + ", 0); LoadSound(6, " + tone + ", 1); LoadSound(7, " + tone +
                             ", 2);\n"
                             "  SetVolumeSound(5, 50); SetVolumeSound(6, 50); SetVolumeSound(7, 50);\n"
                             "  while (true) {\n"
                             "    SetGlobalData(5, GetVolumeSound(5)); SetGlobalData(6, GetVolumeSound(6));\n"
                             "    SetGlobalData(7, GetVolumeSound(7));\n"
                             "    Suspend();\n"
                             "  }\n"
                             "}\n");
  // The scene counts the changes it hears.
  struct HearingScene : CExecuteScriptScene {
    using CExecuteScriptScene::CExecuteScriptScene;
    // Counts and then passes the change on; without the call to the base the script's sounds would
    // keep their old volumes.
    void OnUpdateConfig(VostGameSDK4th::GameLibrary::CConfigData* config) override {
      ++heard;
      CExecuteScriptScene::OnUpdateConfig(config);
    }
    int heard = 0;
  };
  CGameFrameWithScript& frame = MakeFrame();
  HearingScene scene("sound.nut", "main");
  scene.SetOwner(&frame);
  scene.Initialize();
  EXPECT_EQ(50, Global(5)) << "full master volume before the first change";
  auto& config = frame.GetConfigData();
  // The sound's own volume is scaled by the master of its type in percent: 50 x 60 / 100 = 30, 50
  // x 40 / 100 = 20 and 50 x 20 / 100 = 10.
  config.ConfigData[CONFIG_BGM_VOLUME] = 60, config.ConfigData[CONFIG_SE_VOLUME] = 40, config.ConfigData[CONFIG_VOICE_VOLUME] = 20;
  frame.ApplyConfig();
  scene.Update();
  EXPECT_EQ(30, Global(5));
  EXPECT_EQ(20, Global(6));
  EXPECT_EQ(10, Global(7));
  // One for the single ApplyConfig, so setting up the scene was not reported as a change.
  EXPECT_EQ(1, scene.heard);
  scene.Finalize();
  // Gone from the listeners: a later change reaches nothing.
  config.ConfigData[CONFIG_BGM_VOLUME] = 100;
  frame.ApplyConfig();
  EXPECT_EQ(1, scene.heard);
}

TEST_F(GameFrameWithScriptTest, MissingScriptOnlyClearsTheScreen) {
  CGameFrameWithScript& frame = MakeFrame();
  frame.SetStartScript("missing.nut", "scene");
  frame.Start();
  // Fills the target with a colour first, so that the black found afterwards has to come from the
  // scene's own clearing.
  m_Frame->BeginScene();
  m_Frame->Clear(0xFF336699);
  m_Frame->EndScene();
  Frames(1);
  // The scene is made and stays current even though its script could not be found.
  ASSERT_NE(nullptr, CurrentScriptScene());
  for (uint32_t pixel : ReadTarget()) ASSERT_EQ(0u, pixel & 0xFFFFFF);
}

// The frame saves its configuration and read marks when it ends.
TEST_F(GameFrameWithScriptTest, SettingsAndReadMarksChangedInTheFrameAreSaved) {
  {
    CGameFrameWithScript& frame =
        StartScene("function scene() { SetConfigData(9, 77); SetGlobalString(3, \"kept\"); }\n");
    // Read marks are kept with the configuration, so they have to come back through the same Load.
    frame.GetConfigData().GetReadChecker().SetRead("story.txt", 4);
    // Ending the frame is what saves. The reference above is dead from here on, and the block
    // closes before it could be used again.
    m_GameFrame.reset();
  }
  // A fresh object read from disk, so nothing still in memory can make the checks pass. Script
  // index 9 is the sound effect volume, which is why 77 is looked for there.
  VostGameSDK4th::GameLibrary::CConfigData saved;
  ASSERT_TRUE(saved.Load());
  EXPECT_EQ(77, saved.ConfigData[CONFIG_SE_VOLUME]);
  EXPECT_EQ("kept", saved.GlobalString[3]);
  EXPECT_TRUE(saved.GetReadChecker().IsRead("story.txt", 4));
}

// The title (kind 12) or the entry script (kind 11) starts afresh on the 70th update, with the
// talk state, the scene stack and the game data cleared.
TEST_F(GameFrameWithScriptTest, ClearAndJumpScenesStartTheirScriptOnThe70thUpdate) {
  WriteCfg("init.ini", "EntryPointScriptFilename entry.nut\nTitleSceneScriptFilename title.nut\n");
  struct Case {
    int32_t kind;
    SceneStackEntry record;
  };
  for (const Case& c : {Case{ExecuteScene_Clear_JumpTitleScene, {0, "title.nut", "scene"}},
                        Case{ExecuteScene_Clear_JumpInitScene, {0, "entry.nut", "scene"}}}) {
    SCOPED_TRACE(c.kind);
    // Leaves data of both kinds behind, a number and a string, for the clearing to remove.
    CGameFrameWithScript& frame = StartScene("function scene() { SetLocalSenarioData(4, 8); SetLocalSystemString(2, \"x\"); }\n");
    frame._CallScene(c.kind, G3D::Trans_None, 0);
    Frames(1);  // the scene is made and updated once
    // Taken from the task control so the scene can be updated alone, without the frame applying
    // changes in between.
    auto* scene = dynamic_cast<IExecuteScene*>(frame.GetSceneControl().GetTaskControl().GetTask(c.kind));
    ASSERT_NE(nullptr, scene);
    ASSERT_EQ(c.kind, frame.GetSceneControl().GetCurrentKind());
    // Updates 2 to 69. With the one made by the frame above, 69 have run, and the caller's record
    // and data must still be there.
    for (int update = 2; update < 70; ++update) scene->Update();
    EXPECT_EQ(2u, Records().size());
    EXPECT_EQ(8, frame.GetGameData().LocalSenarioData[4]);
    scene->Update();
    EXPECT_EQ((std::vector<SceneStackEntry>{c.record}), Records());
    EXPECT_EQ(0, frame.GetGameData().LocalSenarioData[4]);
    EXPECT_EQ("", frame.GetGameData().LocalSystemString[2]);
    // The 70th update only asks for the jump; these frames apply it and make the script scene.
    Frames(2);
    ASSERT_NE(nullptr, CurrentScriptScene());
    EXPECT_EQ(c.record.scriptFile, CurrentScriptScene()->GetScriptFile());
  }
}

TEST_F(GameFrameWithScriptTest, ClearAndJumpTitleByNameAndTheScriptToolSceneWithoutTheTool) {
  CGameFrameWithScript& frame = StartScene("function scene() { Suspend(); JumpScene(\"Clear_JumpTitleScene\", \"Trans_Fade\", 60); }\n");
  // Far fewer than the 70 updates after which the scene would jump on, so it is still current with
  // its own record. The kind already counts as current during the 60-frame fade.
  Frames(2);
  EXPECT_EQ((std::vector<SceneStackEntry>{{12, "", ""}}), Records());
  EXPECT_EQ(ExecuteScene_Clear_JumpTitleScene, frame.GetSceneControl().GetCurrentKind());
  // Without the tool the script-tool scene plays nothing and stays.
  frame._JumpScene(ExecuteScene_ScriptTool, G3D::Trans_None, 0);
  Frames(3);
  EXPECT_EQ(ExecuteScene_ScriptTool, frame.GetSceneControl().GetCurrentKind());
  EXPECT_EQ((std::vector<SceneStackEntry>{{10, "", ""}}), Records());
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
