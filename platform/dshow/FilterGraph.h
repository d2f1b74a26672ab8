// The filter graph: a file source on the movie decoder, the renderers the program adds, and the
// streaming thread that hands each frame to the video renderer at its time on the platform's clock.
#pragma once

#include "platform/dshow/AudioRenderer.h"
#include "platform/dshow/BaseVideoRenderer.h"
#include "platform/dshow/DShow.h"
#include "platform/dshow/MovieDecoder.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/ComPtr.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vost::dshow {

// The source filter of one opened movie file, with its one output pin "Output".
class FileSource : public com::ComObject<com::Implements<IBaseFilter, &IID_IBaseFilter>> {
 public:
  FileSource(std::unique_ptr<MovieDecoder> decoder, std::string path);
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;
  MovieDecoder& Decoder() { return *m_Decoder; }
  LinkedPin* Output() { return m_Output.Get(); }
  // The file's sound, read apart from its pictures; null when it has none.
  std::shared_ptr<MovieSound> OpenSound() const { return MovieSound::Open(m_Path); }

 private:
  ~FileSource() override;
  std::unique_ptr<MovieDecoder> m_Decoder;
  std::string m_Path;
  com::ComPtr<LinkedPin> m_Output;
};

class FilterGraph : public com::ComObject<com::Implements<IGraphBuilder, &IID_IGraphBuilder>,
                                          com::Implements<IMediaControl, &IID_IMediaControl>,
                                          com::Implements<IMediaEvent, &IID_IMediaEvent>,
                                          com::Implements<IMediaPosition, &IID_IMediaPosition>,
                                          com::Implements<IBasicAudio, &IID_IBasicAudio>> {
 public:
  FilterGraph();

  // IFilterGraph and IGraphBuilder.
  HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* filter) override;
  HRESULT STDMETHODCALLTYPE ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) override;
  HRESULT STDMETHODCALLTYPE Connect(IPin* out, IPin* in) override;
  HRESULT STDMETHODCALLTYPE Render(IPin* out) override;
  HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR fileName, LPCWSTR filterName, IBaseFilter** filter) override;

  // IMediaControl.
  HRESULT STDMETHODCALLTYPE Run() override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE GetState(LONG timeout, OAFilterState* state) override;

  // IMediaEvent.
  HRESULT STDMETHODCALLTYPE GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeout) override;
  HRESULT STDMETHODCALLTYPE FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }

  // IMediaPosition, in seconds.
  HRESULT STDMETHODCALLTYPE get_Duration(REFTIME* length) override;
  HRESULT STDMETHODCALLTYPE put_CurrentPosition(REFTIME time) override;
  HRESULT STDMETHODCALLTYPE get_CurrentPosition(REFTIME* time) override;
  HRESULT STDMETHODCALLTYPE get_StopTime(REFTIME* time) override;
  HRESULT STDMETHODCALLTYPE put_StopTime(REFTIME time) override;

  // IBasicAudio, in hundredths of a decibel.
  HRESULT STDMETHODCALLTYPE put_Volume(long volume) override;
  HRESULT STDMETHODCALLTYPE get_Volume(long* volume) override;
  HRESULT STDMETHODCALLTYPE put_Balance(long balance) override;
  HRESULT STDMETHODCALLTYPE get_Balance(long* balance) override;

 private:
  ~FilterGraph() override;
  void Start();
  void Halt();
  HRESULT Freeze(FILTER_STATE state);
  double ClockLocked() const;
  double ClockAtLocked(ULONGLONG tick) const;  // `tick`: GetTickCount64's
  double PositionLocked() const;
  double StopLocked() const;
  void StreamFrom(double from);
  RendererInputPin* VideoIn();
  // Waits until the graph's clock reaches `seconds`; false when the graph is halted meanwhile.
  bool WaitUntil(double seconds);
  // The sound is connected to the audio renderer.
  bool HasSound() const { return m_AudioRenderer && m_AudioRenderer->IsConnected(); }
  FileSource* SourceOf(IPin* out);
  HRESULT ConnectVideo(FileSource* source, RendererInputPin* in);

  mutable std::mutex m_Lock;
  std::vector<com::ComPtr<IBaseFilter>> m_Filters;
  com::ComPtr<FileSource> m_Source;
  com::ComPtr<RendererInputPin> m_VideoIn;
  com::ComPtr<AudioRenderer> m_AudioRenderer;
  FILTER_STATE m_State = State_Stopped;
  double m_Position = 0.0;
  double m_StopTime = -1.0;  // none set: the duration
  ULONGLONG m_RunStartTick = 0;
  bool m_DataEnded = false;
  bool m_CompleteReported = false;
  long m_Volume = 0, m_Balance = 0;
  HANDLE m_HaltEvent;
  std::thread m_Thread;
};

}  // namespace vost::dshow
