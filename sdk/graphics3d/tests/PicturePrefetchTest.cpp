#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "sdk/base/file/LargeBlockReserve.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/PicturePrefetch.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace Graphics3DTesting {
namespace {

using G3D::CPicturePrefetch;
using G3D::CTextureMulti;

// A picture whose pixels follow `seed`, so two versions of one file differ everywhere.
std::vector<BYTE> SeededBmp(int width, int height, int seed) {
  std::vector<std::vector<bmpfixture::Pixel>> rows(height, std::vector<bmpfixture::Pixel>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = bmpfixture::Pixel{BYTE(x + seed), BYTE(y * 3 + seed), BYTE(x ^ y), 0};
  return bmpfixture::MakeBmp(rows, 24);
}

// Every tile's format and texels, row by row, after the grid's size.
std::vector<BYTE> TileBytes(CTextureMulti& picture) {
  std::vector<BYTE> bytes{BYTE(picture.GetTileNum().cx), BYTE(picture.GetTileNum().cy)};
  for (int y = 0; y < picture.GetTileNum().cy; ++y)
    for (int x = 0; x < picture.GetTileNum().cx; ++x) {
      G3D::CD3DTexture* tile = picture.GetTexture(x, y);
      Graphics2D::CSurfaceLocker lock(tile);
      const SIZE size = tile->GetSize();
      const D3DFORMAT format = D3DFORMAT(tile->GetFormat());
      bytes.push_back(BYTE(format));
      for (int row = 0; row < size.cy; ++row) {
        const BYTE* bits = tile->GetBits() + ptrdiff_t(row) * tile->GetPitch();
        bytes.insert(bytes.end(), bits, bits + size.cx * G3D::GetD3DFormatBitCount(format) / 8);
      }
    }
  return bytes;
}

// The load a scene makes; an 8 x 8 picture before it, to see that a failed load leaves it.
// Each tile's visible parts as kept (none where not found), tiles in TileBytes' order. Read before
// any lock of the tiles: a lock voids them.
using TileParts = std::vector<std::optional<std::vector<std::array<LONG, 4>>>>;
TileParts VisibleTileParts(CTextureMulti& picture) {
  TileParts parts;
  for (int y = 0; y < picture.GetTileNum().cy; ++y)
    for (int x = 0; x < picture.GetTileNum().cx; ++x) {
      const std::vector<RECT>* kept = picture.GetTexture(x, y)->GetVisibleParts();
      auto& tile = parts.emplace_back();
      if (!kept) continue;
      tile.emplace();
      for (const RECT& r : *kept) tile->push_back({r.left, r.top, r.right, r.bottom});
    }
  return parts;
}

struct Load {
  bool made;
  TileParts parts;
  std::vector<BYTE> bytes;
  SIZE size;
};
Load LoadPicture(const std::string& file, D3DFORMAT format = D3DFMT_A8R8G8B8, bool colorKey = false) {
  CTextureMulti picture;
  EXPECT_TRUE(picture.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  const bool made = picture.CreateFromFile(file, format, D3DPOOL_MANAGED, colorKey);
  TileParts parts = VisibleTileParts(picture);
  return Load{made, std::move(parts), TileBytes(picture), picture.GetSize()};
}

// Waits for the worker; the bound only keeps a broken worker from hanging the test.
bool WaitDone(CPicturePrefetch& prefetch) {
  for (int i = 0; i < 20000 && !prefetch.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return prefetch.IsDone();
}

class PicturePrefetchTest : public GraphicsFixture {
 protected:
  // The files read by the prefetch's worker, counted.
  void CountReads(CPicturePrefetch& prefetch) {
    prefetch.SetReader([this](const std::string& file) {
      std::lock_guard<std::mutex> lock(m_ReadsLock);
      ++m_Reads[file];
      return CPicturePrefetch::ReadPicture(file);
    });
  }
  int Reads(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_ReadsLock);
    return m_Reads[file];
  }

  bmpfixture::Folder m_Folder;

 private:
  std::mutex m_ReadsLock;
  std::map<std::string, int> m_Reads;
};

TEST_F(PicturePrefetchTest, PicturesReadAheadLoadAsTheirFilesDoOnceEach) {
  StartFrame();
  struct File {
    const char* name;
    std::vector<BYTE> bytes;  // none: the file is not there
  };
  std::vector<BYTE> damaged = SeededBmp(40, 30, 0);
  damaged.resize(70);
  const File files[] = {{"wide.bmp", SeededBmp(300, 20, 1)},  // over two tiles
                        {"square.bmp", SeededBmp(64, 64, 2)},
                        {"cut.bmp", damaged},
                        {"missing.bmp", {}}};
  std::vector<std::string> names;
  std::vector<Load> direct;
  for (const File& file : files) {
    names.push_back(file.bytes.empty() ? m_Folder.Path(file.name) : m_Folder.Write(file.name, file.bytes));
    direct.push_back(LoadPicture(names.back()));
  }
  EXPECT_TRUE(direct[0].made && direct[1].made && !direct[2].made && !direct[3].made);
  m_Folder.Write("wide.alp", std::vector<BYTE>(300 * 20, 0x80));  // with its alpha from here on
  direct[0] = LoadPicture(names[0]);

  CPicturePrefetch prefetch;
  CountReads(prefetch);
  prefetch.Add(names);
  prefetch.Add({names[1], names[0]});  // queued or read already: not read again
  ASSERT_TRUE(WaitDone(prefetch));
  prefetch.Add({names[1], names[0]});
  EXPECT_TRUE(prefetch.IsDone());
  // The files change on disk: a load that took the picture read ahead still shows the old one.
  m_Folder.Write("wide.bmp", SeededBmp(300, 20, 50));
  m_Folder.Write("square.bmp", SeededBmp(64, 64, 60));
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(1, Reads(names[i]));
    const Load ahead = LoadPicture(names[i]);
    EXPECT_EQ(direct[i].made, ahead.made);
    EXPECT_EQ(direct[i].size.cx, ahead.size.cx);
    EXPECT_EQ(direct[i].size.cy, ahead.size.cy);
    EXPECT_TRUE(direct[i].bytes == ahead.bytes);
  }
  // Taken once: the next load reads the file as it is now.
  EXPECT_FALSE(direct[1].bytes == LoadPicture(names[1]).bytes);
}

TEST_F(PicturePrefetchTest, DroppedPicturesAndSharedFilesAreReadByTheirLoads) {
  StartFrame();
  const std::string file = m_Folder.Write("picture.bmp", SeededBmp(100, 10, 1));
  const Load old = LoadPicture(file);
  CPicturePrefetch prefetch;
  CountReads(prefetch);
  prefetch.Add({file});
  ASSERT_TRUE(WaitDone(prefetch));
  prefetch.Drop();
  m_Folder.Write("picture.bmp", SeededBmp(100, 10, 9));
  const Load now = LoadPicture(file);
  EXPECT_TRUE(now.made);
  EXPECT_FALSE(old.bytes == now.bytes);

  // A file a shared picture holds is not read ahead: its shared loads do not read it.
  CTextureMulti shared;
  ASSERT_TRUE(shared.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_TRUE(CTextureMulti::IsFileShared(file));
  prefetch.Add({file});
  EXPECT_TRUE(prefetch.IsDone());
  EXPECT_EQ(1, Reads(file));
  shared.Release();
  EXPECT_FALSE(CTextureMulti::IsFileShared(file));
  prefetch.Add({file});
  ASSERT_TRUE(WaitDone(prefetch));
  EXPECT_EQ(2, Reads(file));
}

// The scenes' way of loading a picture that is only drawn.
bool LoadShared(CTextureMulti& picture, const std::string& file) {
  return picture.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

TEST_F(PicturePrefetchTest, SharedPicturesMadeAheadAreTheScenesPicturesAndLiveUntilDropped) {
  StartFrame();
  std::vector<BYTE> damaged = SeededBmp(40, 30, 0);
  damaged.resize(70);
  const std::vector<std::string> names{m_Folder.Write("wide.bmp", SeededBmp(300, 20, 1)),
                                       m_Folder.Write("square.bmp", SeededBmp(64, 64, 2)),
                                       m_Folder.Write("cut.bmp", damaged)};
  m_Folder.Write("wide.alp", std::vector<BYTE>(300 * 20, 0x80));
  std::vector<Load> direct;
  for (const std::string& name : names) direct.push_back(LoadPicture(name));

  CPicturePrefetch prefetch;
  CountReads(prefetch);
  std::vector<std::string> made;
  prefetch.SetSharedMaker([&made](CTextureMulti& picture, const std::string& file) {
    made.push_back(file);
    return LoadShared(picture, file);
  });
  prefetch.Add(names);
  ASSERT_TRUE(WaitDone(prefetch));
  // No budget: one picture a call, in the order read; the call that made the last is not the end.
  EXPECT_FALSE(prefetch.MakeShared(0));
  EXPECT_EQ((std::vector<std::string>{names[0]}), made);
  EXPECT_TRUE(CTextureMulti::IsFileShared(names[0]));
  EXPECT_FALSE(CTextureMulti::IsFileShared(names[1]));
  EXPECT_FALSE(prefetch.MakeShared(0));
  EXPECT_TRUE(prefetch.MakeShared(0));
  EXPECT_EQ((std::vector<std::string>{names[0], names[1]}), made) << "an unreadable file makes nothing";

  // The files change on disk: the scene's loads share what was made ahead, read once.
  m_Folder.Write("wide.bmp", SeededBmp(300, 20, 50));
  m_Folder.Write("square.bmp", SeededBmp(64, 64, 60));
  CTextureMulti scene[2];
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_TRUE(LoadShared(scene[i], names[i]));
    EXPECT_TRUE(scene[i].IsShared());
    EXPECT_EQ(direct[i].size.cx, scene[i].GetSize().cx);
    EXPECT_EQ(direct[i].size.cy, scene[i].GetSize().cy);
    EXPECT_TRUE(direct[i].bytes == TileBytes(scene[i]));
    EXPECT_EQ(1, Reads(names[i]));
  }
  // Dropped: the scene's pictures alone hold the tiles, and their release frees them.
  prefetch.Drop();
  EXPECT_FALSE(scene[0].IsShared());
  EXPECT_TRUE(CTextureMulti::IsFileShared(names[0]));
  scene[0].Release();
  EXPECT_FALSE(CTextureMulti::IsFileShared(names[0]));

  // Made ahead and never loaded: Drop frees them. A budget makes every picture read in one call.
  scene[1].Release();
  prefetch.Add({names[0], names[1]});
  ASSERT_TRUE(WaitDone(prefetch));
  EXPECT_FALSE(prefetch.MakeShared(60000000));
  EXPECT_TRUE(CTextureMulti::IsFileShared(names[0]) && CTextureMulti::IsFileShared(names[1]));
  EXPECT_TRUE(prefetch.MakeShared(60000000));
  prefetch.Drop();
  EXPECT_FALSE(CTextureMulti::IsFileShared(names[0]) || CTextureMulti::IsFileShared(names[1]));
  EXPECT_TRUE(prefetch.MakeShared(0)) << "nothing is left to make";
}

// Pictures over several tiles with margins and repeated edges, with and without alpha, one
// exactly a tile, the game's full screen.
struct ConvertedFiles {
  bmpfixture::Folder& folder;
  std::vector<std::string> Write(int seed) {
    folder.Write("wide.alp", std::vector<BYTE>(300 * 20, BYTE(0x80 + seed)));
    folder.Write("screen.alp", std::vector<BYTE>(1280 * 720, BYTE(0xC0 + seed)));
    return {folder.Write("wide.bmp", SeededBmp(300, 20, seed)), folder.Write("edges.bmp", SeededBmp(130, 70, seed)),
            folder.Write("square.bmp", SeededBmp(64, 64, seed)), folder.Write("screen.bmp", SeededBmp(1280, 720, seed))};
  }
};

Machine SquareOnly() {
  Machine square;
  square.squareOnly = true;
  square.maxTextureSize = 1024;
  return square;
}

// With the maker's form, the worker converts what it reads into the tiles' memory, and the shared
// pictures made of it are the pictures the files make, in every format the pictures take and on
// a card of square tiles (no repeated edges): the files changed after the reads do not show, so
// no load read them again.
TEST_F(PicturePrefetchTest, PicturesConvertedAheadAreThePicturesTheirFilesMakeInEachFormat) {
  ConvertedFiles files{m_Folder};
  const struct {
    Machine machine;
    D3DFORMAT format;
  } cases[] = {{Machine(), D3DFMT_A8R8G8B8}, {Machine(), D3DFMT_X8R8G8B8}, {Machine(), D3DFMT_A4R4G4B4},
               {Machine(), D3DFMT_R5G6B5}, {SquareOnly(), D3DFMT_A8R8G8B8}};
  for (const auto& c : cases) {
    const D3DFORMAT format = c.format;
    SCOPED_TRACE(std::to_string(format) + (c.machine.squareOnly ? " square" : ""));
    m_Frame.reset();
    StartFrame(c.machine);
    const std::vector<std::string> names = files.Write(1);
    std::vector<Load> direct;
    for (const std::string& name : names) direct.push_back(LoadPicture(name, format));
    CPicturePrefetch prefetch;
    CountReads(prefetch);
    prefetch.SetSharedMaker([format](CTextureMulti& picture, const std::string& file) {
      return picture.CreateSharedFromFile(file, format, D3DPOOL_MANAGED, false);
    });
    prefetch.SetSharedForm(format, D3DPOOL_MANAGED);
    std::vector<int> readsBefore;
    for (const std::string& name : names) readsBefore.push_back(Reads(name));
    prefetch.Add(names);
    ASSERT_TRUE(WaitDone(prefetch));
    files.Write(2);
    EXPECT_FALSE(prefetch.MakeShared(60000000));
    EXPECT_TRUE(prefetch.MakeShared(60000000));
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      CTextureMulti scene;
      ASSERT_TRUE(scene.CreateSharedFromFile(names[i], format, D3DPOOL_MANAGED, false));
      // Tiles converted ahead were looked over there for their opaque part, which a blended draw
      // asks: only the sampler's decoded formats are scanned when drawn.
      const int64_t scans = vost::d3d8::OpaqueExtentScans();
      Device()->BeginScene();
      scene.Draw(0.0f, 0.0f, 0xFFFFFFFF);
      Device()->EndScene();
      EXPECT_EQ(G3D::GetD3DFormatBitCount(format) != 32, vost::d3d8::OpaqueExtentScans() != scans);
      EXPECT_TRUE(scene.IsShared());
      EXPECT_EQ(format, scene.GetFormat());
      EXPECT_EQ(direct[i].size.cx, scene.GetSize().cx);
      EXPECT_EQ(direct[i].size.cy, scene.GetSize().cy);
      // The visible parts come with the tiles converted ahead, as found when a tile is filled.
      for (const auto& tile : direct[i].parts) EXPECT_EQ(format == D3DFMT_A8R8G8B8, tile.has_value());
      EXPECT_TRUE(direct[i].parts == VisibleTileParts(scene));
      EXPECT_TRUE(direct[i].bytes == TileBytes(scene));
      EXPECT_EQ(readsBefore[i] + 1, Reads(names[i]));
    }
  }
}

// What the worker keeps of a picture it converted is its tiles alone. A load in another form, or
// with a colour key, reads the file again; without a form the tiles could take (the default
// pool), the worker keeps the decoded picture.
TEST_F(PicturePrefetchTest, ConvertedPicturesKeepOnlyTheirTilesAndOtherFormsReadTheFileAgain) {
  StartFrame();
  ConvertedFiles files{m_Folder};
  std::vector<std::string> names = files.Write(1);
  CPicturePrefetch prefetch;
  prefetch.SetSharedMaker(LoadShared);
  prefetch.SetSharedForm(D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  prefetch.Add(names);
  ASSERT_TRUE(WaitDone(prefetch));
  const CPicturePrefetch::ReadAhead screen = CPicturePrefetch::TakeOrRead(names[3]);
  EXPECT_FALSE(screen.image);
  ASSERT_TRUE(screen.tiles);
  EXPECT_EQ(4u, screen.tiles->tiles.size());

  files.Write(2);
  const struct {
    size_t file;
    D3DFORMAT format;
    bool colorKey;
  } others[] = {{0, D3DFMT_X8R8G8B8, false}, {1, D3DFMT_A8R8G8B8, true}, {2, D3DFMT_A4R4G4B4, false}};
  for (const auto& other : others) {
    SCOPED_TRACE(names[other.file]);
    const Load taken = LoadPicture(names[other.file], other.format, other.colorKey);
    EXPECT_TRUE(taken.made);
    EXPECT_TRUE(taken.bytes == LoadPicture(names[other.file], other.format, other.colorKey).bytes);
  }

  CPicturePrefetch unformed;
  unformed.SetSharedForm(D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  unformed.Add({names[0]});
  ASSERT_TRUE(WaitDone(unformed));
  const CPicturePrefetch::ReadAhead read = CPicturePrefetch::TakeOrRead(names[0]);
  EXPECT_TRUE(read.image);
  EXPECT_FALSE(read.tiles);

  // Tiles converted for one card are not another's: on a card of square tiles the load reads the
  // file again.
  prefetch.Add({names[3]});
  ASSERT_TRUE(WaitDone(prefetch));
  m_Frame.reset();
  StartFrame(SquareOnly());
  files.Write(3);
  const Load taken = LoadPicture(names[3]);
  EXPECT_TRUE(taken.made);
  EXPECT_TRUE(taken.bytes == LoadPicture(names[3]).bytes);
}

// Pictures made of converted tiles go with a lost device and come back, read again, as the files
// make them.
TEST_F(PicturePrefetchTest, PicturesOfConvertedTilesComeBackAfterADeviceLoss) {
  StartFrame();
  ConvertedFiles files{m_Folder};
  const std::vector<std::string> names = files.Write(1);
  CPicturePrefetch prefetch;
  prefetch.SetSharedMaker(LoadShared);
  prefetch.SetSharedForm(D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  prefetch.Add(names);
  ASSERT_TRUE(WaitDone(prefetch));
  for (int call = 0; call < 3 && !prefetch.MakeShared(60000000); ++call) {
  }
  CTextureMulti scene[4];
  for (size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(LoadShared(scene[i], names[i]));
  files.Write(2);
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_TRUE(scene[i].IsCreated());
    EXPECT_TRUE(TileBytes(scene[i]) == LoadPicture(names[i]).bytes);
    EXPECT_TRUE(scene[i].Draw(0, 0, 0xFFFFFFFF));
  }
  prefetch.Drop();
}

TEST_F(PicturePrefetchTest, WithoutASharedMakerNothingIsMadeAhead) {
  StartFrame();
  const std::string file = m_Folder.Write("picture.bmp", SeededBmp(30, 10, 1));
  CPicturePrefetch prefetch;
  prefetch.Add({file});
  ASSERT_TRUE(WaitDone(prefetch));
  EXPECT_TRUE(prefetch.MakeShared(0));
  EXPECT_FALSE(CTextureMulti::IsFileShared(file));
}

// A reader that reads the file, then blocks until the test opens its gate, and a moment more.
class GatedReader {
 public:
  CPicturePrefetch::Picture Read(const std::string& file) {
    if (over) misuse = true;
    inside = true;
    CPicturePrefetch::Picture picture = CPicturePrefetch::ReadPicture(file);
    {
      std::unique_lock<std::mutex> lock(m_Lock);
      ++m_Entered;
      m_Changed.notify_all();
      m_Changed.wait(lock, [this] { return m_Open; });
      // A worker left running past its prefetch would see `over` here, still inside.
      m_Changed.wait_for(lock, std::chrono::milliseconds(200), [this] { return over.load(); });
    }
    inside = false;
    return picture;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Open = true;
    m_Changed.notify_all();
  }
  // Until a read has begun; false if none did.
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_Entered > 0; });
  }
  int Entered() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entered;
  }

  std::atomic<bool> inside{false};  // a read runs
  std::atomic<bool> over{false};    // set when the prefetch is gone
  std::atomic<bool> misuse{false};  // a read after that

 private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Open = false;
  int m_Entered = 0;
};

TEST(PicturePrefetchWorkerTest, APictureReadWhileDroppedIsNotKept) {
  bmpfixture::Folder folder;
  const std::string file = folder.Write("picture.bmp", SeededBmp(30, 10, 1));
  GatedReader reader;
  CPicturePrefetch prefetch;
  prefetch.SetReader([&reader](const std::string& name) { return reader.Read(name); });
  prefetch.Add({file, folder.Write("other.bmp", SeededBmp(8, 8, 1))});
  ASSERT_TRUE(reader.WaitEntered());
  EXPECT_FALSE(prefetch.IsDone());
  prefetch.Drop();  // the other file is forgotten; the one being read is not kept
  folder.Write("picture.bmp", SeededBmp(20, 10, 1));
  reader.Open();
  ASSERT_TRUE(WaitDone(prefetch));
  EXPECT_EQ(1, reader.Entered());
  const CPicturePrefetch::ReadAhead now = CPicturePrefetch::TakeOrRead(file);
  ASSERT_TRUE(now.image);
  EXPECT_EQ(20, now.image->GetSize().cx);
}

// A run of reads decodes each file into the block of the one before (a picture of this size has
// its rows in its file's block); once the list has run out, no block stays kept.
TEST(PicturePrefetchWorkerTest, ARunOfReadsReusesItsFileBlocksAndKeepsNoneAfter) {
  bmpfixture::Folder folder;
  std::vector<std::string> files;
  for (int seed = 1; seed <= 3; ++seed)
    files.push_back(folder.Write("picture" + std::to_string(seed) + ".bmp", SeededBmp(320, 280, seed)));
  auto& blocks = VostGameSDK4th::Base::File::CLargeBlockReserve::Files();
  std::mutex lock;
  std::vector<const BYTE*> rows;
  std::vector<size_t> keptBefore;
  CPicturePrefetch prefetch;
  prefetch.SetReader([&](const std::string& name) {
    const size_t kept = blocks.KeptBlocks();
    CPicturePrefetch::Picture picture = CPicturePrefetch::ReadPicture(name);
    std::lock_guard<std::mutex> hold(lock);
    keptBefore.push_back(kept);
    rows.push_back(picture ? picture->GetBits() : nullptr);
    return CPicturePrefetch::Picture();
  });
  prefetch.Add(files);
  ASSERT_TRUE(WaitDone(prefetch));
  for (int i = 0; i < 20000 && blocks.KeptBlocks() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(0u, blocks.KeptBlocks());
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_EQ(3u, rows.size());
  EXPECT_NE(nullptr, rows[0]);
  // The block of the read before was kept for each read after the first, and taken.
  EXPECT_EQ(1u, keptBefore[1]);
  EXPECT_EQ(1u, keptBefore[2]);
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(rows[0], rows[2]);
}

TEST(PicturePrefetchWorkerTest, TheWorkerEndsWithItsPrefetch) {
  bmpfixture::Folder folder;
  GatedReader reader;
  auto prefetch = std::make_unique<CPicturePrefetch>();
  prefetch->SetReader([&reader](const std::string& name) { return reader.Read(name); });
  prefetch->Add({folder.Write("a.bmp", SeededBmp(8, 8, 1)), folder.Write("b.bmp", SeededBmp(8, 8, 2))});
  ASSERT_TRUE(reader.WaitEntered());
  std::thread opener([&reader] { reader.Open(); });  // before or while the prefetch goes
  prefetch.reset();
  const bool readingAfterDestruction = reader.inside;
  reader.over = true;
  opener.join();
  EXPECT_FALSE(readingAfterDestruction);
  EXPECT_FALSE(reader.misuse);
}

}  // namespace
}  // namespace Graphics3DTesting
