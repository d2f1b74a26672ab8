// The preload queue on its own, with a maker that records what it is asked for.
#include "sdk/gamelibrary/cg/CgPreloader.h"

#include "sdk/gamelibrary/cg/TalkCgImageColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Thread::CCriticalLock;
using GraphicsData = TalkCgImageManagerData::GraphicsData;

// A layer that counts its destructions.
struct CountedLayer : CTalkCgImageColor {
  explicit CountedLayer(int* deaths) : m_Deaths(deaths) {}
  ~CountedLayer() override { ++*m_Deaths; }
  int* m_Deaths;
};

// Builds a counted layer for every request but those of the file "fails"; records the files
// asked for and the threads that asked.
class RecordingMaker : public ICgLayerMaker {
 public:
  std::unique_ptr<ITalkCgImageTaskBase> MakeRequestedLayer(int, const GraphicsData& params) override {
    asked.push_back(params.m_FileName);
    threads.push_back(GetCurrentThreadId());
    if (params.m_FileName == "fails") return nullptr;
    return std::make_unique<CountedLayer>(&deaths);
  }
  std::vector<std::string> asked;
  std::vector<DWORD> threads;
  int deaths = 0;
};

GraphicsData File(const std::string& file) {
  GraphicsData params;
  params.m_FileName = file;
  return params;
}

class CgPreloaderTest : public ::testing::Test {
 protected:
  void Queue(const std::string& file, int type = TalkCgRequestType_Image, ITalkCgImageTaskBase* object = nullptr) {
    m_Preloader.Add(CgLoadRequest{std::unique_ptr<ITalkCgImageTaskBase>(object), type, File(file)});
  }
  std::vector<std::string> Files() {
    return m_Preloader.WithRequests([](const std::list<CgLoadRequest>& requests) {
      std::vector<std::string> files;
      for (const CgLoadRequest& request : requests) files.push_back(request.params.m_FileName);
      return files;
    });
  }
  bool AllBuilt() {
    return m_Preloader.WithRequests([](const std::list<CgLoadRequest>& requests) {
      return std::all_of(requests.begin(), requests.end(), [](const CgLoadRequest& request) { return bool(request.object); });
    });
  }

  RecordingMaker m_Maker;
  CCgPreloader m_Preloader{&m_Maker};
};

TEST_F(CgPreloaderTest, EachPassBuildsTheFirstUnbuiltRequestInQueueOrder) {
  int deaths = 0;
  Queue("a");
  Queue("built", TalkCgRequestType_Image, new CountedLayer(&deaths));
  Queue("b");
  Queue("c");
  EXPECT_TRUE(m_Preloader.RunPass());
  EXPECT_EQ((std::vector<std::string>{"a"}), m_Maker.asked);
  EXPECT_TRUE(m_Preloader.RunPass());
  EXPECT_FALSE(m_Preloader.RunPass());  // "c" built, nothing left
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), m_Maker.asked);
  EXPECT_TRUE(AllBuilt());
  EXPECT_FALSE(m_Preloader.RunPass());
  EXPECT_EQ(3u, m_Maker.asked.size()) << "a pass with nothing unbuilt asks for nothing";
  EXPECT_EQ(0, deaths);
  m_Preloader.Clear();
  EXPECT_EQ(1, deaths);
}

TEST_F(CgPreloaderTest, APassDropsFailuresAndUnknownTypesOnItsWayToTheFirstItBuilds) {
  Queue("fails");
  Queue("type 17", kTalkCgRequestTypeCount);
  Queue("type -1", -1);
  Queue("good");
  Queue("later");
  EXPECT_TRUE(m_Preloader.RunPass());
  EXPECT_EQ((std::vector<std::string>{"fails", "good"}), m_Maker.asked) << "unknown types are never asked for";
  EXPECT_EQ((std::vector<std::string>{"good", "later"}), Files());
}

// A load takes the first request of its type whose compared fields match, built or not; the
// layer passes to the caller, and what matches nothing stays.
TEST_F(CgPreloaderTest, TakeHandsOverTheFirstMatchingRequest) {
  int deaths = 0;
  auto* other = new CountedLayer(&deaths);
  auto* first = new CountedLayer(&deaths);
  auto* second = new CountedLayer(&deaths);
  Queue("x", TalkCgRequestType_Anime, other);
  Queue("x", TalkCgRequestType_Image, first);
  Queue("x", TalkCgRequestType_Image, second);
  Queue("y");
  EXPECT_EQ(first, m_Preloader.Take(TalkCgRequestType_Image, File("x")).get());  // and gone with the taken pointer
  EXPECT_EQ((std::vector<std::string>{"x", "x", "y"}), Files());
  EXPECT_EQ(nullptr, m_Preloader.Take(TalkCgRequestType_Image, File("y")));  // not built: taken all the same
  EXPECT_EQ((std::vector<std::string>{"x", "x"}), Files());
  EXPECT_EQ(nullptr, m_Preloader.Take(TalkCgRequestType_Image, File("z")));
  EXPECT_EQ(2u, Files().size());
  EXPECT_EQ(1, deaths);
  m_Preloader.Clear();
  EXPECT_EQ(3, deaths);
  EXPECT_TRUE(Files().empty());
}

TEST_F(CgPreloaderTest, OnlyAWaitingMovieRequestOfTheExactFileCounts) {
  EXPECT_TRUE(m_Preloader.HasNoMovieRequest("m.wmv"));
  Queue("m.wmv", TalkCgRequestType_Image);
  EXPECT_TRUE(m_Preloader.HasNoMovieRequest("m.wmv"));
  Queue("m.wmv", TalkCgRequestType_Movie);
  EXPECT_FALSE(m_Preloader.HasNoMovieRequest("m.wmv"));
  EXPECT_TRUE(m_Preloader.HasNoMovieRequest("M.wmv"));
  EXPECT_TRUE(m_Preloader.RunPass());
  EXPECT_FALSE(m_Preloader.RunPass());
  EXPECT_FALSE(m_Preloader.HasNoMovieRequest("m.wmv")) << "a movie request built ahead still waits";
  m_Preloader.Take(TalkCgRequestType_Movie, File("m.wmv"));
  EXPECT_TRUE(m_Preloader.HasNoMovieRequest("m.wmv"));
  Queue("m.wmv", TalkCgRequestType_Movie);
  m_Preloader.Clear();
  EXPECT_TRUE(m_Preloader.HasNoMovieRequest("m.wmv"));
}

TEST_F(CgPreloaderTest, TheLayersStillWaitingGoWithThePreloader) {
  int deaths = 0;
  {
    RecordingMaker maker;
    CCgPreloader preloader(&maker);
    preloader.Add(CgLoadRequest{std::make_unique<CountedLayer>(&deaths), TalkCgRequestType_Image, File("a")});
    preloader.Add(CgLoadRequest{nullptr, TalkCgRequestType_Image, File("b")});
  }
  EXPECT_EQ(1, deaths);
}

// A request owns its layer: it cannot be copied (two copies would free the layer twice), a move
// hands the layer over, and a request dropped anywhere frees it.
TEST_F(CgPreloaderTest, ARequestOwnsItsLayer) {
  static_assert(!std::is_copy_constructible_v<CgLoadRequest> && !std::is_copy_assignable_v<CgLoadRequest>);
  int deaths = 0;
  { CgLoadRequest dropped{std::make_unique<CountedLayer>(&deaths), TalkCgRequestType_Image, File("a")}; }
  EXPECT_EQ(1, deaths);
  {
    CgLoadRequest moved{std::make_unique<CountedLayer>(&deaths), TalkCgRequestType_Image, File("b")};
    ITalkCgImageTaskBase* layer = moved.object.get();
    CgLoadRequest target = std::move(moved);
    EXPECT_EQ(layer, target.object.get());
    EXPECT_EQ(nullptr, moved.object.get());  // NOLINT(bugprone-use-after-move): moved from on purpose
    EXPECT_EQ(1, deaths);
  }
  EXPECT_EQ(2, deaths);
}

// The worker builds what is queued on its own thread, then sleeps with its event reset; once
// stopped it builds nothing more.
TEST_F(CgPreloaderTest, TheWorkerBuildsInTheBackgroundUntilStopped) {
  EXPECT_FALSE(m_Preloader.HasThread());
  ASSERT_TRUE(m_Preloader.Start());
  EXPECT_TRUE(m_Preloader.HasThread());
  for (const char* file : {"a", "fails", "b", "c"}) Queue(file);
  for (int i = 0; i < 4000 && !AllBuilt(); ++i) Sleep(1);
  ASSERT_TRUE(AllBuilt());
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Files());
  for (int i = 0; i < 4000 && m_Preloader.IsWorkerWoken(); ++i) Sleep(1);
  EXPECT_FALSE(m_Preloader.IsWorkerWoken()) << "nothing left: the worker waits to be woken";
  {
    CCriticalLock lock(&m_Preloader.Lock());
    for (DWORD thread : m_Maker.threads) EXPECT_NE(GetCurrentThreadId(), thread);
  }

  m_Preloader.Stop();
  Queue("after the stop");
  Sleep(20);
  EXPECT_FALSE(AllBuilt());
  EXPECT_EQ(4u, m_Maker.asked.size());
}

}  // namespace
