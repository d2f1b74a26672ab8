// A vertex and a pixel shader assembled from fixed texts, as the shader passes of the
// transitions use them: assembled when made, and again before a use that finds them missing
// (made before the device existed, or gone with a destroyed device).
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DShader.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CShaderPair {
 public:
  // The texts and the declaration must outlive the pair (constants of the pass).
  CShaderPair(const char* vertexText, UINT vertexLength, const DWORD* declaration, const char* pixelText,
              UINT pixelLength);
  virtual ~CShaderPair();
  CShaderPair(const CShaderPair&) = delete;
  CShaderPair& operator=(const CShaderPair&) = delete;

  // Both shaders exist on the device, assembled now where they were missing.
  bool Ready();

  CD3DVertexShader m_VertexShader;
  CD3DPixelShader m_PixelShader;

 private:
  const char* m_VertexText;
  UINT m_VertexLength;
  const DWORD* m_Declaration;
  const char* m_PixelText;
  UINT m_PixelLength;
};

// Ends a shader pass: no shaders, no vertex buffer and no textures on the first `stages` stages.
void EndShaderPass(CD3DDevice* device, DWORD stages);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
