/*
 * Builds a DirectShow graph for one movie file and controls it through the graph's interfaces.
 * Load tears down the previous graph, has _CreateGraph add the renderers and the source and
 * connect them, then sets the stop time. The play controls need that graph and report failure
 * without it. UpdateTexture is meant to be called repeatedly, since it also works out whether the
 * movie has ended. Release undoes whatever part of the graph exists, so failed loads and the
 * destructor share it.
 */
#include "sdk/multimedia/MovieTexture.h"

#include "platform/win32/gdi/ComClassRegistry.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/multimedia/DirectShow.h"
#include "sdk/sound/DirectSound.h"
#include "sdk/sound/SoundEx.h"

namespace VostGameSDK4th::Base::Multimedia {

namespace {

// Counts the terminating null, so the longest name that fits is 259 bytes.
constexpr int kLongestName = 260;

// Clearing the pointer makes a second release harmless, which lets Release run on a partly built
// or already released graph.
template <class Interface>
void ReleaseInterface(Interface*& held) {
  if (held) held->Release();
  held = nullptr;
}

HWND CallingWindow() { return AppFrame::CAppManager::GetInstance()->GetHWnd(); }

}  // namespace

// Registers the window's record now, because _CreateGraph looks it up when it needs the audio
// renderer.
CMovieTexture::CMovieTexture() { CDirectShowManager::GetInstance()->Initialize(CallingWindow()); }

CMovieTexture::~CMovieTexture() {
  if (m_Graph && m_Control) m_Control->Stop();
  // In a destructor the virtual call resolves to this class's own Release, not to an override.
  Release();
}

bool CMovieTexture::Load(const std::string& fileName) {
  if (m_Graph && m_Control) m_Control->Stop();
  Release();
  if (!_CreateGraph(fileName)) {
    DebugLog("Load()Graph作成に失敗");
    Release();
    return false;
  }
  if (m_Position) {
    double duration = 0.0;
    if (FAILED(m_Position->get_Duration(&duration))) duration = 0.0;
    m_Position->put_StopTime(duration);
  }
  return true;
}

// Gives the build steps a one-line exit: it logs, drops what was built so far and returns the
// false they pass on.
bool CMovieTexture::_Fail(const char* message) {
  DebugLog("%s", message);
  Release();
  return false;
}

bool CMovieTexture::_CreateGraph(const std::string& fileName) {
  Release();
  const HWND window = CallingWindow();
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&m_Graph))))
    return _Fail("CreateGraphに失敗");
  // A name longer than the buffer cannot be converted whole: it reaches no file.
  WCHAR wideName[kLongestName] = {};
  // The length -1 makes the conversion include the terminator.
  if (fileName.size() >= size_t(kLongestName) ||
      MultiByteToWideChar(CP_ACP, 0, fileName.c_str(), -1, wideName, kLongestName) == 0)
    wideName[0] = 0;

  HRESULT result = E_FAIL;
  m_Renderer = new CTextureRenderer(&result);
  if (FAILED(result)) {
    m_Renderer->Release();
    m_Renderer = nullptr;
    return _Fail("CTextureRendererに失敗");
  }
  // Both members point to the same object, but only m_RendererFilter is released; releasing
  // m_Renderer as well would drop one reference too many.
  m_RendererFilter = m_Renderer;  // holds the creator's reference
  if (FAILED(m_Graph->AddFilter(m_RendererFilter, L"TEXTURERENDERER"))) return _Fail("TEXTURERENDERERに失敗");

  Sound::CDirectSound* sound = Sound::CDirectSoundManager::GetInstance()->Find(window);
  // Audio is optional while the window has no working sound device, but once it has one, failing
  // to create or add the audio renderer fails the whole load.
  if (sound && sound->initialized) {
    CDirectShow* record = CDirectShowManager::GetInstance()->Find(window);
    m_AudioRenderer = record ? record->CreateFilter(CLSID_DSoundRender) : nullptr;
    if (!m_AudioRenderer) return _Fail("AudioFilter作成に失敗");
    if (FAILED(m_Graph->AddFilter(m_AudioRenderer, L"AUDIORENDERER"))) return _Fail("AUDIORENDERER登録に失敗");
  }

  if (FAILED(m_Graph->AddSourceFilter(wideName, L"SOURCE", &m_Source))) {
    DebugLog("AddSourceFilterに失敗:%s", VostReadablePath(fileName).c_str());
    Release();
    return false;
  }

  // A source with a pin called Output is left to Render, which adds the filters needed in between
  // and tries those already in the graph first. That is why both renderers are added before this
  // point.
  if (SUCCEEDED(m_Source->FindPin(L"Output", &m_SourceOut))) {
    if (FAILED(m_RendererFilter->FindPin(L"In", &m_RendererIn))) return _Fail("FindPinに失敗");
    if (FAILED(m_Graph->Render(m_SourceOut))) return _Fail("Renderに失敗");
  } else {
    // Other sources are connected by hand according to their number of outputs. A connection that
    // fails here does not fail the load.
    switch (_CountOutputPins(m_Source)) {
      case 1: _ConnectOnePin(); break;
      case 2: _ConnectTwoPins(); break;
      default: break;
    }
  }

  // The results are not checked here; a missing interface stays null, and the methods that use it
  // test for that.
  m_Graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_Control));
  m_Graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_Event));
  m_Graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_Position));
  m_Graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_Audio));
  return true;
}

// Returns the first unconnected pin of the given direction, or null. The caller receives a
// reference and must release it.
IPin* CMovieTexture::_FindFreePin(IBaseFilter* filter, PIN_DIRECTION direction) {
  IEnumPins* pins = nullptr;
  if (!filter || FAILED(filter->EnumPins(&pins))) return nullptr;
  IPin* found = nullptr;
  for (IPin* pin = nullptr; !found && pins->Next(1, &pin, nullptr) == S_OK;) {
    IPin* connected = nullptr;
    PIN_DIRECTION pinDirection;
    // ConnectedTo fails on an unconnected pin; when it succeeds it hands over a reference to the
    // peer, released on the next line.
    const bool free = FAILED(pin->ConnectedTo(&connected));
    if (connected) connected->Release();
    if (free && SUCCEEDED(pin->QueryDirection(&pinDirection)) && pinDirection == direction)
      found = pin;
    else
      pin->Release();
  }
  pins->Release();
  return found;
}

int CMovieTexture::_CountOutputPins(IBaseFilter* filter) {
  IEnumPins* pins = nullptr;
  if (!filter || FAILED(filter->EnumPins(&pins))) return 0;
  int count = 0;
  // The release sits in the loop's step so that it runs for inputs and outputs alike.
  for (IPin* pin = nullptr; pins->Next(1, &pin, nullptr) == S_OK; pin->Release()) {
    PIN_DIRECTION direction;
    if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT) ++count;
  }
  pins->Release();
  return count;
}

void CMovieTexture::_ConnectOnePin() {
  IPin* out = _FindFreePin(m_Source, PINDIR_OUTPUT);
  IPin* in = _FindFreePin(m_RendererFilter, PINDIR_INPUT);
  if (!out || !in || FAILED(m_Graph->Connect(out, in))) DebugLog("Connectに失敗");
  ReleaseInterface(out);
  ReleaseInterface(in);
}

void CMovieTexture::_ConnectTwoPins() {
  // Without an audio renderer the sound stays unconnected and the video pin is the second.
  if (m_AudioRenderer) {
    // With an audio renderer present, the source's first free output is taken as the sound.
    m_AudioOut = _FindFreePin(m_Source, PINDIR_OUTPUT);
    m_AudioIn = _FindFreePin(m_AudioRenderer, PINDIR_INPUT);
    if (m_AudioOut && m_AudioIn) m_Graph->Connect(m_AudioOut, m_AudioIn);
    // Once the sound pin is connected the same search passes over it and finds the second output.
    m_SourceOut = _FindFreePin(m_Source, PINDIR_OUTPUT);
  } else {
    IEnumPins* pins = nullptr;
    if (SUCCEEDED(m_Source->EnumPins(&pins))) {
      pins->Skip(1);
      pins->Next(1, &m_SourceOut, nullptr);
      pins->Release();
    }
  }
  m_RendererIn = _FindFreePin(m_RendererFilter, PINDIR_INPUT);
  if (m_SourceOut && m_RendererIn) m_Graph->Connect(m_SourceOut, m_RendererIn);
}

// SUCCEEDED also accepts S_FALSE, which Run returns while the graph is still changing state.
bool CMovieTexture::Play() { return m_Graph && m_Control && SUCCEEDED(m_Control->Run()); }
bool CMovieTexture::Pause() { return m_Graph && m_Control && SUCCEEDED(m_Control->Pause()); }

bool CMovieTexture::Stop() { return m_Graph && m_Control && SUCCEEDED(m_Control->Stop()); }

void CMovieTexture::GetVideoSize(int size[2]) {
  size[0] = size[1] = 0;
  if (m_Renderer) m_Renderer->GetVideoSize(size);
}

bool CMovieTexture::_IsState(FILTER_STATE state) {
  OAFilterState current = State_Stopped;
  // Waits at most one millisecond for a pending state change, so polling does not stall the
  // caller.
  return m_Graph && m_Control && SUCCEEDED(m_Control->GetState(1, &current)) && current == state;
}

bool CMovieTexture::IsPlay() { return _IsState(State_Running); }
bool CMovieTexture::IsPause() { return _IsState(State_Paused); }

bool CMovieTexture::SetPosition(double seconds) {
  return m_Graph && m_Position && SUCCEEDED(m_Position->put_CurrentPosition(seconds));
}

double CMovieTexture::GetPosition() {
  double seconds = -1.0;
  // -1 marks an unreadable position, since 0 is a valid one; GetDuration reports 0 instead.
  if (!m_Graph || !m_Position || FAILED(m_Position->get_CurrentPosition(&seconds))) return -1.0;
  return seconds;
}

double CMovieTexture::GetDuration() {
  double seconds = 0.0;
  if (!m_Graph || !m_Position || FAILED(m_Position->get_Duration(&seconds))) return 0.0;
  return seconds;
}

bool CMovieTexture::SetVolume(int linear) {
  return m_Graph && m_Audio && SUCCEEDED(m_Audio->put_Volume(Sound::CSoundEx::LinearToVolume(linear)));
}

bool CMovieTexture::ResetBalance() { return m_Graph && m_Audio && SUCCEEDED(m_Audio->put_Balance(0)); }

// The texture belongs to the renderer, so the pointer must not be used after Release or another
// Load.
Graphics::Graphics3D::CD3DTexture* CMovieTexture::UpdateTexture() {
  if (!m_Graph) return nullptr;
  const double position = GetPosition();
  const double duration = GetDuration();
  // The movie counts as ended a tenth of a second early: one of 10 seconds ends at 9.9. An
  // unreadable position of -1 stays below the limit even when the duration is 0. Without a graph
  // the flag keeps its last value.
  m_Ended = duration - 0.1 <= position;
  return m_Renderer ? m_Renderer->GetTexture() : nullptr;
}

void CMovieTexture::Release() {
  // Playback stops before the pins and filters are let go, so that no frame is being delivered
  // while they are released; the graph itself goes last.
  if (m_Control) m_Control->Stop();
  ReleaseInterface(m_Control);
  ReleaseInterface(m_Event);
  ReleaseInterface(m_Position);
  ReleaseInterface(m_Audio);
  ReleaseInterface(m_RendererIn);
  ReleaseInterface(m_Source);
  ReleaseInterface(m_SourceOut);
  ReleaseInterface(m_AudioRenderer);
  ReleaseInterface(m_AudioIn);
  ReleaseInterface(m_AudioOut);
  ReleaseInterface(m_RendererFilter);
  // The graph holds the renderer once added; it goes with the graph.
  m_Renderer = nullptr;
  ReleaseInterface(m_Graph);
}

}  // namespace VostGameSDK4th::Base::Multimedia
