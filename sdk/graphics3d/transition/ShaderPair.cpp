/*
 * Assembles a vertex and a pixel shader from texts the pair only points to, and takes shaders,
 * buffer and textures off the device once a pass has drawn.
 */
#include "sdk/graphics3d/transition/ShaderPair.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

CShaderPair::CShaderPair(const char* vertexText, UINT vertexLength, const DWORD* declaration, const char* pixelText,
                         UINT pixelLength)
    : m_VertexText(vertexText), m_VertexLength(vertexLength), m_Declaration(declaration), m_PixelText(pixelText),
      m_PixelLength(pixelLength) {
  Ready();
}

CShaderPair::~CShaderPair() {
  m_VertexShader.Release();
  m_PixelShader.Release();
}

bool CShaderPair::Ready() {
  // Each shader is tested by itself, so one that failed is tried again at the next call while the
  // other is kept.
  if (!m_VertexShader.GetShader()) m_VertexShader.CreateShader(m_VertexText, m_VertexLength, m_Declaration);
  if (!m_PixelShader.GetShader()) m_PixelShader.CreateShader(m_PixelText, m_PixelLength);
  return m_VertexShader.GetShader() && m_PixelShader.GetShader();
}

void EndShaderPass(CD3DDevice* device, DWORD stages) {
  device->SetVertexShader(0);
  device->SetPixelShader(0);
  device->SetVertexBuffer(nullptr);
  for (DWORD stage = 0; stage < stages; ++stage) device->SetTexture(stage, nullptr);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
