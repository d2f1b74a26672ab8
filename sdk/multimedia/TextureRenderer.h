// The movie's video renderer: every frame is copied into one of two textures while the owner
// draws the other, which holds the latest complete frame.
#pragma once

#include "platform/dshow/BaseVideoRenderer.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <mutex>

namespace VostGameSDK4th::Base::Multimedia {

class CTextureRenderer : public CBaseVideoRenderer {
 public:
  explicit CTextureRenderer(HRESULT* result);

  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  // The last frame comes to the front: no later frame will push it there.
  HRESULT EndOfStream() override;

  Graphics::Graphics3D::CD3DTexture* GetTexture();
  void GetVideoSize(int size[2]);

 protected:
  ~CTextureRenderer() override = default;

 private:
  int m_VideoWidth = 0;
  int m_VideoHeight = 0;
  int m_SourcePitch = 0;
  Graphics::Graphics3D::CD3DTexture m_Textures[2];
  int m_FrontIndex = 0;
  bool m_BackComplete = true;  // the texture behind the front was written whole (or is still blank)
  bool m_TexturesCreated = false;
  Thread::CCriticalSection m_Lock;
  std::mutex m_CopyLock;
  int m_ReportedWidth = 0;
  int m_ReportedHeight = 0;
};

}  // namespace VostGameSDK4th::Base::Multimedia
