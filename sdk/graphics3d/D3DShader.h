// Vertex and pixel shaders kept as assembler text and assembled at run time; they register for
// their whole life and are assembled again after a device reset.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Restore3DResource.h"

#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// What the two shader kinds share; the kind supplies the device calls.
class CD3DShaderBase : public CD3DDeviceReference, public IRestore3DResource {
 public:
  void Release();
  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override;
  DWORD GetShader() const { return m_Shader; }

 protected:
  // Registers for the calling thread's window at once.
  explicit CD3DShaderBase(const char* className);
  ~CD3DShaderBase() override;
  // Assembles `text` and creates the shader with `declaration` (empty for a pixel shader).
  bool _CreateShader(const char* text, UINT length, const std::vector<DWORD>& declaration);

  virtual DWORD _CreateOnDevice(CD3DDevice* device, const DWORD* declaration, const DWORD* tokens) = 0;
  virtual DWORD _CurrentOnDevice(CD3DDevice* device) = 0;
  virtual void _UnsetOnDevice(CD3DDevice* device) = 0;
  virtual void _DeleteOnDevice(CD3DDevice* device, DWORD handle) = 0;

  DWORD m_Shader;
  std::vector<char> m_Source;
  std::vector<DWORD> m_Declaration;

 private:
  const char* m_ClassName;
  HWND m_Window;  // whose device events it follows: the window of the device it was last made on
  bool m_IsRestorePending;
  std::vector<char> m_RestoreSource;
  std::vector<DWORD> m_RestoreDeclaration;
};

class CD3DPixelShader : public CD3DShaderBase {
 public:
  CD3DPixelShader();
  ~CD3DPixelShader() override;
  bool CreateShader(const char* text, UINT length);

 private:
  DWORD _CreateOnDevice(CD3DDevice* device, const DWORD* declaration, const DWORD* tokens) override;
  DWORD _CurrentOnDevice(CD3DDevice* device) override;
  void _UnsetOnDevice(CD3DDevice* device) override;
  void _DeleteOnDevice(CD3DDevice* device, DWORD handle) override;
};

class CD3DVertexShader : public CD3DShaderBase {
 public:
  CD3DVertexShader();
  ~CD3DVertexShader() override;
  // `declaration` runs up to and including the end token 0xFFFFFFFF.
  bool CreateShader(const char* text, UINT length, const DWORD* declaration);

 private:
  DWORD _CreateOnDevice(CD3DDevice* device, const DWORD* declaration, const DWORD* tokens) override;
  DWORD _CurrentOnDevice(CD3DDevice* device) override;
  void _UnsetOnDevice(CD3DDevice* device) override;
  void _DeleteOnDevice(CD3DDevice* device, DWORD handle) override;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
