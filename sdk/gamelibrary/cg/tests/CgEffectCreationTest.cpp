// The effect kinds made through the manager's loads: the creators, the particles' warm-up, the
// movie's bookkeeping in the configuration, its late load and its position in the live record.
#include "sdk/gamelibrary/cg/tests/CgEffectFixture.h"

#include "platform/win32/kernel/TimeApi.h"
#include "sdk/gamelibrary/cg/TalkCgImageEye.h"
#include "sdk/gamelibrary/cg/TalkCgImageMovie.h"
#include "sdk/gamelibrary/cg/TalkCgImageParticle1.h"
#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"
#include "sdk/multimedia/tests/MovieWriter.h"

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;


// The movie tests all work on layer 102, the id that Movie and MovieRecord look up. Whether a
// movie opens at once or waits for a configuration change is steered through
// ConfigData[CONFIG_EXTRA_CONTENT], so each of them sets that slot before its first load.
class CgEffectCreationTest : public CgEffectFixture {
 protected:
  // A two-second movie of four colours at the relative path (forward slashes).
  void WriteMovie(const std::string& path) {
    // Four colours of five frames make 20 frames, so the two seconds that the duration check
    // expects need the recipe's own default rate to be ten frames a second.
    MultimediaTesting::MovieRecipe recipe;
    recipe.format = "asf";
    recipe.videoCodec = "wmv2";
    recipe.colours = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    recipe.framesPerColour = 5;
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(path)).parent_path());
    // ASSERT_TRUE returns without a value, so the helper has to be void; a failure leaves only the
    // helper, and the calling test runs on.
    ASSERT_TRUE(MultimediaTesting::WriteMovie(m_Folder.Path(path), recipe));
  }
  // The movie layer's own traces among the logged lines (the movie object logs its failures too).
  std::vector<std::string> MovieTraces() {
    std::vector<std::string> traces;
    // rfind starting at 0 can match only at index 0, which makes this a prefix test: a line that
    // has the word further in is dropped.
    for (const std::string& line : m_Log.lines)
      if (line.rfind("ムービー", 0) == 0) traces.push_back(line);
    return traces;
  }
  // Null both when no layer has the id and when the layer there is of another kind, so a test can
  // use it to check for absence as well.
  CTalkCgImageMovie* Movie() { return dynamic_cast<CTalkCgImageMovie*>(m_Manager->GetImage(102)); }
  TalkCgImageManagerData::GraphicsData* MovieRecord(TalkCgImageManagerData& data) { return data.Find(102); }
};

TEST_F(CgEffectCreationTest, CutInIsMadeAtItsLayerIdOrNotAtAll) {
  ASSERT_TRUE(m_Manager->LoadImageZangeki(1, 0, 9));
  auto* layer = dynamic_cast<CTalkCgImageZangeki*>(m_Manager->GetImage(100001));
  ASSERT_NE(nullptr, layer);
  ASSERT_NE(nullptr, layer->GetEffect());
  EXPECT_FALSE(layer->GetEffect()->IsEnd());
  // Compares addresses: the layer must hold the fixture's own configuration object, so that later
  // changes to it reach the layer.
  EXPECT_EQ(&m_Config, layer->m_Config);
  // Frees the id first, so that the null lookup after the refused load shows that nothing was put
  // there again.
  m_Manager->DeleteImage(100001, true);
  EXPECT_FALSE(m_Manager->LoadImageZangeki(5, 0, 0));
  EXPECT_EQ(nullptr, m_Manager->GetImage(100001));
}

TEST_F(CgEffectCreationTest, ParticleLayerHasRunItsWarmUp) {
  WriteSolidBmp("fx/p.bmp", 8, 8, 0xFF808080);
  ParticleInitializeInfo info;
  // The file was written with a forward slash and is asked for with a backslash; Windows takes
  // both for the same file.
  info.m_ImageFile[0] = "fx\\p.bmp";
  info.m_SpeedFactor = 1.0f;
  info.m_Amount = 1000;
  info.m_EmitterX = 640;
  info.m_EmitterY = 360;
  ASSERT_TRUE(m_Manager->LoadImageParticle1(300, true, 0, info));
  auto* burst = dynamic_cast<CTalkCgImageParticle1*>(m_Manager->GetImage(300));
  ASSERT_NE(nullptr, burst);
  // A value of at most 255 that loses 3 a frame is used up within 85 frames, far fewer than the
  // 1000 of the warm-up, so an empty list here means that the frames were really run.
  EXPECT_TRUE(burst->GetSystem()->GetParticles().empty()) << "a burst fading 3 a frame is gone after 1000 frames";
  // The same info serves the remaining loads, so this direction and the picture added below carry
  // over into them.
  info.m_Direction = 128;
  ASSERT_TRUE(m_Manager->LoadImageParticle1(301, true, 4, info));
  EXPECT_FALSE(dynamic_cast<CTalkCgImageParticle1*>(m_Manager->GetImage(301))->GetSystem()->GetParticles().empty());
  EXPECT_FALSE(m_Manager->LoadImageParticle1(302, true, 6, info));
  // Kind 0 loaded above with one picture. A second name with no file behind it fails the whole
  // load, although the first picture is still there, and no layer stays at 303.
  info.m_ImageFile[1] = "fx\\none.bmp";
  EXPECT_FALSE(m_Manager->LoadImageParticle1(303, true, 0, info));
  EXPECT_EQ(nullptr, m_Manager->GetImage(303));
}

TEST_F(CgEffectCreationTest, EyeLayerLoadsItsFile) {
  WriteSolidBmp("chara/a.bmp", 64, 64, 0xFF808080);
  WriteSolidBmp("chara/b.bmp", 32, 8, 0xFFFFFFFF);
  WriteText("chara/eye.txt", "#eye_anime_sc\n#base chara\\a.bmp\n#eye chara\\b.bmp 4 1 10 10\n#anime\n0 0 1\n##\n");
  // This text lacks the "#eye_anime_sc" line that opens the good one, and its "#eye" has no
  // picture or numbers after it.
  WriteText("chara/bad.txt", "#eye\n");
  ASSERT_TRUE(m_Manager->LoadImageEye(210, "chara\\eye.txt"));
  auto* eye = dynamic_cast<CTalkCgImageEye*>(m_Manager->GetImage(210));
  ASSERT_NE(nullptr, eye);
  EXPECT_TRUE(eye->IsLoaded());
  EXPECT_FALSE(m_Manager->LoadImageEye(211, "chara\\bad.txt"));
  EXPECT_EQ(nullptr, m_Manager->GetImage(211));
}

TEST_F(CgEffectCreationTest, MovieLoadRecordsItselfInTheConfiguration) {
  WriteMovie("mov/op.wmv");
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\op.wmv", 1));
  CTalkCgImageMovie* movie = Movie();
  ASSERT_NE(nullptr, movie);
  EXPECT_TRUE(movie->GetMovie().HasGraph());
  EXPECT_EQ(1, m_Config.GlobalData[GLOBAL_MOVIE_LOADED]);
  EXPECT_EQ(1, m_Config.GlobalData[GLOBAL_MOVIE_LOOP]);
  EXPECT_EQ("mov\\op.wmv", m_Config.GlobalString[GLOBAL_STRING_MOVIE_FILE]);
  // The tolerance is just over one frame, which lasts 0.1 seconds in this movie.
  EXPECT_NEAR(2.0, movie->GetMovie().GetDuration(), 0.11);
  // A movie that cannot load makes no layer.
  m_Manager->DeleteImage(102, true);
  // With the extra content on, the file is opened during the call, so a missing one fails it. With
  // the content off the same kind of call succeeds, as the failed late loads below show, because
  // the file is not tried until the configuration changes.
  EXPECT_FALSE(m_Manager->LoadImageMovie(102, true, "mov\\none.wmv", 1));
  EXPECT_EQ(nullptr, Movie());
}

TEST_F(CgEffectCreationTest, MovieLoadsLateWithoutItsExtensionAndStartsAtTheKeptPosition) {
  WriteMovie("mov/ed");  // found only once ".wmv" is dropped
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 0;
  ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\ed.wmv", 0));
  CTalkCgImageMovie* movie = Movie();
  ASSERT_NE(nullptr, movie);
  EXPECT_FALSE(movie->GetMovie().HasGraph());
  EXPECT_EQ(0, m_Config.GlobalData[GLOBAL_MOVIE_LOADED]);
  EXPECT_EQ("mov\\ed.wmv", m_Config.GlobalString[GLOBAL_STRING_MOVIE_FILE]);
  // No movie is open yet, so the position can only be kept with the layer's record until the late
  // load picks it up.
  ASSERT_TRUE(m_Manager->StoreMoviePosition(0.75));
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  m_Log.lines.clear();
  m_Config.NotifyUpdateConfig();
  EXPECT_EQ(std::vector<std::string>{"ムービーを読み込んだよ"}, MovieTraces()) << "found by the retry";
  EXPECT_TRUE(movie->GetMovie().HasGraph());
  EXPECT_EQ(1, m_Config.GlobalData[GLOBAL_MOVIE_LOADED]);
  // The driven clock has not moved since the load, so the movie still stands at its start position
  // although it is already playing.
  EXPECT_NEAR(0.75, movie->GetMovie().GetPosition(), 0.0011);
  EXPECT_FALSE(movie->IsHold());
  EXPECT_TRUE(movie->IsPlaying());
}

TEST_F(CgEffectCreationTest, FailedLateLoadsTraceAndLeaveTheLayerWithoutAMovie) {
  struct Case {
    const char* file;
    std::vector<std::string> traces;
  };
  // The second trace belongs to the retry without the extension, not to success: it follows the
  // failure trace here, stands alone when the retry finds a file, and is missing when the full
  // name opens at first try.
  const Case cases[] = {
      {"mov\\none.wmv", {"ムービーよみこみ失敗", "ムービーを読み込んだよ"}},
      {"mov\\none", {"ムービーよみこみ失敗"}},  // nothing to drop: no second attempt
  };
  for (const Case& c : cases) {
    m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 0;
    ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, c.file, 1)) << c.file;
    CTalkCgImageMovie* movie = Movie();
    ASSERT_NE(nullptr, movie);
    m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
    m_Log.lines.clear();
    m_Config.NotifyUpdateConfig();
    EXPECT_EQ(c.traces, MovieTraces()) << c.file;
    EXPECT_FALSE(movie->GetMovie().HasGraph());
    // The flag is set once the load has been tried, even when no movie came of it; HasGraph tells
    // whether one is really open.
    EXPECT_EQ(1, m_Config.GlobalData[GLOBAL_MOVIE_LOADED]);
    movie->Update();
    EXPECT_TRUE(TexturedQuads(Record([&] { movie->Draw(); })).empty());
    m_Manager->DeleteImage(102, true);
    m_Manager->Update();  // the deleted layer goes, and stops listening
    // The attempt left the flag at 1. Without this reset the next case's check for 1 would pass
    // even if its own attempt never set it.
    m_Config.GlobalData[GLOBAL_MOVIE_LOADED] = 0;
  }
}

TEST_F(CgEffectCreationTest, ConfigurationChangeKeepsThePlayPositionInTheLiveRecord) {
  WriteMovie("mov/op.wmv");
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\op.wmv", 1));
  CTalkCgImageMovie* movie = Movie();
  ASSERT_NE(nullptr, movie);
  movie->BeginInMotion();
  // Half a second of driven time puts the movie near 0.5; the bound of 0.4 below leaves room for
  // one frame.
  VostAdvanceClock(500);
  const double position = movie->GetMovie().GetPosition();
  ASSERT_GT(position, 0.4);
  // The content is still on, so this change only pauses the movie and writes its position to the
  // live record, from which GetSaveData then fills the copy.
  m_Config.NotifyUpdateConfig();
  EXPECT_TRUE(movie->GetMovie().IsPause());
  TalkCgImageManagerData saved;
  m_Manager->GetSaveData(saved);
  ASSERT_NE(nullptr, MovieRecord(saved));
  EXPECT_NEAR(position, MovieRecord(saved)->m_MoviePosition, 0.0011);
  // Switched off: held, and the next update pauses it and clears the playing flag.
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 0;
  m_Config.NotifyUpdateConfig();
  EXPECT_TRUE(movie->IsHold());
  movie->Update();
  EXPECT_FALSE(movie->IsPlaying());
  EXPECT_FALSE(m_Manager->IsMoviePlaying());
}

TEST_F(CgEffectCreationTest, RefusedMovieLeavesNoListenerBehind) {
  WriteMovie("mov/op.wmv");
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\op.wmv", 1));
  CTalkCgImageMovie* first = Movie();
  // The id is taken, so the load is refused even though the file itself is good.
  EXPECT_FALSE(m_Manager->LoadImageMovie(102, true, "mov\\op.wmv", 0));
  EXPECT_EQ(first, Movie());
  // The refused layer is gone (a listener left behind would be reached freed); the change
  // reaches the live one.
  m_Config.ConfigData[CONFIG_MOVIE_FINISHED] = 0;
  first->BeginInMotion();
  // Checked before the change, so that the pause afterwards is known to come from the
  // notification.
  ASSERT_TRUE(first->GetMovie().IsPlay());
  m_Config.NotifyUpdateConfig();
  EXPECT_TRUE(first->GetMovie().IsPause());
  // Pausing the movie object does not clear the layer's own playing flag; the two are separate
  // states.
  EXPECT_TRUE(first->IsPlaying());
}

TEST_F(CgEffectCreationTest, RefusedMovieLeavesTheLiveMoviesSettings) {
  WriteMovie("mov/op.wmv");
  WriteMovie("mov/ed.wmv");
  for (const int extra : {0, 1}) {
    m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = extra;
    ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\op.wmv", 1)) << extra;
    CTalkCgImageMovie* live = Movie();
    ASSERT_NE(nullptr, live);
    // File and loop value both differ from the live movie's, so a refused load that wrote either
    // one would show in the checks below.
    EXPECT_FALSE(m_Manager->LoadImageMovie(102, true, "mov\\ed.wmv", 0)) << extra;
    // With extra 0 the live movie is still waiting and the flag is 0; with extra 1 it opened
    // during its load and the flag is 1.
    EXPECT_EQ(extra, m_Config.GlobalData[GLOBAL_MOVIE_LOADED]) << extra;
    EXPECT_EQ(1, m_Config.GlobalData[GLOBAL_MOVIE_LOOP]) << extra;
    EXPECT_EQ("mov\\op.wmv", m_Config.GlobalString[GLOBAL_STRING_MOVIE_FILE]) << extra;
    // The next change (extra content on) loads or keeps the live movie with its own loop value.
    m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
    m_Config.NotifyUpdateConfig();
    EXPECT_TRUE(live->GetMovie().HasGraph()) << extra;
    EXPECT_EQ(1, live->GetLoop()) << extra;
    m_Manager->DeleteImage(102, true);
    m_Manager->Update();
  }
}

TEST_F(CgEffectCreationTest, MovieDeletedAndMadeAgainInOneFrameLeavesOneListener) {
  WriteMovie("mov/op.wmv");
  WriteMovie("mov/ed.wmv");
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 0;
  ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\op.wmv", 1));
  CTalkCgImageMovie* old = Movie();
  m_Manager->DeleteImage(102, true);
  // The id is free again as soon as DeleteImage returns, while the old object lives on until the
  // manager's Update. That is why the old pointer can still be read below, and only before that
  // Update.
  ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\ed.wmv", 0));
  CTalkCgImageMovie* made = Movie();
  ASSERT_NE(old, made);
  // Only the new layer hears the change: the old one, still waiting for the control's next
  // Update, neither loads a movie nor marks the movie loaded before the new one can.
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  m_Log.lines.clear();
  m_Config.NotifyUpdateConfig();
  EXPECT_FALSE(old->GetMovie().HasGraph());
  EXPECT_TRUE(made->GetMovie().HasGraph());
  // The value given with the second load, not the 1 of the deleted layer.
  EXPECT_EQ(0, made->GetLoop());
  EXPECT_TRUE(MovieTraces().empty());
  m_Manager->DeleteImage(102, true);
  m_Manager->Update();
  // Deleting everything at once stops the layers listening too.
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 0;
  // The late load above left the flag at 1, so the second round has to start from 0 again.
  m_Config.GlobalData[GLOBAL_MOVIE_LOADED] = 0;
  ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\op.wmv", 1));
  old = Movie();
  m_Manager->DeleteImageAll(true);
  ASSERT_TRUE(m_Manager->LoadImageMovie(102, true, "mov\\ed.wmv", 0));
  made = Movie();
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  m_Config.NotifyUpdateConfig();
  // No Update has run since DeleteImageAll, so the old layer can still be asked.
  EXPECT_FALSE(old->GetMovie().HasGraph());
  EXPECT_TRUE(made->GetMovie().HasGraph());
}

}  // namespace
}  // namespace GameBaseTesting
