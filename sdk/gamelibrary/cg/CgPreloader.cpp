/*
 * Builds layers ahead of their use and hands each to the caller that asks with matching
 * parameters. Add queues a request and sets the event, the worker's passes fill in the requests'
 * objects, and Take moves an object out. The event is manual, so it stays set until a pass that
 * leaves nothing to build resets it.
 */
#include "sdk/gamelibrary/cg/CgPreloader.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/gamelibrary/cg/TalkCgImageCreators.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

using Base::Thread::CCriticalLock;
using GraphicsData = TalkCgImageManagerData::GraphicsData;

CCgPreloader::CCgPreloader(ICgLayerMaker* maker) : m_Maker(maker), m_OwnerThreadId(GetCurrentThreadId()) {}

CCgPreloader::~CCgPreloader() {
  Stop();
  Clear();
}

bool CCgPreloader::Start() {
  m_HasThread = m_Thread.Start(0);
  return m_HasThread;
}

void CCgPreloader::RequestStop() {
  CCriticalLock lock(&m_Lock);
  m_Thread.RequestStop();
  m_RequestEvent.Set();
}

// Called without the lock: the worker needs it to finish its pass, so waiting here with it held
// would never end.
void CCgPreloader::Stop() { m_Thread.Stop(); }

void CCgPreloader::Add(CgLoadRequest request) {
  CCriticalLock lock(&m_Lock);
  m_Requests.push_back(std::move(request));
  m_RequestEvent.Set();
}

bool CCgPreloader::RunPass() {
  CCriticalLock lock(&m_Lock);
  bool created = false, pending = false;
  for (auto it = m_Requests.begin(); it != m_Requests.end();) {
    if (it->object) {
      ++it;
      continue;
    }
    // With a failing request, A and B waiting in that order, one pass drops the first, builds A
    // and returns true because of B.
    if (created) {
      pending = true;
      ++it;
      continue;
    }
    const bool known = it->type >= 0 && it->type < kTalkCgRequestTypeCount;
    if (known) it->object = m_Maker->MakeRequestedLayer(it->type, it->params);
    if (!it->object) {
      it = m_Requests.erase(it);
      continue;
    }
    created = true;
    ++it;
  }
  return pending;
}

std::unique_ptr<ITalkCgImageTaskBase> CCgPreloader::Take(int type, const GraphicsData& params) {
  CCriticalLock lock(&m_Lock);
  for (auto it = m_Requests.begin(); it != m_Requests.end(); ++it) {
    if (it->type != type || !MatchesTalkCgRequest(type, it->params, params)) continue;
    // The object moves out before the erase destroys its request. An unbuilt request is erased
    // too, so the worker does not build it later.
    std::unique_ptr<ITalkCgImageTaskBase> object = std::move(it->object);
    m_Requests.erase(it);
    return object;
  }
  return nullptr;
}

void CCgPreloader::Clear() {
  CCriticalLock lock(&m_Lock);
  m_Requests.clear();
}

bool CCgPreloader::HasNoMovieRequest(const std::string& file) {
  CCriticalLock lock(&m_Lock);
  return std::none_of(m_Requests.begin(), m_Requests.end(), [&](const CgLoadRequest& request) {
    return request.type == TalkCgRequestType_Movie && request.params.m_FileName == file;
  });
}

void CCgPreloader::Restore() {
  CCriticalLock lock(&m_Lock);
  for (CgLoadRequest& request : m_Requests)
    if (request.object) request.object->Restore();
}

// The event is reset only after a pass that left nothing unbuilt, so pending requests are built
// pass after pass without a wait.
void CCgPreloader::ThreadProc() {
  Base::AppFrame::CAppManager::GetInstance()->AttachThread(m_OwnerThreadId);
  while (m_Thread.IsRunning()) {
    {
      // Pass and reset share one lock, so an Add cannot fall between them and have its wake-up
      // wiped out.
      CCriticalLock lock(&m_Lock);
      if (!RunPass() && m_Thread.IsRunning()) m_RequestEvent.Reset();
    }
    m_RequestEvent.Wait(kWaitMs);
  }
}

}  // namespace VostGameSDK4th::GameLibrary
