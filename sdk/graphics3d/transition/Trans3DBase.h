// One screen transition effect: drawn once a frame at a level from 0 (the old picture alone) to
// 1024 (the new picture alone), given the pictures its draw mode asked the driver to capture.
#pragma once

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DDevice;
class ITexture;

// Which pictures the driver captures and which draw operation it calls.
enum Trans3DDrawMode : int {
  Trans3DDrawMode_Direct = 0,  // DrawDirect; nothing captured, the new picture on the target
  Trans3DDrawMode_Old = 1,     // DrawOld; the old picture captured, the new one on the target
  Trans3DDrawMode_New = 2,     // DrawNew; the new picture captured, the old one on the target
  Trans3DDrawMode_Both = 3,    // DrawBoth; both captured, the effect draws the whole screen
};

class ITrans3DBase {
 public:
  virtual int GetDrawMode() = 0;
  // Each effect overrides the one draw of its mode; the others draw nothing and report false.
  virtual bool DrawDirect(CD3DDevice* device, int level);
  virtual bool DrawOld(CD3DDevice* device, ITexture* oldImage, int level);
  virtual bool DrawNew(CD3DDevice* device, ITexture* newImage, int level);
  virtual bool DrawBoth(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level);
  virtual ~ITrans3DBase() = default;
};

// The draw mode of an effect class, fixed for its life.
template <int Mode>
class CTrans3DDrawModeOf : public ITrans3DBase {
 public:
  int GetDrawMode() override { return Mode; }
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
