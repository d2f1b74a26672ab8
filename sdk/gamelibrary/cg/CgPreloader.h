// The CG manager's preload queue: load requests waiting for their layers, a worker thread that
// builds those layers ahead, one per pass, and the lock they share with the manager.
//
// The lock. One recursive lock guards the queue and, since a layer is built under it, everything
// a layer's making reads of its owner: the owner takes the same lock (`Lock`) around each of its
// own operations on its layers and live record, so a layer built ahead never meets them half
// done. The worker holds it for a whole pass, and the maker is called with it held; a pass's
// making may take it again. Nothing holding the device's lock waits for it (the owner restores
// the layers built ahead only after the device's restore), and no other lock is held when it is
// taken.
#pragma once

#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/base/thread/Thread.h"
#include "sdk/gamelibrary/save/TalkCgImageManagerData.h"

#include <list>
#include <memory>
#include <string>

namespace VostGameSDK4th::GameLibrary {

class ITalkCgImageTaskBase;

// The kind as save records and load requests name it. Requests use 0..16; a glasses companion
// takes a waiting Image request of its file.
enum TalkCgRequestType : int {
  TalkCgRequestType_Image = 0,
  TalkCgRequestType_Anime = 1,
  TalkCgRequestType_Anime2 = 2,
  TalkCgRequestType_Color = 3,
  TalkCgRequestType_Noise = 4,
  TalkCgRequestType_NoiseEx = 5,
  TalkCgRequestType_ScrollX = 6,
  TalkCgRequestType_ScrollY = 7,
  TalkCgRequestType_Sand = 8,
  TalkCgRequestType_Rain = 9,
  TalkCgRequestType_RainEx = 10,
  TalkCgRequestType_Aura = 11,
  TalkCgRequestType_Zangeki = 12,
  TalkCgRequestType_Movie = 13,
  TalkCgRequestType_Text = 14,
  TalkCgRequestType_Particle1 = 15,
  TalkCgRequestType_Eye = 16,
  TalkCgRequestType_Glasses2 = 17,
};
inline constexpr int kTalkCgRequestTypeCount = 17;  // request types 0..16
inline constexpr int kTalkCgRecordTypeCount = 18;   // record types 0..17

// One waiting load: the layer built ahead (null until built) and the load's arguments in the
// record fields where the load records them. The request owns its layer: it moves, never copies.
struct CgLoadRequest {
  std::unique_ptr<ITalkCgImageTaskBase> object;
  int type = TalkCgRequestType_Image;
  TalkCgImageManagerData::GraphicsData params;
};

// What a pass needs of the queue's owner: a layer built from a request.
class ICgLayerMaker {
 public:
  // A new layer of the request's type from its fields; null when it cannot be built. Called with
  // the preloader's lock held.
  virtual std::unique_ptr<ITalkCgImageTaskBase> MakeRequestedLayer(int type,
                                                                   const TalkCgImageManagerData::GraphicsData& params) = 0;

 protected:
  ~ICgLayerMaker() = default;
};

class CCgPreloader {
 public:
  // While nothing is pending the worker looks again at least this often.
  static constexpr DWORD kWaitMs = 500;

  // The maker is not owned and outlives the preloader. The creating thread is the owner whose
  // application the worker joins.
  explicit CCgPreloader(ICgLayerMaker* maker);
  // Stops the worker; the layers still waiting go with their requests.
  ~CCgPreloader();
  CCgPreloader(const CCgPreloader&) = delete;
  CCgPreloader& operator=(const CCgPreloader&) = delete;

  // Starts the worker; false when it could not be started.
  bool Start();
  bool HasThread() const { return m_HasThread; }
  // Asks the worker to stop and wakes it, under the lock, without waiting for it.
  void RequestStop();
  // Asks the worker to stop and waits for its end.
  void Stop();

  Base::Thread::CCriticalSection& Lock() { return m_Lock; }
  // Appends a request under the lock and wakes the worker.
  void Add(CgLoadRequest request);
  // Whether the worker is woken for another pass.
  bool IsWorkerWoken() { return m_RequestEvent.IsSignaled(); }
  // `visit(requests)` with the lock held, its result returned: the queue is reached no other way.
  template <typename Visit>
  decltype(auto) WithRequests(Visit&& visit) {
    Base::Thread::CCriticalLock lock(&m_Lock);
    return visit(m_Requests);
  }

  // One pass, on the calling thread: the first request not yet built is built, requests that
  // fail or have no type of their own dropped on the way; true when one is left unbuilt.
  bool RunPass();
  // The first request of the type whose compared fields match `params` leaves the queue; its
  // layer (null when not built yet, or when none matches) passes to the caller.
  std::unique_ptr<ITalkCgImageTaskBase> Take(int type, const TalkCgImageManagerData::GraphicsData& params);
  // Every request gone with its layer.
  void Clear();
  // False only while a movie request of exactly this file waits.
  bool HasNoMovieRequest(const std::string& file);
  // The layers built ahead rebuild what the device lost.
  void Restore();

 private:
  void ThreadProc();

  class CWorker : public Base::Thread::CThread {
   public:
    explicit CWorker(CCgPreloader* owner) : m_Owner(owner) {}
    void ThreadProc() override { m_Owner->ThreadProc(); }
    void OnStopRequest() override { m_Owner->m_RequestEvent.Set(); }

   private:
    CCgPreloader* m_Owner;
  };

  ICgLayerMaker* m_Maker;
  std::list<CgLoadRequest> m_Requests;
  Base::Thread::CCriticalSection m_Lock;
  Base::Thread::CEventManual m_RequestEvent;
  DWORD m_OwnerThreadId;
  CWorker m_Thread{this};
  bool m_HasThread = false;
};

}  // namespace VostGameSDK4th::GameLibrary
