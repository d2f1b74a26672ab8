/*
 * Plays a movie: a FileSource decodes it, and the graph sends its frames to a video renderer and
 * its sound to an AudioRenderer. AddSourceFilter opens the file, Render or Connect links the pins,
 * and Run starts a thread that shows each frame when the clock reaches its time. While HasSound
 * holds, the clock is the audio renderer's, otherwise the tick count. m_Lock guards the state
 * shared with that thread; functions named Locked expect it held, while Halt joins the thread and
 * so needs it free.
 */
#include "platform/dshow/FilterGraph.h"

#include "platform/win32/gdi/ComClassRegistry.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/SyncApi.h"
#include "platform/win32/kernel/TimeApi.h"

#include <algorithm>
#include <cmath>

namespace vost::dshow {

namespace {

constexpr ULONGLONG kSoundClockLookMilliseconds = 10;

// One decoded frame handed to the video renderer.
class FrameSample : public com::ComObject<com::Implements<IMediaSample, &IID_IMediaSample>> {
 public:
  // Holds a reference to the caller's rows, not a copy: the next decoded frame overwrites them, so
  // a renderer must take what it needs within Receive. The time goes from seconds to
  // 100-nanosecond units, 0.5 to 5000000.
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

// The Shift-JIS name a wide file name stands for.
std::string NarrowName(LPCWSTR name) {
  // With -1 as the source length the count includes the terminator: an ASCII name of 5 letters
  // gives 6, and the resize below cuts the string back to 5.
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

FileSource::FileSource(std::unique_ptr<MovieDecoder> decoder, std::string path)
    : m_Decoder(std::move(decoder)),
      m_Path(std::move(path)),
      m_Output(com::ComPtr<LinkedPin>::Adopt(new LinkedPin(PINDIR_OUTPUT))) {}

FileSource::~FileSource() { m_Output->SetConnected(nullptr); }

HRESULT FileSource::EnumPins(IEnumPins** pins) { return EnumOnePin(m_Output.Get(), pins); }

HRESULT FileSource::FindPin(LPCWSTR id, IPin** pin) { return FindOnePin(m_Output.Get(), "Output", id, pin); }

FilterGraph::FilterGraph() : m_HaltEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

// The thread is joined first, since it uses the source, the renderers and the event; only then are
// the links cut and the handle closed.
FilterGraph::~FilterGraph() {
  Halt();
  if (m_VideoIn) m_VideoIn->Disconnect();
  if (m_AudioRenderer) m_AudioRenderer->Disconnect();
  if (m_Source) m_Source->Output()->SetConnected(nullptr);
  CloseHandle(m_HaltEvent);
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR) {
  if (!filter) return E_POINTER;
  std::lock_guard hold(m_Lock);
  m_Filters.emplace_back(filter);
  if (auto* audio = dynamic_cast<AudioRenderer*>(filter); audio && !m_AudioRenderer)
    m_AudioRenderer = com::ComPtr<AudioRenderer>(audio);
  return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
  std::lock_guard hold(m_Lock);
  const auto found = std::find_if(m_Filters.begin(), m_Filters.end(), [&](auto& held) { return held.Get() == filter; });
  if (found == m_Filters.end()) return VFW_E_NOT_FOUND;
  if (m_AudioRenderer.Get() == filter) m_AudioRenderer.Reset();
  m_Filters.erase(found);
  return S_OK;
}

HRESULT FilterGraph::AddSourceFilter(LPCWSTR fileName, LPCWSTR, IBaseFilter** filter) {
  if (!fileName || !filter) return E_POINTER;
  *filter = nullptr;
  const kernel::ResolvedPath path = kernel::ResolvePath(NarrowName(fileName).c_str());
  // Turns a system error code into an HRESULT: 2 becomes 0x80070002.
  if (path.error) return HRESULT(0x80070000u | path.error);
  std::unique_ptr<MovieDecoder> decoder;
  const HRESULT opened = MovieDecoder::Open(path.linux, &decoder);
  if (FAILED(opened)) return opened;
  auto source = com::ComPtr<FileSource>::Adopt(new FileSource(std::move(decoder), path.linux));
  std::lock_guard hold(m_Lock);
  m_Filters.emplace_back(source.Get());
  // The graph plays one source, the last one added; SourceOf accepts only its output pin.
  m_Source = source;
  *filter = source.Detach();
  return S_OK;
}

FileSource* FilterGraph::SourceOf(IPin* out) {
  return m_Source && m_Source->Output() == out ? m_Source.Get() : nullptr;
}

HRESULT FilterGraph::ConnectVideo(FileSource* source, RendererInputPin* in) {
  // Positive height: bottom-up rows.
  const CMediaType type = Rgb24VideoType(source->Decoder().Width(), source->Decoder().Height());
  // The renderer's side goes first because it can refuse the type; nothing else has changed by
  // then.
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
  FileSource* source = SourceOf(out);
  auto* video = dynamic_cast<RendererInputPin*>(in);
  if (!source || !video) return VFW_E_CANNOT_RENDER;
  if (m_VideoIn) return VFW_E_ALREADY_CONNECTED;
  return ConnectVideo(source, video);
}

HRESULT FilterGraph::Render(IPin* out) {
  if (!out) return E_POINTER;
  std::lock_guard hold(m_Lock);
  FileSource* source = SourceOf(out);
  if (!source) return VFW_E_CANNOT_RENDER;
  if (m_VideoIn) return VFW_E_ALREADY_CONNECTED;
  const auto video = std::find_if(m_Filters.begin(), m_Filters.end(), [&](auto& filter) {
    auto* renderer = dynamic_cast<CBaseVideoRenderer*>(filter.Get());
    // The predicate does the work: it tries to connect each video renderer in turn, and the search
    // stops at the first that accepts.
    return renderer && SUCCEEDED(ConnectVideo(source, renderer->InputPin()));
  });
  if (video == m_Filters.end()) return VFW_E_CANNOT_RENDER;
  // The sound, when the graph has somewhere to play it; a movie without one plays silently.
  if (m_AudioRenderer) {
    if (std::shared_ptr<MovieSound> sound = source->OpenSound()) m_AudioRenderer->Connect(out, std::move(sound));
  }
  return S_OK;
}

// Called with m_Lock held, so an earlier thread must be past its last use of that lock, or the
// join would never return. The event is reset before the new thread starts; while it is set,
// WaitUntil gives up.
void FilterGraph::Start() {
  if (m_Thread.joinable()) m_Thread.join();  // a run that reached the end of the data
  ResetEvent(m_HaltEvent);
  if (HasSound()) m_AudioRenderer->Start(m_Position, StopLocked());
  m_RunStartTick = GetTickCount64();
  m_Thread = std::thread(&FilterGraph::StreamFrom, this, m_Position);
}

// Call without m_Lock: the streaming thread takes it in WaitUntil and could not finish while the
// caller held it.
void FilterGraph::Halt() {
  SetEvent(m_HaltEvent);
  if (m_Thread.joinable()) m_Thread.join();
  if (m_AudioRenderer) m_AudioRenderer->Halt();
}

HRESULT FilterGraph::Run() {
  std::unique_lock hold(m_Lock);
  if (m_State == State_Running) return S_OK;
  m_State = State_Running;
  // Without a source, or after the end of its data, there is nothing to stream and only the
  // clock's base is set.
  if (m_Source && !m_DataEnded) Start();
  else m_RunStartTick = GetTickCount64();
  return S_OK;
}

HRESULT FilterGraph::Pause() { return Freeze(State_Paused); }
HRESULT FilterGraph::Stop() { return Freeze(State_Stopped); }

HRESULT FilterGraph::Freeze(FILTER_STATE state) {
  std::unique_lock hold(m_Lock);
  // Read while the clock still runs, because Halt stops the sound that drives it. A run from 2.0
  // that has played 1.5 seconds freezes at 3.5, where the next Run goes on; Stop keeps the place
  // just as Pause does.
  const double position = PositionLocked();
  hold.unlock();
  Halt();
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
  // E_ABORT means no event. The end of the data is reported once, until put_CurrentPosition clears
  // both flags.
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

double FilterGraph::StopLocked() const {
  // A negative m_StopTime means none was set, and the movie's length applies; put_StopTime stores
  // nothing below 0.
  return m_StopTime >= 0.0 ? m_StopTime : (m_Source ? m_Source->Decoder().Duration() : 0.0);
}

double FilterGraph::ClockLocked() const { return ClockAtLocked(GetTickCount64()); }

// The clock: the sound while it plays, else the platform's.
double FilterGraph::ClockAtLocked(ULONGLONG tick) const {
  if (m_State != State_Running) return m_Position;
  // With m_Position 2.0 and a start at tick 5000, tick 5750 reads 2.75. With sound the tick
  // argument is not used.
  return m_Position + (HasSound() ? m_AudioRenderer->Elapsed() : double(tick - m_RunStartTick) / 1000.0);
}

double FilterGraph::PositionLocked() const {
  const double stop = StopLocked();
  // After the end of the data the position is exactly the stop time, so a program that compares
  // the two sees the end.
  return m_DataEnded ? stop : std::min(ClockLocked(), stop);
}

HRESULT FilterGraph::get_CurrentPosition(REFTIME* time) {
  if (!time) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_Source) return E_UNEXPECTED;
  *time = PositionLocked();
  return S_OK;
}

HRESULT FilterGraph::put_CurrentPosition(REFTIME time) {
  std::unique_lock hold(m_Lock);
  if (!m_Source) return E_UNEXPECTED;
  hold.unlock();
  // Halted before the position changes, since the running stream decodes from the old one; a
  // playing graph then starts again at the new place.
  Halt();
  hold.lock();
  m_Position = std::clamp(time, 0.0, m_Source->Decoder().Duration());
  m_DataEnded = m_CompleteReported = false;
  if (m_State == State_Running) Start();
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
  if (!m_AudioRenderer) return E_NOTIMPL;
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  m_Volume = volume;
  return m_AudioRenderer->SetVolume(volume);
}

HRESULT FilterGraph::get_Volume(long* volume) {
  if (!volume) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_AudioRenderer) return E_NOTIMPL;
  *volume = m_Volume;
  return S_OK;
}

HRESULT FilterGraph::put_Balance(long balance) {
  std::lock_guard hold(m_Lock);
  if (!m_AudioRenderer) return E_NOTIMPL;
  if (balance < -10000 || balance > 10000) return E_INVALIDARG;
  m_Balance = balance;
  return m_AudioRenderer->SetPan(balance);
}

HRESULT FilterGraph::get_Balance(long* balance) {
  if (!balance) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_AudioRenderer) return E_NOTIMPL;
  *balance = m_Balance;
  return S_OK;
}

// Returns true once the clock reaches seconds, false when the graph is halted. m_Lock is held only
// to read the clock, not during the wait.
bool FilterGraph::WaitUntil(double seconds) {
  for (;;) {
    ULONGLONG due;
    {
      std::lock_guard hold(m_Lock);
      const ULONGLONG now = GetTickCount64();
      const double ahead = seconds - ClockAtLocked(now);
      if (ahead <= 1e-9) return true;
      // Rounded up so as not to wake early: 40.1 ms waits 41. The small subtraction keeps a
      // rounding error such as 40.0000001 from costing a further millisecond.
      ULONGLONG wait = std::max<ULONGLONG>(1, ULONGLONG(std::ceil(ahead * 1000.0 - 1e-6)));
      // The sound's clock moves without the platform's: it is looked at again every few milliseconds.
      if (HasSound()) wait = std::min<ULONGLONG>(wait, kSoundClockLookMilliseconds);
      due = now + wait;
    }
    // Until a tick, not for a time: the clock may move on before the wait starts (a busy machine,
    // a test's driven clock), and the frame is still due when the clock reaches its time.
    if (VostWaitForSingleObjectUntil(m_HaltEvent, due) == WAIT_OBJECT_0) return false;
  }
}

RendererInputPin* FilterGraph::VideoIn() {
  std::lock_guard hold(m_Lock);
  return m_VideoIn.Get();
}

// The streaming thread of one run, from `from` seconds.
void FilterGraph::StreamFrom(double from) {
  MovieDecoder& decoder = m_Source->Decoder();
  double stop;
  {
    std::lock_guard hold(m_Lock);
    // Read once: the stream keeps this stop time until the next Start.
    stop = StopLocked();
  }
  decoder.Seek(from);
  std::vector<BYTE> rows;
  double time = 0.0, shownUntil = from;
  while (decoder.NextFrame(rows, &time)) {
    if (time >= stop) break;
    // With from 1.02 and frames of 0.04 s, the frame at 0.96 ends at 1.00 and is dropped; the one
    // at 1.00 lasts until 1.04 and is shown.
    if (time + decoder.FrameInterval() <= from + 1e-6) continue;  // before the start: decoded only
    if (!WaitUntil(time)) return;
    FrameSample* sample = new FrameSample(rows, time);
    if (RendererInputPin* in = VideoIn()) in->Receive(sample);
    sample->Release();
    shownUntil = time + decoder.FrameInterval();
  }
  if (RendererInputPin* in = VideoIn()) in->EndOfStream();
  // The end of the data: the position reaches the stop time once the last frame has shown.
  if (!WaitUntil(std::min(shownUntil, stop))) return;
  // A reference of its own keeps the renderer alive after the lock is gone, even if RemoveFilter
  // drops it meanwhile.
  com::ComPtr<AudioRenderer> audio;
  {
    std::lock_guard hold(m_Lock);
    m_DataEnded = true;
    audio = m_AudioRenderer;
  }
  if (audio) audio->Halt();
}

}  // namespace vost::dshow

bool VostRegisterDirectShowClasses() {
  // A function-local static is initialised once even with several threads, so repeated calls
  // register the classes a single time.
  static const bool registered = [] {
    VostRegisterComClass(CLSID_FilterGraph, &vost::dshow::CreateFilterGraph);
    VostRegisterComClass(CLSID_DSoundRender, &vost::dshow::CreateAudioRenderer);
    return true;
  }();
  return registered;
}
