// The transition driver: owns the running effect and the pictures of the old and the new scene
// it draws from. Each frame the task control lets it capture the scenes (Begin/End of each) and
// then draw the effect at the level. Cards whose textures reach 1024 pixels render the scenes
// straight into pooled textures (CTransiter3DInner2); smaller cards draw them onto the back
// buffer and copy it into tiled pictures (CTransiter3DInner1). Both make their effect and
// pictures again after a device reset.
#pragma once

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Restore3DResource.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DTexture;

class ITransiter3D {
 public:
  // Not owned; set before the first Create.
  virtual void SetTrans3DFactory(ITrans3DFactory* factory) = 0;
  // Ends whatever runs, then makes the effect of the id and the pictures its draw mode needs.
  virtual bool Create(int id) = 0;
  virtual void Release() = 0;
  virtual bool IsCreated() = 0;
  virtual bool BeginOldImage() = 0;
  virtual bool EndOldImage() = 0;
  virtual bool BeginNewImage() = 0;
  virtual bool EndNewImage() = 0;
  // The effect's draw for its mode at the level; true without an effect.
  virtual bool Draw(int level) = 0;
  virtual ~ITransiter3D() = default;
};

// What the task control holds: one of the two drivers, chosen by the card's texture size.
class CTransiter3D : public ITransiter3D, public CD3DDeviceReference {
 public:
  // Needs the calling thread's device.
  CTransiter3D();
  ~CTransiter3D() override;
  CTransiter3D(const CTransiter3D&) = delete;
  CTransiter3D& operator=(const CTransiter3D&) = delete;

  void SetTrans3DFactory(ITrans3DFactory* factory) override;
  bool Create(int id) override;
  void Release() override;
  bool IsCreated() override;
  bool BeginOldImage() override;
  bool EndOldImage() override;
  bool BeginNewImage() override;
  bool EndNewImage() override;
  bool Draw(int level) override;

  // The driver chosen; null when it could not be allocated.
  ITransiter3D* GetImplementation() { return m_Implementation; }

 private:
  ITransiter3D* m_Implementation;
};

// What both drivers share: the effect made through the factory, its id, and making both again
// after a device reset. A driver adds the pictures of each draw mode.
class CTransiter3DEffectHolder : public ITransiter3D, public IRestore3DResource, public CD3DDeviceReference {
 public:
  // Registers for the calling thread's window.
  CTransiter3DEffectHolder();
  ~CTransiter3DEffectHolder() override = default;
  CTransiter3DEffectHolder(const CTransiter3DEffectHolder&) = delete;
  CTransiter3DEffectHolder& operator=(const CTransiter3DEffectHolder&) = delete;

  void SetTrans3DFactory(ITrans3DFactory* factory) override { m_Trans3DFactory = factory; }
  bool Create(int id) override;
  void Release() override;
  bool IsCreated() override { return m_Trans3D != nullptr; }

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override { Release(); }

  ITrans3DFactory* m_Trans3DFactory = nullptr;
  int m_TransKind = 0;  // 0 when none
  ITrans3DBase* m_Trans3D = nullptr;
  bool m_IsRestore = false;  // a device loss released a running effect
  int m_RestoreTransKind = 0;

 protected:
  int _Mode() { return m_Trans3D->GetDrawMode(); }
  // For each driver's destructor, while its pictures still exist: unregister, then release.
  void _Close();
  // The pictures of draw mode 1, 2 or 3; logs its own failure.
  virtual bool _CreatePictures(int mode) = 0;
  virtual void _ReleasePictures() = 0;
  // The effect's draw for its mode with the captured pictures.
  bool _DrawEffect(ITexture* oldImage, ITexture* newImage, int level);
};

// Both scenes draw onto the back buffer, which is copied into a tiled picture after each scene
// the mode needs.
class CTransiter3DInner1 : public CTransiter3DEffectHolder {
 public:
  ~CTransiter3DInner1() override;

  bool BeginOldImage() override;
  bool EndOldImage() override;
  bool BeginNewImage() override { return true; }
  bool EndNewImage() override;
  bool Draw(int level) override;

  CTextureMulti m_OldImage;
  CTextureMulti m_NewImage;

 private:
  bool _CreatePictures(int mode) override;
  void _ReleasePictures() override;
  // The render target copied whole into the picture.
  bool _CopyTarget(CTextureMulti* picture);
};

// Each scene the mode needs renders straight into a texture borrowed from the device's pool.
class CTransiter3DInner2 : public CTransiter3DEffectHolder {
 public:
  ~CTransiter3DInner2() override;

  bool BeginOldImage() override;
  bool EndOldImage() override;
  bool BeginNewImage() override;
  bool EndNewImage() override;
  bool Draw(int level) override;

  CD3DTexture* m_OldImageTexture = nullptr;
  CD3DTexture* m_NewImageTexture = nullptr;
  CD3DSurface m_SavedRenderTarget;
  CD3DSurface m_SavedZBuffer;  // empty when the device had none
  CD3DSurface m_ZBuffer;       // empty when the device has no depth buffer
  CD3DViewport m_SavedViewport;
  bool m_IsOldImage = false;  // between BeginOldImage and EndOldImage
  bool m_IsNewImage = false;  // between BeginNewImage and EndNewImage

 private:
  bool _CreatePictures(int mode) override;
  void _ReleasePictures() override;
  bool _CreateZBuffer(CD3DTexture* texture);
  bool _SaveRenderTarget();
  bool _RestoreRenderTarget();
  bool _SetImageTarget(CD3DTexture* texture);
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
