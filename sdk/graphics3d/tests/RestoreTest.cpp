/*
 * Checks the registry that tells resources when a window's device is lost, reset or destroyed, and
 * the restore sequence that drives it. Probes append each callback to a shared list, so a test can
 * compare the exact order of calls. The registry tests broadcast by hand to made-up windows and
 * need no device, while the protocol tests lose the fixture's device and mostly let RestoreDevice,
 * Present or the frame's destruction do the broadcasting. The registry is one shared instance, so
 * entries left by one test would be seen by the next.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Restore3DResource.h"

#include <algorithm>
#include <functional>

namespace Graphics3DTesting {
namespace {

using G3D::CRestore3DResourceManager;
using Events = std::vector<std::string>;

// Writes "<name>:<event>" into a shared list; an optional action runs inside each callback.
class Probe : public G3D::IRestore3DResource {
 public:
  // The list is borrowed and must outlive the probe.
  Probe(std::string name, Events* events) : m_Name(std::move(name)), m_Events(events) {}
  void OnLostDevice() override { Note("lost"); }
  void OnResetDevice() override { Note("reset"); }
  void OnDestroyDevice() override { Note("destroy"); }
  std::function<void(Probe*)> action;

 private:
  void Note(const char* event) {
    m_Events->push_back(m_Name + ":" + event);
    // Runs last because the action may delete this probe; no member may be touched after it.
    if (action) action(this);
  }
  std::string m_Name;
  Events* m_Events;
};

// Made-up handles: the registry uses them as keys, and no window stands behind them.
HWND WindowA() { return reinterpret_cast<HWND>(0xA1); }
HWND WindowB() { return reinterpret_cast<HWND>(0xB2); }

// Each run gets two fresh probes, and expected is the complete event list in order, so an extra
// call fails a case as surely as a missing one.
struct RegistryCase {
  const char* what;
  std::function<void(CRestore3DResourceManager*, Probe*, Probe*, Events&)> run;
  Events expected;
};

TEST(RestoreRegistryTest, EdgeCases) {
  CRestore3DResourceManager* registry = CRestore3DResourceManager::GetInstance();
  const RegistryCase cases[] = {
      {"twice for one window is one entry",
       [](auto* r, Probe* a, Probe*, Events&) {
         r->Register(a, WindowA());
         r->Register(a, WindowA());
         r->OnLostDevice(WindowA());
       },
       {"a:lost"}},
      {"two windows, one unregister removes the earlier",
       [](auto* r, Probe* a, Probe*, Events&) {
         r->Register(a, WindowA());
         r->Register(a, WindowB());
         // Takes away one entry, not both, so the two broadcasts below yield a single event.
         r->Unregister(a);
         r->OnLostDevice(WindowA());
         r->OnLostDevice(WindowB());
       },
       {"a:lost"}},
      {"never registered",
       [](auto* r, Probe* a, Probe* b, Events&) {
         r->Register(a, WindowA());
         r->Unregister(b);
         r->OnLostDevice(WindowA());
       },
       {"a:lost"}},
      {"unregister and register itself inside its callback keeps the next event",
       [](auto* r, Probe* a, Probe*, Events&) {
         r->Register(a, WindowA());
         a->action = [r](Probe* self) {
           // The new entry must wait for the next broadcast; if the running one picked it up, a
           // would be called again and again.
           r->Unregister(self);
           r->Register(self, WindowA());
         };
         r->OnLostDevice(WindowA());
         a->action = nullptr;
         r->OnResetDevice(WindowA());
       },
       {"a:lost", "a:reset"}},
      {"registered inside a callback gets the next event, after the earlier ones",
       [](auto* r, Probe* a, Probe* b, Events&) {
         r->Register(a, WindowA());
         // b joins behind a and misses the running broadcast, so its first event is the reset.
         a->action = [r, b](Probe*) { r->Register(b, WindowA()); };
         r->OnLostDevice(WindowA());
         a->action = nullptr;
         r->OnResetDevice(WindowA());
       },
       {"a:lost", "a:reset", "b:reset"}},
      {"unregistered by another's callback is not called",
       [](auto* r, Probe* a, Probe* b, Events&) {
         r->Register(a, WindowA());
         r->Register(b, WindowA());
         // b is still waiting its turn when a removes it, so the broadcast has to check that an
         // entry still stands before calling it.
         a->action = [r, b](Probe*) { r->Unregister(b); };
         r->OnLostDevice(WindowA());
         a->action = nullptr;
         r->OnResetDevice(WindowA());
       },
       {"a:lost", "a:reset"}},
      {"a window without entries",
       [](auto* r, Probe* a, Probe*, Events&) {
         r->Register(a, WindowA());
         r->OnLostDevice(WindowB());
       },
       {}},
      {"unregistered and registered again in one broadcast is one entry, which UnregisterListed removes",
       [](auto* r, Probe* a, Probe* b, Events&) {
         r->Register(a, WindowA());
         r->Register(b, WindowA());
         // Leaving and rejoining costs b its turn in the running broadcast, hence no "b:lost". The
         // old and new entries must not both survive, or the single UnregisterListed below would
         // leave one to receive the reset.
         a->action = [r, b](Probe*) {
           r->Unregister(b);
           r->Register(b, WindowA());
         };
         r->OnLostDevice(WindowA());
         a->action = nullptr;
         CRestore3DResourceManager::UnregisterListed(b);
         r->OnResetDevice(WindowA());
       },
       {"a:lost", "a:reset"}},
      {"registration order, not reverse",
       [](auto* r, Probe* a, Probe* b, Events&) {
         r->Register(b, WindowA());
         r->Register(a, WindowA());
         r->OnDestroyDevice(WindowA());
       },
       {"b:destroy", "a:destroy"}},
  };
  for (const RegistryCase& c : cases) {
    Events events;
    {
      // The inner scope destroys both probes before the registry is inspected. Several cases never
      // unregister, so destruction itself has to remove the entries.
      Probe a("a", &events), b("b", &events);
      c.run(registry, &a, &b, events);
      a.action = nullptr;
    }
    EXPECT_EQ(c.expected, events) << c.what;
    EXPECT_TRUE(registry->GetResources(WindowA()).empty()) << c.what;
    EXPECT_TRUE(registry->GetResources(WindowB()).empty()) << c.what;
  }
}

TEST(RestoreRegistryTest, DestroyedObjectsAreNeverCalledAgain) {
  CRestore3DResourceManager* registry = CRestore3DResourceManager::GetInstance();
  Events events;
  Probe first("first", &events);
  // Destroyed in its own callback.
  auto* self = new Probe("self", &events);
  // Needs a probe made with new, and the registry may not touch it once the callback returns.
  self->action = [](Probe* p) { delete p; };
  // Registered and destroyed within one broadcast.
  first.action = [&](Probe*) {
    // Gone again before the broadcast resumes, so "brief:lost" must not appear and no dangling
    // entry may stay.
    Probe brief("brief", &events);
    registry->Register(&brief, WindowA());
  };
  registry->Register(&first, WindowA());
  registry->Register(self, WindowA());
  registry->OnLostDevice(WindowA());
  first.action = nullptr;
  registry->OnResetDevice(WindowA());
  EXPECT_EQ((Events{"first:lost", "self:lost", "first:reset"}), events);
  EXPECT_EQ(std::vector<G3D::IRestore3DResource*>{&first}, registry->GetResources(WindowA()));
  registry->Unregister(&first);
}

class RestoreProtocolTest : public GraphicsFixture {
 protected:
  void Register(Probe* probe) { CRestore3DResourceManager::RegisterCurrent(probe); }
};

TEST_F(RestoreProtocolTest, LossDuringTheFrameLoopRestoresOnceInRegistrationOrder) {
  StartFrame();
  Events events;
  Probe a("a", &events), b("b", &events);
  Register(&a);
  Register(&b);
  int restores = 0;
  for (int frame = 0; frame < 6; ++frame) {
    // Frames 0 and 1 draw normally, frame 2 is lost and restored in the same pass, and frames 3 to
    // 5 find nothing to restore, which makes the count 1.
    if (frame == 2) vost::d3d8::LoseDevice(Raw(), TRUE);
    if (m_Frame->IsDeviceLost() && m_Frame->RestoreDevice()) ++restores;
    if (m_Frame->BeginScene()) {
      Device()->ClearTarget(0xff102030);
      m_Frame->EndScene();
      m_Frame->Present();
    }
  }
  EXPECT_EQ(1, restores);
  EXPECT_EQ((Events{"a:lost", "b:lost", "a:reset", "b:reset"}), events);
  // Destroys the frame while the probes are alive to record it; the destroy events follow
  // registration order too.
  m_Frame.reset();
  EXPECT_EQ((Events{"a:lost", "b:lost", "a:reset", "b:reset", "a:destroy", "b:destroy"}), events);
}

TEST_F(RestoreProtocolTest, MinimisedWindowRefusesTheResetUntilItIsBack) {
  StartFrame();
  Events events;
  Probe a("a", &events);
  Register(&a);
  vost::d3d8::LoseDevice(Raw(), TRUE);
  VostInjectMinimize(Window());
  // Lets the window process the minimise before a restore is tried.
  VostPumpMessages();
  m_Log.lines.clear();
  // Repeated refusals must stay quiet: the lost event goes out once, not per attempt, and nothing
  // is logged, since a frame loop may retry for as long as the window is minimised.
  EXPECT_FALSE(m_Frame->RestoreDevice());
  EXPECT_FALSE(m_Frame->RestoreDevice());
  EXPECT_FALSE(m_Frame->RestoreDevice());
  EXPECT_EQ(Events{"a:lost"}, events);
  EXPECT_TRUE(m_Log.lines.empty());
  EXPECT_TRUE(m_Frame->IsDeviceLost());
  Activate();
  EXPECT_TRUE(m_Frame->RestoreDevice());
  EXPECT_EQ((Events{"a:lost", "a:reset"}), events);
  EXPECT_FALSE(m_Frame->IsDeviceLost());
}

TEST_F(RestoreProtocolTest, FailedResetLogsAndRebuildsOnANewDevice) {
  StartFrame();
  Events events;
  Probe a("a", &events);
  Register(&a);
  vost::d3d8::LoseDevice(Raw(), TRUE);
  // Fails a single Reset, so RestoreDevice can still succeed by building a new device. Resources
  // see the same lost and reset pair as in a plain restore, without a destroy event.
  vost::d3d8::FailNextReset(Raw());
  m_Log.lines.clear();
  EXPECT_TRUE(m_Frame->RestoreDevice());
  ASSERT_FALSE(m_Log.lines.empty());
  EXPECT_EQ("CD3DDevice::ResetDevice() Reset()に失敗[APIReturnValue:D3DERR_INVALIDCALL]", m_Log.lines[0]);
  EXPECT_EQ((Events{"a:lost", "a:reset"}), events);
  EXPECT_FALSE(Device()->IsDeviceLost());
  EXPECT_TRUE(Device()->ClearTarget(0));
}

TEST_F(RestoreProtocolTest, PresentRestoresOnlyWhenTheDeviceIsLost) {
  StartFrame();
  Events events;
  Probe a("a", &events);
  Register(&a);
  EXPECT_TRUE(m_Frame->Present());
  EXPECT_TRUE(events.empty());
  vost::d3d8::LoseDevice(Raw(), TRUE);
  // This call restores the device but still returns false, as its picture was not shown; the next
  // Present succeeds without further events.
  EXPECT_FALSE(m_Frame->Present());
  EXPECT_EQ((Events{"a:lost", "a:reset"}), events);
  EXPECT_FALSE(m_Frame->IsDeviceLost());
  EXPECT_TRUE(m_Frame->Present());
  EXPECT_EQ(2u, events.size());
}

// Compares addresses: a texture passed in converts to its IRestore3DResource base, the pointer
// type the registry lists.
bool Listed(HWND hWnd, G3D::IRestore3DResource* resource) {
  const std::vector<G3D::IRestore3DResource*> listed = CRestore3DResourceManager::GetInstance()->GetResources(hWnd);
  return std::find(listed.begin(), listed.end(), resource) != listed.end();
}

// A texture emptied by a loss keeps its entry until released; an empty one leaves the stages.
TEST_F(RestoreProtocolTest, EmptyTexturesLeaveTheRegistryAndTheStagesWhenReleased) {
  StartFrame();
  G3D::CD3DTexture lost, empty;
  // Direct3D 8 requires default-pool resources to be released before a Reset, so this texture has
  // to be registered to hear of a loss.
  ASSERT_TRUE(lost.Create(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(Listed(Window(), &lost));
  {
    G3D::CD3DDeviceScopedLock deviceFirst;  // as the device broadcasts a loss
    // Broadcasts by hand without losing the device, so the calls further down still work on a
    // healthy one.
    CRestore3DResourceManager::GetInstance()->OnLostDevice(Window());
  }
  EXPECT_FALSE(lost.IsCreated());
  // The entry must outlast the loss, or the texture would never hear of the reset that follows.
  EXPECT_TRUE(Listed(Window(), &lost));
  lost.Release();
  EXPECT_FALSE(Listed(Window(), &lost));
  // A texture that was never created can still occupy a stage, so Release must clear the stage
  // even with no Direct3D texture to free.
  EXPECT_TRUE(Device()->SetTexture(1, &empty));
  empty.Release();
  EXPECT_EQ(nullptr, Device()->GetTexture(1));
  EXPECT_FALSE(Listed(Window(), &empty));
}

}  // namespace
}  // namespace Graphics3DTesting
