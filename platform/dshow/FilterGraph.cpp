#include "platform/dshow/FilterGraph.h"

#include "platform/win32/gdi/ComClassRegistry.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/SyncApi.h"
#include "platform/win32/winmm/Winmm.h"

#include <algorithm>

namespace vost::dshow {

namespace {

// One decoded frame handed to the video renderer.
class FrameSample : public com::ComObject<com::Implements<IMediaSample, &IID_IMediaSample>> {
 public:
  FrameSample(std::vector<BYTE>& rows, double seconds) : m_Rows(rows), m_Time(REFERENCE_TIME(seconds * 1e7)) {}
  HRESULT STDMETHODCALLTYPE GetPointer(BYTE** buffer) override {
    if (!buffer) return E_POINTER;
    *buffer = m_Rows.data();
    return S_OK;
  }
  long STDMETHODCALLTYPE GetSize() override { return long(m_Rows.size()); }
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override {
    if (!start || !end) return E_POINTER;
    *start = *end = m_Time;
    return S_OK;
  }
  long STDMETHODCALLTYPE GetActualDataLength() override { return long(m_Rows.size()); }

 private:
  std::vector<BYTE>& m_Rows;
  REFERENCE_TIME m_Time;
};

// An input pin that takes nothing yet: the audio renderer's.
class AudioInputPin : public com::ComObject<com::Implements<IPin, &IID_IPin>> {
 public:
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override {
    if (!pin) return E_POINTER;
    *pin = nullptr;
    return VFW_E_NOT_CONNECTED;
  }
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override {
    if (!direction) return E_POINTER;
    *direction = PINDIR_INPUT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
};

// The audio renderer: in the graph, it lets volume and balance be set.
class AudioRenderer : public com::ComObject<com::Implements<IBaseFilter, &IID_IBaseFilter>> {
 public:
  AudioRenderer() : m_Input(com::ComPtr<AudioInputPin>::Adopt(new AudioInputPin)) {}
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override {
    if (!pins) return E_POINTER;
    *pins = new PinEnumerator({com::ComPtr<IPin>(m_Input.Get())});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override {
    if (!pin) return E_POINTER;
    *pin = SamePinName(id, "Audio Input pin (rendered)") ? com::ComPtr<IPin>(m_Input.Get()).Detach() : nullptr;
    return *pin ? S_OK : VFW_E_NOT_FOUND;
  }

 private:
  com::ComPtr<AudioInputPin> m_Input;
};

// The Shift-JIS name a wide file name stands for.
std::string NarrowName(LPCWSTR name) {
  const int length = WideCharToMultiByte(932, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(size_t(length), '\0');
  WideCharToMultiByte(932, 0, name, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(size_t(length - 1));
  return narrow;
}

HRESULT CreateFilterGraph(REFIID iid, void** object) { return com::QueryNewObject(new FilterGraph, iid, object); }
HRESULT CreateAudioRenderer(REFIID iid, void** object) { return com::QueryNewObject(new AudioRenderer, iid, object); }

}  // namespace

HRESULT OutputPin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  std::lock_guard hold(m_Lock);
  *pin = com::ComPtr<IPin>(m_Connected).Detach();
  return *pin ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT OutputPin::QueryDirection(PIN_DIRECTION* direction) {
  if (!direction) return E_POINTER;
  *direction = PINDIR_OUTPUT;
  return S_OK;
}

void OutputPin::SetConnected(IPin* pin) {
  std::lock_guard hold(m_Lock);
  m_Connected = com::ComPtr<IPin>(pin);
}

FileSource::FileSource(std::unique_ptr<MovieDecoder> decoder)
    : m_Decoder(std::move(decoder)), m_Output(com::ComPtr<OutputPin>::Adopt(new OutputPin)) {}

FileSource::~FileSource() { m_Output->SetConnected(nullptr); }

HRESULT FileSource::EnumPins(IEnumPins** pins) {
  if (!pins) return E_POINTER;
  *pins = new PinEnumerator({com::ComPtr<IPin>(m_Output.Get())});
  return S_OK;
}

HRESULT FileSource::FindPin(LPCWSTR id, IPin** pin) {
  if (!pin) return E_POINTER;
  *pin = SamePinName(id, "Output") ? com::ComPtr<IPin>(m_Output.Get()).Detach() : nullptr;
  return *pin ? S_OK : VFW_E_NOT_FOUND;
}

FilterGraph::FilterGraph() : m_HaltEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

FilterGraph::~FilterGraph() {
  _Halt();
  if (m_VideoIn) m_VideoIn->Disconnect();
  if (m_Source) m_Source->Output()->SetConnected(nullptr);
  CloseHandle(m_HaltEvent);
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR) {
  if (!filter) return E_POINTER;
  std::lock_guard hold(m_Lock);
  m_Filters.emplace_back(filter);
  if (dynamic_cast<AudioRenderer*>(filter)) m_HasAudioRenderer = true;
  return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
  std::lock_guard hold(m_Lock);
  const auto found = std::find_if(m_Filters.begin(), m_Filters.end(), [&](auto& held) { return held.Get() == filter; });
  if (found == m_Filters.end()) return VFW_E_NOT_FOUND;
  m_Filters.erase(found);
  return S_OK;
}

HRESULT FilterGraph::AddSourceFilter(LPCWSTR fileName, LPCWSTR, IBaseFilter** filter) {
  if (!fileName || !filter) return E_POINTER;
  *filter = nullptr;
  const kernel::ResolvedPath path = kernel::ResolvePath(NarrowName(fileName).c_str());
  if (path.error) return HRESULT(0x80070000u | path.error);
  std::unique_ptr<MovieDecoder> decoder;
  const HRESULT opened = MovieDecoder::Open(path.linux, &decoder);
  if (FAILED(opened)) return opened;
  auto source = com::ComPtr<FileSource>::Adopt(new FileSource(std::move(decoder)));
  std::lock_guard hold(m_Lock);
  m_Filters.emplace_back(source.Get());
  m_Source = source;
  *filter = source.Detach();
  return S_OK;
}

FileSource* FilterGraph::_SourceOf(IPin* out) {
  return m_Source && m_Source->Output() == out ? m_Source.Get() : nullptr;
}

HRESULT FilterGraph::_ConnectVideo(FileSource* source, RendererInputPin* in) {
  // Positive height: bottom-up rows.
  const CMediaType type = Rgb24VideoType(source->Decoder().Width(), source->Decoder().Height());
  const HRESULT result = in->ReceiveConnection(source->Output(), &type);
  if (FAILED(result)) return result;
  source->Output()->SetConnected(in);
  m_VideoIn = com::ComPtr<RendererInputPin>(in);
  return S_OK;
}

HRESULT FilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE*) { return Connect(out, in); }

HRESULT FilterGraph::Connect(IPin* out, IPin* in) {
  if (!out || !in) return E_POINTER;
  std::lock_guard hold(m_Lock);
  FileSource* source = _SourceOf(out);
  auto* video = dynamic_cast<RendererInputPin*>(in);
  if (!source || !video) return VFW_E_CANNOT_RENDER;
  if (m_VideoIn) return VFW_E_ALREADY_CONNECTED;
  return _ConnectVideo(source, video);
}

HRESULT FilterGraph::Render(IPin* out) {
  if (!out) return E_POINTER;
  std::lock_guard hold(m_Lock);
  FileSource* source = _SourceOf(out);
  if (!source) return VFW_E_CANNOT_RENDER;
  if (m_VideoIn) return VFW_E_ALREADY_CONNECTED;
  for (auto& filter : m_Filters) {
    auto* renderer = dynamic_cast<CBaseVideoRenderer*>(filter.Get());
    if (renderer && SUCCEEDED(_ConnectVideo(source, renderer->InputPin()))) return S_OK;
  }
  return VFW_E_CANNOT_RENDER;
}

void FilterGraph::_Start() {
  if (m_Thread.joinable()) m_Thread.join();  // a run that reached the end of the data
  ResetEvent(m_HaltEvent);
  m_RunStartTick = timeGetTime();
  m_Thread = std::thread(&FilterGraph::_Stream, this, m_Position, m_RunStartTick);
}

void FilterGraph::_Halt() {
  SetEvent(m_HaltEvent);
  if (m_Thread.joinable()) m_Thread.join();
}

HRESULT FilterGraph::Run() {
  std::unique_lock hold(m_Lock);
  if (m_State == State_Running) return S_OK;
  m_State = State_Running;
  if (m_Source && !m_DataEnded) _Start();
  else m_RunStartTick = timeGetTime();
  return S_OK;
}

HRESULT FilterGraph::Pause() { return _Freeze(State_Paused); }
HRESULT FilterGraph::Stop() { return _Freeze(State_Stopped); }

HRESULT FilterGraph::_Freeze(FILTER_STATE state) {
  std::unique_lock hold(m_Lock);
  const double position = _PositionLocked();
  hold.unlock();
  _Halt();
  hold.lock();
  m_Position = position;
  m_State = state;
  return S_OK;
}

HRESULT FilterGraph::GetState(LONG, OAFilterState* state) {
  if (!state) return E_POINTER;
  std::lock_guard hold(m_Lock);
  *state = m_State;
  return S_OK;
}

HRESULT FilterGraph::GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long) {
  if (!code || !param1 || !param2) return E_POINTER;
  std::lock_guard hold(m_Lock);
  *param1 = *param2 = 0;
  if (!m_DataEnded || m_CompleteReported) return E_ABORT;
  m_CompleteReported = true;
  *code = EC_COMPLETE;
  return S_OK;
}

HRESULT FilterGraph::get_Duration(REFTIME* length) {
  if (!length) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_Source) return E_UNEXPECTED;
  *length = m_Source->Decoder().Duration();
  return S_OK;
}

double FilterGraph::_PositionLocked() const {
  const double stop = m_StopTime >= 0.0 ? m_StopTime : (m_Source ? m_Source->Decoder().Duration() : 0.0);
  if (m_DataEnded) return stop;
  double position = m_Position;
  if (m_State == State_Running) position += double(timeGetTime() - m_RunStartTick) / 1000.0;
  return std::min(position, stop);
}

HRESULT FilterGraph::get_CurrentPosition(REFTIME* time) {
  if (!time) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_Source) return E_UNEXPECTED;
  *time = _PositionLocked();
  return S_OK;
}

HRESULT FilterGraph::put_CurrentPosition(REFTIME time) {
  std::unique_lock hold(m_Lock);
  if (!m_Source) return E_UNEXPECTED;
  hold.unlock();
  _Halt();
  hold.lock();
  m_Position = std::clamp(time, 0.0, m_Source->Decoder().Duration());
  m_DataEnded = m_CompleteReported = false;
  if (m_State == State_Running) _Start();
  return S_OK;
}

HRESULT FilterGraph::get_StopTime(REFTIME* time) {
  if (!time) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_Source) return E_UNEXPECTED;
  *time = m_StopTime >= 0.0 ? m_StopTime : m_Source->Decoder().Duration();
  return S_OK;
}

HRESULT FilterGraph::put_StopTime(REFTIME time) {
  std::lock_guard hold(m_Lock);
  if (!m_Source) return E_UNEXPECTED;
  m_StopTime = std::max(0.0, time);
  return S_OK;
}

HRESULT FilterGraph::put_Volume(long volume) {
  std::lock_guard hold(m_Lock);
  if (!m_HasAudioRenderer) return E_NOTIMPL;
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  m_Volume = volume;
  return S_OK;
}

HRESULT FilterGraph::get_Volume(long* volume) {
  if (!volume) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_HasAudioRenderer) return E_NOTIMPL;
  *volume = m_Volume;
  return S_OK;
}

HRESULT FilterGraph::put_Balance(long balance) {
  std::lock_guard hold(m_Lock);
  if (!m_HasAudioRenderer) return E_NOTIMPL;
  if (balance < -10000 || balance > 10000) return E_INVALIDARG;
  m_Balance = balance;
  return S_OK;
}

HRESULT FilterGraph::get_Balance(long* balance) {
  if (!balance) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_HasAudioRenderer) return E_NOTIMPL;
  *balance = m_Balance;
  return S_OK;
}

bool FilterGraph::_WaitUntil(DWORD tick) {
  const LONG ahead = LONG(tick - timeGetTime());
  const DWORD wait = ahead > 0 ? DWORD(ahead) : 0;
  return WaitForSingleObject(m_HaltEvent, wait) != WAIT_OBJECT_0;
}

// The streaming thread of one run, from `from` seconds started at `startTick`.
void FilterGraph::_Stream(double from, DWORD startTick) {
  MovieDecoder& decoder = m_Source->Decoder();
  double stop;
  {
    std::lock_guard hold(m_Lock);
    stop = m_StopTime >= 0.0 ? m_StopTime : decoder.Duration();
  }
  auto tickOf = [&](double seconds) { return startTick + DWORD(std::max(0.0, seconds - from) * 1000.0 + 0.5); };
  decoder.Seek(from);
  std::vector<BYTE> rows;
  double time = 0.0, shownUntil = from;
  while (decoder.NextFrame(rows, &time)) {
    if (time >= stop) break;
    if (time + decoder.FrameInterval() <= from + 1e-6) continue;  // before the start: decoded only
    if (!_WaitUntil(tickOf(time))) return;
    FrameSample* sample = new FrameSample(rows, time);
    RendererInputPin* in;
    {
      std::lock_guard hold(m_Lock);
      in = m_VideoIn.Get();
    }
    if (in) in->Receive(sample);
    sample->Release();
    shownUntil = time + decoder.FrameInterval();
  }
  // The end of the data: the position reaches the stop time once the last frame has shown.
  if (!_WaitUntil(tickOf(std::min(shownUntil, stop)))) return;
  std::lock_guard hold(m_Lock);
  m_DataEnded = true;
}

}  // namespace vost::dshow

bool VostRegisterDirectShowClasses() {
  static const bool registered = [] {
    VostRegisterComClass(CLSID_FilterGraph, &vost::dshow::CreateFilterGraph);
    VostRegisterComClass(CLSID_DSoundRender, &vost::dshow::CreateAudioRenderer);
    return true;
  }();
  return registered;
}
