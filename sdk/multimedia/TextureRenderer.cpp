#include "sdk/multimedia/TextureRenderer.h"

#include "sdk/graphics3d/D3DTextureLock.h"
#include "sdk/multimedia/FrameCopy.h"

#include <cstdlib>
#include <cstring>

namespace VostGameSDK4th::Base::Multimedia {

CTextureRenderer::CTextureRenderer(HRESULT* result) : CBaseVideoRenderer(CLSID_TextureRenderer, nullptr, nullptr, result) {}

HRESULT CTextureRenderer::CheckMediaType(const CMediaType* type) {
  if (*type->FormatType() != FORMAT_VideoInfo) return E_INVALIDARG;
  if (*type->Type() == MEDIATYPE_Video && *type->Subtype() == MEDIASUBTYPE_RGB24) return S_OK;
  return E_FAIL;
}

HRESULT CTextureRenderer::SetMediaType(const CMediaType* type) {
  // A format block too short for its header describes no picture.
  if (!type->Format() || type->FormatLength() < sizeof(VIDEOINFOHEADER)) return E_INVALIDARG;
  VIDEOINFOHEADER info;
  std::memcpy(&info, type->Format(), sizeof info);
  if (!IsPlayableSize(info.bmiHeader.biWidth, info.bmiHeader.biHeight)) return E_INVALIDARG;
  Thread::CCriticalLock hold(&m_Lock);
  m_VideoWidth = info.bmiHeader.biWidth;
  m_VideoHeight = std::abs(info.bmiHeader.biHeight);
  m_SourcePitch = SourcePitch(m_VideoWidth);
  if (!m_TexturesCreated) {
    for (auto& texture : m_Textures) texture.Create(m_VideoWidth, m_VideoHeight, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false);
    m_TexturesCreated = true;
  }
  m_ReportedWidth = m_VideoWidth;
  m_ReportedHeight = m_VideoHeight;
  return S_OK;
}

HRESULT CTextureRenderer::DoRenderSample(IMediaSample* sample) {
  int target, width, height, pitch;
  {
    Thread::CCriticalLock hold(&m_Lock);
    // After a dropped frame the other texture holds an older one: the front stays where it is and
    // that texture is written again.
    if (m_BackComplete) m_FrontIndex = (m_FrontIndex + 1) % 2;
    m_BackComplete = false;
    target = 1 - m_FrontIndex;
    width = m_VideoWidth;
    height = m_VideoHeight;
    pitch = m_SourcePitch;
  }
  std::lock_guard copying(m_CopyLock);
  BYTE* data = nullptr;
  if (!sample || FAILED(sample->GetPointer(&data))) return E_FAIL;
  auto& texture = m_Textures[target];
  {
    // The texture's own lock keeps a drawing or reading thread out for the whole copy.
    Graphics::Graphics3D::CD3DTextureLock own(texture.GetCriticalSection());
    if (!texture.Lock()) return E_FAIL;
    const SIZE image = texture.GetSize();
    const long length = sample->GetActualDataLength();
    CopyFrame(FrameSource{data, size_t(length > 0 ? length : 0), width, height, pitch},
              FrameTarget{texture.GetBits(), int(texture.GetPitch()), int(image.cx), int(image.cy),
                          DWORD(texture.GetFormat())});
    texture.Unlock();
  }
  Thread::CCriticalLock hold(&m_Lock);
  m_BackComplete = true;
  return S_OK;
}

HRESULT CTextureRenderer::EndOfStream() {
  std::lock_guard copying(m_CopyLock);
  Thread::CCriticalLock hold(&m_Lock);
  if (m_BackComplete) m_FrontIndex = (m_FrontIndex + 1) % 2;
  // The texture now behind holds an older frame: the next one is written there, not shown first.
  m_BackComplete = false;
  return S_OK;
}

Graphics::Graphics3D::CD3DTexture* CTextureRenderer::GetTexture() {
  Thread::CCriticalLock hold(&m_Lock);
  return &m_Textures[m_FrontIndex];
}

void CTextureRenderer::GetVideoSize(int size[2]) {
  Thread::CCriticalLock hold(&m_Lock);
  size[0] = m_ReportedWidth;
  size[1] = m_ReportedHeight;
}

}  // namespace VostGameSDK4th::Base::Multimedia
