/*
 * Implements the pins that link a source to a renderer, and the renderer base class that owns one
 * such pin. A connection offers a media type to the pin, which asks its owner whether to accept
 * it; samples and the end of the stream then pass through the pin to the owner. The pin holds its
 * owner by plain pointer, so the owner's destructor must detach it. Each pin's m_Lock guards its
 * links.
 */
#include "platform/dshow/BaseVideoRenderer.h"

namespace vost::dshow {

// Hands out at most count pins, each with a reference the caller releases. With one pin, Next(2)
// gives 1 pin and S_FALSE.
HRESULT PinEnumerator::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (!pins) return E_POINTER;
  ULONG given = 0;
  for (; given < count && m_Next < m_Pins.size(); ++given, ++m_Next)
    pins[given] = com::ComPtr<IPin>(m_Pins[m_Next]).Detach();
  if (fetched) *fetched = given;
  return given == count ? S_OK : S_FALSE;
}

HRESULT PinEnumerator::Skip(ULONG count) {
  m_Next = std::min(m_Pins.size(), m_Next + count);
  return m_Next < m_Pins.size() ? S_OK : S_FALSE;
}

HRESULT PinEnumerator::Reset() {
  m_Next = 0;
  return S_OK;
}

bool SamePinName(LPCWSTR id, const char* name) {
  if (!id) return false;
  for (; *id && *name; ++id, ++name)
    if (*id != wchar_t(static_cast<unsigned char>(*name))) return false;
  // Both names must end together, so "In" matches neither "I" nor "Input".
  return *id == 0 && *name == 0;
}

HRESULT EnumOnePin(IPin* pin, IEnumPins** pins) {
  if (!pins) return E_POINTER;
  *pins = new PinEnumerator({com::ComPtr<IPin>(pin)});
  return S_OK;
}

HRESULT FindOnePin(IPin* pin, const char* name, LPCWSTR id, IPin** found) {
  if (!found) return E_POINTER;
  *found = SamePinName(id, name) ? com::ComPtr<IPin>(pin).Detach() : nullptr;
  return *found ? S_OK : VFW_E_NOT_FOUND;
}

HRESULT LinkedPin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  // The reference is taken under the lock, before SetConnected on another thread can drop the pin.
  std::lock_guard hold(m_Lock);
  *pin = com::ComPtr<IPin>(m_Connected).Detach();
  return *pin ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT LinkedPin::QueryDirection(PIN_DIRECTION* direction) {
  if (!direction) return E_POINTER;
  *direction = m_Direction;
  return S_OK;
}

void LinkedPin::SetConnected(IPin* pin) {
  std::lock_guard hold(m_Lock);
  m_Connected = com::ComPtr<IPin>(pin);
}

HRESULT RendererInputPin::QueryAccept(const AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_Owner) return E_UNEXPECTED;
  CMediaType copy;
  static_cast<AM_MEDIA_TYPE&>(copy) = *type;
  // The assignment above copied the caller's format pointer; SetFormat gives the copy a block of
  // its own.
  copy.SetFormat(type->pbFormat, type->pbFormat ? type->cbFormat : 0);
  return m_Owner->CheckMediaType(&copy) == S_OK ? S_OK : S_FALSE;
}

HRESULT RendererInputPin::ReceiveConnection(IPin* from, const AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  std::lock_guard hold(m_Lock);
  if (!m_Owner) return E_UNEXPECTED;
  // The pin already connected may come again, with a new type; any other pin is refused.
  if (m_Connected && m_Connected.Get() != from) return VFW_E_ALREADY_CONNECTED;
  CMediaType copy;
  static_cast<AM_MEDIA_TYPE&>(copy) = *type;
  copy.SetFormat(type->pbFormat, type->pbFormat ? type->cbFormat : 0);
  if (m_Owner->CheckMediaType(&copy) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  const HRESULT result = m_Owner->SetMediaType(&copy);
  if (FAILED(result)) return result;
  m_Connected = com::ComPtr<IPin>(from);
  return S_OK;
}

HRESULT RendererInputPin::Receive(IMediaSample* sample) {
  CBaseVideoRenderer* owner;
  {
    std::lock_guard hold(m_Lock);
    // Only the read is locked, so DoRenderSample may call back into the pin, whose mutex is not
    // recursive.
    owner = m_Owner;
  }
  // The owner lives while the graph that delivers holds it.
  return owner ? owner->DoRenderSample(sample) : E_UNEXPECTED;
}

HRESULT RendererInputPin::EndOfStream() {
  CBaseVideoRenderer* owner;
  {
    std::lock_guard hold(m_Lock);
    owner = m_Owner;
  }
  return owner ? owner->EndOfStream() : E_UNEXPECTED;
}

void RendererInputPin::Disconnect() {
  std::lock_guard hold(m_Lock);
  m_Connected.Reset();
}

void RendererInputPin::Detach() {
  std::lock_guard hold(m_Lock);
  m_Owner = nullptr;
  m_Connected.Reset();
}

}  // namespace vost::dshow

CBaseVideoRenderer::CBaseVideoRenderer(REFCLSID renderer, const char*, IUnknown* outer, HRESULT* result)
    : m_ClassId(renderer), m_InputPin(vost::com::ComPtr<vost::dshow::RendererInputPin>::Adopt(
                                new vost::dshow::RendererInputPin(this))) {
  if (result) *result = outer ? CLASS_E_NOAGGREGATION : S_OK;
}

// Others may hold the pin longer than the renderer lives; once detached, it answers E_UNEXPECTED
// instead of using a dead owner.
CBaseVideoRenderer::~CBaseVideoRenderer() { m_InputPin->Detach(); }

HRESULT CBaseVideoRenderer::SetMediaType(const CMediaType*) { return S_OK; }

HRESULT CBaseVideoRenderer::EndOfStream() { return S_OK; }

HRESULT CBaseVideoRenderer::EnumPins(IEnumPins** pins) { return vost::dshow::EnumOnePin(m_InputPin.Get(), pins); }

HRESULT CBaseVideoRenderer::FindPin(LPCWSTR id, IPin** pin) {
  return vost::dshow::FindOnePin(m_InputPin.Get(), "In", id, pin);
}
