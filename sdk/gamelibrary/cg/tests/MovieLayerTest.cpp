/*
 * Tests how a movie layer drives its movie: starting, looping, pausing at the end, volume, window
 * messages and drawing. A fake movie replaces the real player; it logs the requests it gets and
 * moves its position when a test or the layer sets it. A test builds a layer with Make, changes
 * the config or the movie's position, calls the layer and compares the logged calls and the
 * movie's state. The config is shared both ways, since the layer reads its settings and also
 * writes the finished flag there.
 */
#include "sdk/gamelibrary/cg/tests/CgEffectFixture.h"

#include "platform/win32/user/UserControl.h"
#include "sdk/gamelibrary/cg/TalkCgImageMovie.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <set>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Multimedia::CMovieTexture;


// A movie that plays by the test's hand and records what the layer asks of it.
class RecordingMovie : public CMovieTexture {
 public:
  enum class State { kStopped, kPaused, kRunning };

  // A name outside loadable fails and leaves any earlier graph, state and position untouched. A
  // successful load starts out stopped at 0.
  bool Load(const std::string& file) override {
    Log("Load " + file);
    if (!loadable.count(file)) return false;
    graph = true;
    state = State::kStopped;
    position = 0;
    return true;
  }
  bool Play() override { return Set(State::kRunning, "Play"); }
  bool Pause() override { return Set(State::kPaused, "Pause"); }
  bool Stop() override { return Set(State::kStopped, "Stop"); }
  bool IsPlay() override { return graph && state == State::kRunning; }
  bool IsPause() override { return graph && state == State::kPaused; }
  bool HasGraph() const override { return graph; }
  // Logged in whole tenths of a second, so 1.25 would read "Position 12". Without a graph the
  // request is still logged but the position stays.
  bool SetPosition(double seconds) override {
    Log("Position " + std::to_string(int(seconds * 10)));
    if (graph) position = seconds;
    return graph;
  }
  // Without a graph the answer is -1, which cannot be mistaken for a movie standing at its start.
  double GetPosition() override { return graph ? position : -1.0; }
  double GetDuration() override { return graph ? duration : 0.0; }
  bool SetVolume(int linear) override {
    Log("Volume " + std::to_string(linear));
    return graph;
  }
  bool ResetBalance() override { return graph; }
  // Hands out the fixture's picture, which the movie does not own.
  VostGameSDK4th::Base::Graphics::Graphics3D::CD3DTexture* UpdateTexture() override {
    return graph ? texture : nullptr;
  }
  void GetVideoSize(int size[2]) override {
    size[0] = video[0];
    size[1] = video[1];
  }
  void Release() override { graph = false; }

  // The calls since the last look, and none kept.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  // A test gets a failing Create by asking for a name that is not listed here.
  std::set<std::string> loadable{"a.wmv"};
  bool graph = false;
  State state = State::kStopped;
  // Position does not advance by itself. A test reaches the end by setting it to the duration, 10.
  double position = -1, duration = 10;
  int video[2] = {1280, 720};
  VostGameSDK4th::Base::Graphics::Graphics3D::CD3DTexture* texture = nullptr;
  std::vector<std::string> calls;

 private:
  void Log(const std::string& call) { calls.push_back(call); }
  // Logs before looking at the graph, so a request made without one still shows up in the calls,
  // while the state changes just when a graph exists.
  bool Set(State next, const char* name) {
    Log(name);
    if (graph) state = next;
    return graph;
  }
};

using Calls = std::vector<std::string>;

class MovieLayerTest : public CgEffectFixture {
 protected:
  void SetUp() override {
    CgEffectFixture::SetUp();
    // Extra content has to be on for the movie to run. The volume setting of 60 reaches the movie
    // as 600.
    m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
    m_Config.ConfigData[CONFIG_SE_VOLUME] = 60;
    m_Picture.Create(1280, 720, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    m_Picture.Fill(0xFF336699);
  }
  // A layer on a recording movie; loaded with `loop` unless `file` is empty.
  std::unique_ptr<CTalkCgImageMovie> Make(int loop, const std::string& file = "a.wmv") {
    auto movie = std::make_unique<RecordingMovie>();
    // The layer takes ownership of the movie and m_Movie keeps a plain pointer to it. That pointer
    // dangles once the layer is gone, and a later Make points it at the newer movie.
    m_Movie = movie.get();
    m_Movie->texture = &m_Picture;
    auto layer = std::make_unique<CTalkCgImageMovie>(std::move(movie));
    layer->m_Config = &m_Config;
    layer->m_Manager = m_Manager.get();
    if (!file.empty()) {
      EXPECT_TRUE(layer->Create(file, loop));
    }
    // Drops the calls logged while loading, so a test compares just the ones it causes itself.
    m_Movie->Take();
    return layer;
  }
  // Calls the handler directly, without the message queue; the lParam is 0.
  LRESULT Send(CTalkCgImageMovie& layer, UINT message, WPARAM wParam) {
    return layer.OnWindowMessage(Window(), message, wParam, 0);
  }

  VostGameSDK4th::Base::Graphics::Graphics3D::CD3DTexture m_Picture;
  RecordingMovie* m_Movie = nullptr;
};

TEST_F(MovieLayerTest, FinishedFlagHoldsANewMovieAtItsEnd) {
  m_Config.ConfigData[CONFIG_MOVIE_FINISHED] = 1;
  m_Config.ConfigData[CONFIG_MOVIE_UNUSED] = 7;
  // Built without a file so that the Create below is the one that meets the finished flag set
  // above.
  auto layer = Make(1, "");
  ASSERT_TRUE(layer->Create("a.wmv", 1));
  EXPECT_TRUE(layer->IsHold());
  // The loop asked for is dropped: a held movie stands at its end, position 10, and is not drawn.
  EXPECT_EQ(0, layer->GetLoop());
  EXPECT_EQ(10.0, m_Movie->position);
  EXPECT_EQ(0, m_Config.ConfigData[CONFIG_MOVIE_UNUSED]);
  EXPECT_FALSE(m_Movie->IsPlay()) << "the graph is not started";
  EXPECT_TRUE(TexturedQuads(Record([&] { layer->Draw(); })).empty());
  // Moves the movie away from its end to show that EndInMotion puts a held one back there.
  m_Movie->position = 3;
  layer->EndInMotion();
  EXPECT_EQ(10.0, m_Movie->position);
  EXPECT_TRUE(layer->IsHold());
  // A movie that fails to load.
  EXPECT_FALSE(layer->Create("b.wmv", 1));
  EXPECT_EQ(13, layer->GetType());
}

TEST_F(MovieLayerTest, LoopRewindsAtItsEndAndClearsTheFinishedFlag) {
  auto layer = Make(1);
  layer->BeginInMotion();
  EXPECT_TRUE(m_Movie->IsPlay());
  m_Config.ConfigData[CONFIG_MOVIE_FINISHED] = 1;
  m_Movie->position = 10;
  m_Movie->Take();
  layer->Update();
  // The rewind needs no new Play, because the movie was not paused at its end.
  EXPECT_EQ((Calls{"Position 0", "Volume 600"}), m_Movie->Take());
  EXPECT_EQ(0, m_Config.ConfigData[CONFIG_MOVIE_FINISHED]);
  EXPECT_FALSE(layer->IsHold());
  EXPECT_TRUE(m_Movie->IsPlay());
}

TEST_F(MovieLayerTest, PlayOncePausesAtItsEndAndSetsTheFinishedFlag) {
  auto layer = Make(0);
  layer->Update();
  EXPECT_FALSE(m_Movie->IsPlay()) << "a fresh play-once movie waits for its in motion";
  // IsPlaying reports the layer's own flag, which can be set while the movie itself is not
  // running.
  EXPECT_TRUE(layer->IsPlaying());
  m_Movie->Take();
  layer->BeginInMotion();
  // The movie is muted before it starts, and the next Update brings in the configured volume.
  EXPECT_EQ((Calls{"Volume 0", "Play"}), m_Movie->Take());
  m_Movie->position = 4;
  layer->Update();
  EXPECT_EQ((Calls{"Volume 600"}), m_Movie->Take());
  m_Movie->position = 10;
  layer->Update();
  // Reaching the end pauses the movie and records that in the config, where the flag outlives this
  // one call.
  EXPECT_EQ((Calls{"Pause", "Volume 600"}), m_Movie->Take());
  EXPECT_EQ(1, m_Config.ConfigData[CONFIG_MOVIE_FINISHED]);
  EXPECT_TRUE(m_Movie->IsPause());
  // Kept as designed: a paused play-once movie before its end resumes in Update only while the
  // finished flag is set and it is not held.
  m_Movie->position = 5;
  layer->Update();
  EXPECT_TRUE(m_Movie->IsPlay());
  m_Movie->Pause();
  m_Config.ConfigData[CONFIG_MOVIE_FINISHED] = 0;
  layer->Update();
  EXPECT_TRUE(m_Movie->IsPause());
}

TEST_F(MovieLayerTest, VolumeFollowsTheSoundEffectSetting) {
  auto layer = Make(1);
  layer->BeginInMotion();
  // Take also empties the log, so the comparison below sees just what the Update adds: 33 becomes
  // 330.
  EXPECT_EQ("Volume 0", m_Movie->Take().front());
  m_Config.ConfigData[CONFIG_SE_VOLUME] = 33;
  layer->Update();
  EXPECT_EQ((Calls{"Volume 330"}), m_Movie->Take());
}

TEST_F(MovieLayerTest, WindowMessagesPauseAndResume) {
  auto layer = Make(1);
  layer->Update();  // a looping movie is run by the update, which marks it playing
  ASSERT_TRUE(m_Movie->IsPlay());
  ASSERT_TRUE(layer->IsPlaying());
  // Minimised while running: paused and no longer playing; restored: running again.
  EXPECT_EQ(0, Send(*layer, WM_SIZE, SIZE_MINIMIZED));
  EXPECT_TRUE(m_Movie->IsPause());
  EXPECT_FALSE(layer->IsPlaying());
  Send(*layer, WM_SIZE, SIZE_RESTORED);
  EXPECT_TRUE(m_Movie->IsPlay());
  // Deactivated first: the minimise finds it paused and keeps the flag.
  layer = Make(1);
  layer->Update();
  Send(*layer, WM_ACTIVATE, WA_INACTIVE);
  EXPECT_TRUE(m_Movie->IsPause());
  EXPECT_TRUE(layer->IsPlaying());
  m_Movie->Take();
  Send(*layer, WM_SIZE, SIZE_MINIMIZED);
  // An empty log shows that the handler left an already paused movie alone, and so the playing
  // flag survived.
  EXPECT_TRUE(m_Movie->Take().empty());
  EXPECT_TRUE(layer->IsPlaying());
  Send(*layer, WM_SIZE, SIZE_RESTORED);
  // Reactivation resumes only while the finished flag is clear and extra content is on.
  struct Case {
    int finished, extra;
    bool resumes;
  };
  // The resuming case comes last because the check after the loop relies on its settings, finished
  // clear and extra content on.
  for (const Case& c : {Case{1, 1, false}, Case{0, 0, false}, Case{0, 1, true}}) {
    m_Movie->Pause();
    m_Config.ConfigData[CONFIG_MOVIE_FINISHED] = c.finished;
    m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = c.extra;
    Send(*layer, WM_ACTIVATE, WA_ACTIVE);
    EXPECT_EQ(c.resumes, m_Movie->IsPlay()) << c.finished << c.extra;
  }
  // A looping movie at its end starts again from 0.
  m_Movie->Pause();
  m_Movie->position = 10;
  Send(*layer, WM_ACTIVATE, WA_CLICKACTIVE);
  EXPECT_EQ(0.0, m_Movie->position);
  EXPECT_TRUE(m_Movie->IsPlay());
  // Without a graph nothing is asked.
  auto empty = Make(1, "");
  Send(*empty, WM_SIZE, SIZE_MINIMIZED);
  EXPECT_TRUE(m_Movie->Take().empty());
}

// Sends the messages through the real window and its queue, so the layer has to have registered
// itself there.
TEST_F(MovieLayerTest, LayerHearsItsWindowUntilItGoes) {
  auto layer = Make(1);
  layer->BeginInMotion();
  RecordingMovie* movie = m_Movie;
  VostInjectMinimize(Window());
  VostPumpMessages();
  EXPECT_TRUE(movie->IsPause());
  Activate();
  // This frees the movie too, so the saved pointer must not be used from here on. The second
  // minimise has no expectation of its own; it would reach freed memory if the layer were still
  // registered.
  layer.reset();
  VostInjectMinimize(Window());
  VostPumpMessages();
  Activate();
}

TEST_F(MovieLayerTest, ExtraContentOffHoldsAndPauses) {
  auto layer = Make(1);
  layer->BeginInMotion();
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 0;
  // The setting is looked at during Update, so turning it off takes effect on a movie that is
  // already running.
  layer->Update();
  EXPECT_TRUE(m_Movie->IsPause());
  EXPECT_FALSE(layer->IsPlaying());
  EXPECT_TRUE(TexturedQuads(Record([&] { layer->Draw(); })).empty());
}

TEST_F(MovieLayerTest, MovieFillsTheScreenWidth) {
  auto layer = Make(1);
  struct Case {
    int screen, video;
    bool scaled;
  };
  // The scale is screen width over video width. 1024 over 1280 is 0.8, which puts the right edge
  // at 1280 * 0.8 - 0.5 = 1023.5; the other two cases give 1 and leave the picture at full size.
  for (const Case& c : {Case{1024, 1280, true}, Case{1280, 1280, false}, Case{1024, 1024, false}}) {
    m_Config.m_ScreenWidth = c.screen;
    m_Movie->video[0] = c.video;
    const auto calls = Record([&] { layer->Draw(); });
    const auto quads = TexturedQuads(calls);
    ASSERT_EQ(1u, quads.size()) << c.screen << " " << c.video;
    const float scale = float(c.screen) / float(c.video);
    EXPECT_NEAR(1280.0f * scale - 0.5f, quads[0][3].x, 1e-3) << c.screen << " " << c.video;
    EXPECT_NEAR(720.0f * scale - 0.5f, quads[0][3].y, 1e-3) << c.screen << " " << c.video;
    // Counts the changes of the minifying filter. A scaled draw switches to linear once and back
    // once, and an unscaled one leaves it alone.
    int linear = 0, point = 0;
    for (const auto& call : calls)
      if (call.name == "SetTextureStageState" && call.args.size() == 3 && call.args[1] == D3DTSS_MINFILTER)
        (call.args[2] == D3DTEXF_LINEAR ? linear : point) += 1;
    EXPECT_EQ(c.scaled ? 1 : 0, linear);
    EXPECT_EQ(c.scaled ? 1 : 0, point);
    EXPECT_EQ(DWORD(D3DTEXF_POINT), MinFilter());
  }
}

TEST_F(MovieLayerTest, MovieDrawsAgainAfterALostDevice) {
  auto layer = Make(1);
  ASSERT_TRUE(m_Picture.IsCreated());
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      LoseAndRestoreDevice();
      m_Picture.Fill(0xFF336699);  // the movie's next frame
    }
    Device()->BeginScene();
    Device()->ClearTarget(0xFF000000);
    layer->Draw();
    Device()->EndScene();
    // Rows follow one another in the array, so this is the pixel at (10, 10), inside the picture;
    // the mask drops the alpha byte.
    EXPECT_EQ(0x336699u, ReadTarget()[kClientWidth * 10 + 10] & 0xFFFFFF) << pass;
  }
}

}  // namespace
}  // namespace GameBaseTesting
