#include "sdk/gamelibrary/cg/tests/CgManagerFixture.h"

#include "sdk/gamelibrary/cg/TalkCgImageColor.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <algorithm>
#include <functional>
#include <list>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Thread::CCriticalLock;
using GraphicsData = TalkCgImageManagerData::GraphicsData;

// A layer built ahead that counts its destructions.
struct CountedLayer : CTalkCgImageColor {
  explicit CountedLayer(int* deaths) : m_Deaths(deaths) { Create(4, 4, 0); }
  ~CountedLayer() override { ++*m_Deaths; }
  int* m_Deaths;
};

// Without the thread (40 MiB of texture memory): passes run on the test thread.
class CgPreloadTest : public CgManagerFixture {
 protected:
  void SetUp() override {
    Graphics3DTesting::Machine machine;
    machine.textureMiB = 40;
    SetUpOn(machine);
    m_File = Picture("a.bmp", 8, 4);
  }
  void Queue(int type, const GraphicsData& params, ITalkCgImageTaskBase* object = nullptr) {
    Manager().GetPreloader().Add(CgLoadRequest{std::unique_ptr<ITalkCgImageTaskBase>(object), type, params});
  }
  // The first waiting request, looked at under the queue's lock.
  template <typename Look>
  auto First(Look look) {
    return Manager().GetPreloader().WithRequests([&](std::list<CgLoadRequest>& list) { return look(list.front()); });
  }
  static GraphicsData File(const std::string& file) {
    GraphicsData params;
    params.m_FileName = file;
    return params;
  }
  size_t Waiting() {
    return Manager().GetPreloader().WithRequests([](std::list<CgLoadRequest>& list) { return list.size(); });
  }

  std::string m_File;
};

TEST_F(CgPreloadTest, NoThreadAtFortyMebibytes) {
  EXPECT_EQ(41943040u, Caps()->m_TextureVideoMemory);
  EXPECT_FALSE(Manager().GetPreloader().HasThread());
}

TEST_F(CgPreloadTest, APassCreatesOneObjectAndDropsFailuresOnItsWay) {
  Queue(TalkCgRequestType_Image, File("missing.bmp"));
  Queue(17, File(m_File));  // no request type of its own
  Queue(-1, File(m_File));
  Queue(TalkCgRequestType_Image, File(m_File));
  Queue(TalkCgRequestType_Color, GraphicsData());
  EXPECT_TRUE(Manager().GetPreloader().RunPass());  // the colour request is left pending
  Manager().GetPreloader().WithRequests([](std::list<CgLoadRequest>& list) {
    ASSERT_EQ(2u, list.size());
    ASSERT_NE(nullptr, list.front().object);
    EXPECT_EQ(0, list.front().object->GetType());
    EXPECT_EQ(nullptr, list.back().object);
  });
  EXPECT_FALSE(Manager().GetPreloader().RunPass());
  Manager().GetPreloader().WithRequests([](std::list<CgLoadRequest>& list) {
    ASSERT_EQ(2u, list.size());
    ASSERT_NE(nullptr, list.back().object);
    EXPECT_EQ(3, list.back().object->GetType());
  });
  EXPECT_FALSE(Manager().GetPreloader().RunPass());
}

TEST_F(CgPreloadTest, ALoadTakesAWaitingRequestOrCreatesItsLayerItself) {
  Queue(TalkCgRequestType_Image, File(m_File));  // not built yet
  ASSERT_TRUE(Manager().LoadImage(100, true, m_File));
  EXPECT_EQ(0u, Waiting());
  EXPECT_EQ(0, Manager().GetImage(100)->GetType());
  Queue(TalkCgRequestType_Image, File(m_File));
  Manager().GetPreloader().RunPass();
  ITalkCgImageTaskBase* built = First([](CgLoadRequest& request) { return request.object.get(); });
  ASSERT_NE(nullptr, built);
  ASSERT_TRUE(Manager().LoadImage(200, true, m_File));
  EXPECT_EQ(built, Manager().GetImage(200));
  EXPECT_EQ(0u, Waiting());
}

// Each load takes the first request whose compared values all equal its own; one value off
// and the request stays.
TEST_F(CgPreloadTest, EachLoadMatchesTheValuesItCompares) {
  struct Case {
    const char* name;
    int type;
    std::function<void(GraphicsData&)> params;
    std::function<void(GraphicsData&)> off;  // one compared value changed
    std::function<bool(CTalkCgImageManager&)> load;
  };
  ParticleInitializeInfo info;
  info.m_ImageFile[4] = "p.bmp";
  info.m_Amount = 5;
  // Names assigned as strings: a character array copied into a string of unknown length inside
  // these lambdas is misread by GCC 12's optimised build as a copy of impossible size.
  using namespace std::string_literals;
  const std::vector<Case> cases = {
      {"image", 0, [](GraphicsData& p) { p.m_FileName = "a"s; }, [](GraphicsData& p) { p.m_FileName = "ab"s; },
       [](CTalkCgImageManager& m) { return m.LoadImage(1, true, "a"); }},
      {"anime", 1,
       [](GraphicsData& p) {
         p.m_FileName = "a"s;
         p.m_AnimeParam1 = 4;
         p.m_AnimeParam2 = -2;
         p.m_AnimeFlag = true;
       },
       [](GraphicsData& p) { p.m_AnimeFlag = false; },
       [](CTalkCgImageManager& m) { return m.LoadImageAnime(1, true, "a", 4, -2, true); }},
      {"anime text", 2,
       [](GraphicsData& p) {
         p.m_FileName = "a"s;
         p.m_AnimeParam2 = 500;
         p.m_AnimeFlag = true;
       },
       [](GraphicsData& p) { p.m_AnimeParam2 = 501; },
       [](CTalkCgImageManager& m) { return m.LoadImageAnime2(1, "a", 500, true); }},
      {"colour", 3,
       [](GraphicsData& p) {
         p.m_Color = 0x80FF0000;
         p.m_Width = 3;
         p.m_Height = 4;
       },
       [](GraphicsData& p) { p.m_Height = 5; },
       [](CTalkCgImageManager& m) { return m.LoadImageColor(1, true, 0x80FF0000, 3, 4); }},
      {"noise", 4,
       [](GraphicsData& p) {
         p.m_Width = 3;
         p.m_Height = 4;
       },
       [](GraphicsData& p) { p.m_Width = 2; }, [](CTalkCgImageManager& m) { return m.LoadImageNoise(1, true, 3, 4); }},
      {"noise from a file: the file is not compared", 5,
       [](GraphicsData& p) {
         p.m_FileName = "other"s;
         p.m_Width = 3;
         p.m_Height = 4;
       },
       [](GraphicsData& p) { p.m_Height = 2; },
       [](CTalkCgImageManager& m) { return m.LoadImageNoiseEx(1, true, "n", 3, 4); }},
      {"scroll x", 6,
       [](GraphicsData& p) {
         p.m_FileName = "s"s;
         p.m_ScrollSpeedX = 1.5f;
       },
       [](GraphicsData& p) { p.m_ScrollSpeedX = 1.25f; },
       [](CTalkCgImageManager& m) { return m.LoadImageScrollX(1, true, "s", 1.5f); }},
      {"scroll y", 7,
       [](GraphicsData& p) {
         p.m_FileName = "s"s;
         p.m_ScrollSpeedY = 2.0f;
       },
       [](GraphicsData& p) { p.m_FileName = "t"s; },
       [](CTalkCgImageManager& m) { return m.LoadImageScrollY(1, true, "s", 2.0f); }},
      {"sand", 8,
       [](GraphicsData& p) {
         p.m_SandSpeed = 1;
         p.m_SandRotation = 2;
         p.m_SandMaxCount = 3;
       },
       [](GraphicsData& p) { p.m_SandMaxCount = 4; },
       [](CTalkCgImageManager& m) { return m.LoadImageSand(1, true, 1, 2, 3); }},
      {"rain", 9,
       [](GraphicsData& p) {
         p.m_RainSpeed = 1;
         p.m_RainRotation = 2;
         p.m_RainMaxCount = 3;
       },
       [](GraphicsData& p) { p.m_RainRotation = 0; },
       [](CTalkCgImageManager& m) { return m.LoadImageRain(1, true, 1, 2, 3); }},
      {"rain ex: the extra value is compared", 10,
       [](GraphicsData& p) {
         p.m_RainExSpeed = 1;
         p.m_RainExExtra = 2;
         p.m_RainExMaxCount = 3;
         p.m_RainExCenterX = 4;
         p.m_RainExCenterY = 5;
       },
       [](GraphicsData& p) { p.m_RainExExtra = 9; },
       [](CTalkCgImageManager& m) { return m.LoadImageRainEx(1, true, 1, 2, 3, 4, 5); }},
      {"aura", 11,
       [](GraphicsData& p) {
         p.m_FileName = "au"s;
         p.m_AuraKind = 2;
       },
       [](GraphicsData& p) { p.m_AuraKind = 1; },
       [](CTalkCgImageManager& m) { return m.LoadImageAura(1, true, "au", 2); }},
      {"cut-in", 12,
       [](GraphicsData& p) {
         p.m_ZangekiKind = 1;
         p.m_ZangekiParam1 = 2;
         p.m_ZangekiParam2 = 3;
       },
       [](GraphicsData& p) { p.m_ZangekiParam2 = 4; },
       [](CTalkCgImageManager& m) { return m.LoadImageZangeki(1, 2, 3); }},
      {"movie", 13, [](GraphicsData& p) { p.m_FileName = "m.wmv"s; }, [](GraphicsData& p) { p.m_FileName = "m"s; },
       [](CTalkCgImageManager& m) { return m.LoadImageMovie(1, true, "m.wmv", 0); }},
      {"text", 14,
       [](GraphicsData& p) {
         p.m_FileName = "t"s;
         p.m_Color = 1;
         p.m_TextEffectColor = 2;
         p.m_TextEffect = 3;
         p.m_TextFaceType = 4;
         p.m_Width = 5;
         p.m_Height = 6;
       },
       [](GraphicsData& p) { p.m_TextFaceType = 0; },
       [](CTalkCgImageManager& m) { return m.LoadImageText(1, true, "t", 1, 2, 3, 4, 5, 6); }},
      {"particles", 15,
       [&](GraphicsData& p) {
         p.m_ParticleKind = 2;
         p.m_ParticleInfo = info;
       },
       [](GraphicsData& p) { p.m_ParticleInfo.m_ImageFile[4] = "q.bmp"; },
       [&](CTalkCgImageManager& m) { return m.LoadImageParticle1(1, true, 2, info); }},
      {"eye", 16, [](GraphicsData& p) { p.m_FileName = "e"s; }, [](GraphicsData& p) { p.m_FileName = ""s; },
       [](CTalkCgImageManager& m) { return m.LoadImageEye(1, "e"); }},
  };
  const int zangekiId = CTalkCgImageManager::kZangekiLayerId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Manager().Reset();
    int deaths = 0;
    GraphicsData params;
    c.params(params);
    GraphicsData off = params;
    c.off(off);
    Queue(c.type == 0 ? 1 : 0, params, new CountedLayer(&deaths));  // another type
    Queue(c.type, off, new CountedLayer(&deaths));
    auto* wanted = new CountedLayer(&deaths);
    Queue(c.type, params, wanted);
    Queue(c.type, params, new CountedLayer(&deaths));  // only the first match is taken
    ASSERT_TRUE(c.load(Manager()));
    EXPECT_EQ(wanted, Manager().GetImage(c.type == 12 ? zangekiId : 1));
    EXPECT_EQ(3u, Waiting());
    Manager().ClearRequest();
    EXPECT_EQ(3, deaths);
    EXPECT_EQ(0u, Waiting());
  }
}

// A glasses companion takes the first image request of its file, exactly spelt, and is built as
// a companion: the still image made ahead is not it.
TEST_F(CgPreloadTest, AGlassesCompanionTakesTheImageRequestOfItsFileAndKeepsItsKind) {
  const std::string other = Picture("A.bmp", 8, 4);
  int deaths = 0;
  Queue(TalkCgRequestType_Image, File(other), new CountedLayer(&deaths));
  Queue(TalkCgRequestType_Image, File(m_File));
  Queue(TalkCgRequestType_Image, File(m_File));
  EXPECT_TRUE(Manager().GetPreloader().RunPass());  // the second request built, the third not
  ASSERT_TRUE(Manager().LoadImageGlasses2(1201, true, m_File));
  EXPECT_EQ(TalkCgImageType_Glasses2, Manager().GetImage(1201)->GetType());
  EXPECT_EQ(2u, Waiting());
  EXPECT_EQ(other, First([](CgLoadRequest& request) { return request.params.m_FileName; }));
  ASSERT_TRUE(Manager().LoadImageGlasses2(1301, true, m_File));
  EXPECT_EQ(TalkCgImageType_Glasses2, Manager().GetImage(1301)->GetType());
  EXPECT_EQ(1u, Waiting());
  EXPECT_EQ(0, deaths);
  // The other file's layer goes while its count is still in scope.
  Manager().ClearRequest();
  EXPECT_EQ(1, deaths);
}

// A movie built ahead (possibly on the preload thread) neither writes the configuration nor
// listens to it; its load, on the owner's thread, does both.
TEST_F(CgPreloadTest, AMovieBuiltAheadTouchesTheConfigurationOnlyOncePlaced) {
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 0;  // the movie waits for extra content to load itself
  m_Config.GlobalData[GLOBAL_MOVIE_LOADED] = 7;
  m_Config.GlobalData[GLOBAL_MOVIE_LOOP] = 7;
  m_Config.GlobalString[GLOBAL_STRING_MOVIE_FILE] = "before.wmv";
  GraphicsData params = File("m.wmv");
  params.m_MovieLoop = 1;
  Queue(TalkCgRequestType_Movie, params);
  EXPECT_FALSE(Manager().GetPreloader().RunPass());
  ASSERT_NE(nullptr, First([](CgLoadRequest& request) { return request.object.get(); }));
  const auto untouched = [&] {
    EXPECT_EQ(7, m_Config.GlobalData[GLOBAL_MOVIE_LOADED]);
    EXPECT_EQ(7, m_Config.GlobalData[GLOBAL_MOVIE_LOOP]);
    EXPECT_EQ("before.wmv", m_Config.GlobalString[GLOBAL_STRING_MOVIE_FILE]);
  };
  untouched();
  // Extra content on: a listening movie layer would load the movie named in the configuration.
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  m_Config.NotifyUpdateConfig();
  untouched();
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 0;

  ASSERT_TRUE(Manager().LoadImageMovie(CTalkCgImageManager::kMovieLayerId, true, "m.wmv", 1));
  EXPECT_EQ(0u, Waiting());
  EXPECT_EQ(0, m_Config.GlobalData[GLOBAL_MOVIE_LOADED]);
  EXPECT_EQ(1, m_Config.GlobalData[GLOBAL_MOVIE_LOOP]);
  EXPECT_EQ("m.wmv", m_Config.GlobalString[GLOBAL_STRING_MOVIE_FILE]);
  m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  m_Config.NotifyUpdateConfig();
  EXPECT_EQ(1, m_Config.GlobalData[GLOBAL_MOVIE_LOADED]) << "the placed layer heard the change and loaded";
}

TEST_F(CgPreloadTest, MovieRequestsAreFoundByTheirExactFile) {
  EXPECT_TRUE(Manager().HasNoMovieRequest("m.wmv"));
  GraphicsData params = File("m.wmv");
  Queue(TalkCgRequestType_Image, params);
  EXPECT_TRUE(Manager().HasNoMovieRequest("m.wmv"));
  Queue(TalkCgRequestType_Movie, params);
  EXPECT_TRUE(Manager().HasNoMovieRequest("m.wm"));
  EXPECT_TRUE(Manager().HasNoMovieRequest("M.wmv"));
  EXPECT_FALSE(Manager().HasNoMovieRequest("m.wmv"));
  Manager().ClearRequest();
  EXPECT_TRUE(Manager().HasNoMovieRequest("m.wmv"));
}

TEST_F(CgPreloadTest, RestoreReachesTheObjectsWaitingInTheQueue) {
  struct RestoreCount : CTalkCgImageColor {
    explicit RestoreCount(int* restores) : m_Restores(restores) {}
    void Restore() override { ++*m_Restores; }
    int* m_Restores;
  };
  int restores = 0;
  Queue(TalkCgRequestType_Color, GraphicsData(), new RestoreCount(&restores));
  Queue(TalkCgRequestType_Color, GraphicsData());
  Manager().Restore();
  EXPECT_EQ(1, restores);
}

// With the thread (41 MiB): requests are built in the background, one a pass, while the device
// is lost and restored under it.
class CgPreloadThreadTest : public CgPreloadTest {
 protected:
  void SetUp() override {
    Graphics3DTesting::Machine machine;
    machine.textureMiB = 41;
    SetUpOn(machine);
    for (int i = 0; i < 6; ++i) m_Files.push_back(Picture('p' + std::to_string(i) + ".bmp", 64, 64));
  }
  bool AllBuilt() {
    return Manager().GetPreloader().WithRequests([](std::list<CgLoadRequest>& list) {
      return std::all_of(list.begin(), list.end(), [](const CgLoadRequest& request) { return bool(request.object); });
    });
  }
  std::vector<std::string> m_Files;
};

// The thread resets its event only after a pass that left nothing waiting, so that it runs pass
// after pass without waiting while requests are pending: whenever a request waits unbuilt
// between passes, the event is still set.
TEST_F(CgPreloadThreadTest, TheEventStaysSetWhileRequestsWaitUnbuilt) {
  ASSERT_TRUE(Manager().GetPreloader().HasThread());
  {
    CCriticalLock lock(&Manager().GetPreloader().Lock());
    for (const std::string& file : m_Files) Queue(TalkCgRequestType_Image, File(file));
  }
  int pendingLooks = 0;
  for (int i = 0; i < 4000; ++i) {
    // Looked at under the lock, between the worker's passes.
    const bool pending = Manager().GetPreloader().WithRequests([&](std::list<CgLoadRequest>& list) {
      const bool unbuilt = std::any_of(list.begin(), list.end(), [](const CgLoadRequest& r) { return !r.object; });
      if (unbuilt) {
        ++pendingLooks;
        EXPECT_TRUE(Manager().GetPreloader().IsWorkerWoken()) << "look " << pendingLooks;
      }
      return unbuilt;
    });
    if (!pending) break;
    Sleep(1);
  }
  EXPECT_TRUE(AllBuilt());
  // The last pass found nothing left: the thread sleeps until it is woken.
  for (int i = 0; i < 4000 && Manager().GetPreloader().IsWorkerWoken(); ++i) Sleep(1);
  EXPECT_FALSE(Manager().GetPreloader().IsWorkerWoken());
}

// A creation that meets a lost device fails and its request is dropped; the load then builds
// the layer itself. Either way every load gets a whole picture.
TEST_F(CgPreloadThreadTest, TheThreadBuildsQueuedLayersThroughDeviceLosses) {
  ASSERT_TRUE(Manager().GetPreloader().HasThread());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      CCriticalLock lock(&Manager().GetPreloader().Lock());
      for (const std::string& file : m_Files) Queue(TalkCgRequestType_Image, File(file));
      Queue(TalkCgRequestType_Image, File("missing.bmp"));
    }
    // Losses while the thread works; the manager restores after the device, as the frame does.
    for (int i = 0; i < 4000 && !AllBuilt(); ++i) {
      if (i % 4 == 0) {
        vost::d3d8::LoseDevice(Raw(), TRUE);
        ASSERT_TRUE(m_Frame->RestoreDevice());
        Manager().Restore();
      }
      Sleep(1);
    }
    ASSERT_TRUE(AllBuilt());
    EXPECT_LT(Waiting(), m_Files.size() + 1);  // the missing picture is always dropped
    for (size_t i = 0; i < m_Files.size(); ++i) {
      ASSERT_TRUE(Manager().LoadImage(int(i), true, m_Files[i]));
      int w = 0, h = 0;
      Manager().GetImageSize(int(i), &w, &h);
      EXPECT_EQ(64, w);
    }
    EXPECT_EQ(0u, Waiting());
    Manager().Reset();
  }
}

}  // namespace
}  // namespace GameBaseTesting
