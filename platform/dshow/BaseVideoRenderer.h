// The video renderer base class: a filter with one input pin "In" that accepts the media types
// its subclass checks and hands it every sample the graph delivers at the sample's time.
#pragma once

#include "platform/dshow/DShow.h"
#include "platform/win32/gdi/ComClassRegistry.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/ComPtr.h"

#include <algorithm>
#include <mutex>
#include <vector>

class CBaseVideoRenderer;

namespace vost::dshow {

// The pins of a filter, in order, for IBaseFilter::EnumPins.
class PinEnumerator : public com::ComObject<com::Implements<IEnumPins, &IID_IEnumPins>> {
 public:
  explicit PinEnumerator(std::vector<com::ComPtr<IPin>> pins) : m_Pins(std::move(pins)) {}
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  std::vector<com::ComPtr<IPin>> m_Pins;
  size_t m_Next = 0;
};

// Compares a wide pin name with an ASCII one.
bool SamePinName(LPCWSTR id, const char* name);

// IBaseFilter::EnumPins and FindPin of a filter with one pin, named `name`.
HRESULT EnumOnePin(IPin* pin, IEnumPins** pins);
HRESULT FindOnePin(IPin* pin, const char* name, LPCWSTR id, IPin** found);

// A pin of the platform's own filters: its direction and what it is connected to.
class LinkedPin : public com::ComObject<com::Implements<IPin, &IID_IPin>> {
 public:
  explicit LinkedPin(PIN_DIRECTION direction) : m_Direction(direction) {}
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override;
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override;
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
  void SetConnected(IPin* pin);

 protected:
  std::mutex m_Lock;  // guards m_Connected and what a subclass adds
  com::ComPtr<IPin> m_Connected;

 private:
  const PIN_DIRECTION m_Direction;
};

// The renderer's input pin; the graph connects to it and delivers samples through it.
class RendererInputPin : public LinkedPin {
 public:
  explicit RendererInputPin(CBaseVideoRenderer* owner) : LinkedPin(PINDIR_INPUT), m_Owner(owner) {}
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override;

  // Accepts `type` from `from` when the renderer does, and sets it as the renderer's type.
  HRESULT ReceiveConnection(IPin* from, const AM_MEDIA_TYPE* type);
  // Hands one sample to the renderer (on the streaming thread).
  HRESULT Receive(IMediaSample* sample);
  // Tells the renderer that no sample follows the last one (on the streaming thread).
  HRESULT EndOfStream();
  void Disconnect();
  void Detach();

 private:
  CBaseVideoRenderer* m_Owner;
};

}  // namespace vost::dshow

class CBaseVideoRenderer : public vost::com::ComObject<vost::com::Implements<IBaseFilter, &IID_IBaseFilter>> {
 public:
  CBaseVideoRenderer(REFCLSID renderer, const char* name, IUnknown* outer, HRESULT* result);

  virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
  virtual HRESULT SetMediaType(const CMediaType* type);
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
  // The stream's last sample has been delivered.
  virtual HRESULT EndOfStream();

  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;

  vost::dshow::RendererInputPin* InputPin() const { return m_InputPin.Get(); }

 protected:
  ~CBaseVideoRenderer() override;

 private:
  CLSID m_ClassId;
  vost::com::ComPtr<vost::dshow::RendererInputPin> m_InputPin;
};
