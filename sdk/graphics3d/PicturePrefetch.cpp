#include "sdk/graphics3d/PicturePrefetch.h"

#include "sdk/base/file/LargeBlockReserve.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

namespace {

// The live prefetches, asked in turn by every picture load; taken before a prefetch's own lock.
std::mutex& PrefetchesLock() {
  static std::mutex lock;
  return lock;
}

std::vector<CPicturePrefetch*>& Prefetches() {
  static std::vector<CPicturePrefetch*> prefetches;
  return prefetches;
}

// The platform's clock (driven in tests), in microseconds.
int64_t NowMicroseconds() {
  LARGE_INTEGER count{}, frequency{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  const LONGLONG perSecond = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  // In two steps: the count times a million would overflow after months of uptime.
  return count.QuadPart / perSecond * 1000000 + count.QuadPart % perSecond * 1000000 / perSecond;
}

}  // namespace

CPicturePrefetch::CPicturePrefetch() : m_Reader(ReadPicture) {
  std::lock_guard<std::mutex> lock(PrefetchesLock());
  Prefetches().push_back(this);
}

CPicturePrefetch::~CPicturePrefetch() {
  {
    std::lock_guard<std::mutex> lock(PrefetchesLock());
    std::erase(Prefetches(), this);
  }
  _Stop();
  if (m_Worker.joinable()) m_Worker.join();
}

void CPicturePrefetch::SetReader(Reader reader) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Reader = std::move(reader);
}

void CPicturePrefetch::Add(const std::vector<std::string>& fileNames) {
  // Asked here, on the thread that owns the device: the worker cannot ask it.
  std::optional<CTextureMulti::TilePlan> plan;
  if (m_SharedForm) plan = CTextureMulti::PlanTiles(m_SharedForm->first, m_SharedForm->second);
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Plan = plan;
    for (const std::string& fileName : fileNames)
      if (!fileName.empty() && !_Knows(fileName) && !CTextureMulti::IsFileShared(fileName))
        m_Queued.push_back(fileName);
    if (m_Queued.empty()) return;
  }
  m_Wake.notify_one();
  if (m_Worker.joinable()) return;
  try {
    // At the frame thread's priority: the change that waits for the reads is what the player sees.
    m_Worker = std::thread([this] { _Work(); });
  } catch (const std::system_error&) {
    // Without a worker nothing is read ahead: the loads read their files.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queued.clear();
  }
}

bool CPicturePrefetch::_Knows(const std::string& fileName) {
  return fileName == m_Reading || m_Read.count(fileName) != 0 ||
         std::find(m_Queued.begin(), m_Queued.end(), fileName) != m_Queued.end();
}

bool CPicturePrefetch::IsDone() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Queued.empty() && m_Reading.empty();
}

void CPicturePrefetch::Drop() {
  std::map<std::string, ReadAhead> dropped;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queued.clear();
    m_ToMake.clear();
    dropped.swap(m_Read);
    ++m_Generation;
  }
  m_Made.clear();
}

void CPicturePrefetch::SetSharedMaker(SharedMaker maker) { m_SharedMaker = std::move(maker); }

void CPicturePrefetch::SetSharedForm(D3DFORMAT format, D3DPOOL pool) { m_SharedForm.emplace(format, pool); }

// A picture is made whole once begun: the budget is checked between pictures. A call that made
// the last ones answers false, so the caller's frame that ends the wait has no making in it.
bool CPicturePrefetch::MakeShared(int64_t budgetMicroseconds) {
  if (!m_SharedMaker) return IsDone();
  const int64_t start = NowMicroseconds();
  bool madeAny = false;
  do {
    const std::string fileName = _NextToMake();
    if (fileName.empty()) break;
    auto picture = std::make_unique<CTextureMulti>();
    if (m_SharedMaker(*picture, fileName)) m_Made.push_back(std::move(picture));
    madeAny = true;
  } while (NowMicroseconds() - start < budgetMicroseconds);
  return !madeAny && IsDone();
}

// A file whose picture a load took meanwhile has nothing left to make from.
std::string CPicturePrefetch::_NextToMake() {
  std::lock_guard<std::mutex> lock(m_Lock);
  while (!m_ToMake.empty()) {
    std::string fileName = std::move(m_ToMake.front());
    m_ToMake.pop_front();
    if (m_Read.count(fileName) != 0) return fileName;
  }
  return {};
}

void CPicturePrefetch::_Stop() {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Stopping = true;
  }
  m_Wake.notify_one();
}

// One file at a time, read without the lock, so loads and new lists never wait for a read. A run
// of reads holds the files' reserve of blocks, so each read decodes into the pages of the one
// before; it lets go (freeing them) when the list runs out.
void CPicturePrefetch::_Work() {
  std::unique_lock<std::mutex> lock(m_Lock);
  File::CLargeBlockReserve& blocks = File::CLargeBlockReserve::Files();
  bool holding = false;
  for (;;) {
    if (holding && (m_Stopping || m_Queued.empty())) {
      lock.unlock();
      blocks.Release();
      holding = false;
      lock.lock();
    }
    m_Wake.wait(lock, [this] { return m_Stopping || !m_Queued.empty(); });
    if (m_Stopping) return;
    if (!holding) blocks.Hold();
    holding = true;
    const std::string fileName = m_Queued.front();
    m_Queued.pop_front();
    m_Reading = fileName;
    const uint64_t generation = m_Generation;
    const Reader reader = m_Reader;
    const std::optional<CTextureMulti::TilePlan> plan = m_Plan;
    lock.unlock();
    ReadAhead read = _Prepare(reader(fileName), plan);
    lock.lock();
    if ((read.image || read.tiles) && generation == m_Generation && m_Read.emplace(fileName, std::move(read)).second)
      m_ToMake.push_back(fileName);
    m_Reading.clear();
  }
}

// The decoded picture is dropped once converted: no second copy is held.
CPicturePrefetch::ReadAhead CPicturePrefetch::_Prepare(Picture picture,
                                                      const std::optional<CTextureMulti::TilePlan>& plan) {
  ReadAhead read;
  if (picture && plan) read.tiles = CTextureMulti::PrepareTiles(picture.get(), *plan);
  if (!read.tiles) read.image = std::move(picture);
  return read;
}

CPicturePrefetch::ReadAhead CPicturePrefetch::_Take(const std::string& fileName) {
  std::lock_guard<std::mutex> lock(m_Lock);
  const auto read = m_Read.find(fileName);
  if (read == m_Read.end()) return {};
  ReadAhead taken = std::move(read->second);
  m_Read.erase(read);
  return taken;
}

CPicturePrefetch::ReadAhead CPicturePrefetch::TakeOrRead(const std::string& fileName) {
  {
    std::lock_guard<std::mutex> lock(PrefetchesLock());
    for (CPicturePrefetch* prefetch : Prefetches())
      if (ReadAhead read = prefetch->_Take(fileName); read.image || read.tiles) return read;
  }
  return {ReadPicture(fileName), nullptr};
}

CPicturePrefetch::Picture CPicturePrefetch::ReadPicture(const std::string& fileName) {
  auto picture = std::make_unique<Graphics2D::CImageFile>();
  if (!picture->Open(fileName)) return nullptr;
  return picture;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
