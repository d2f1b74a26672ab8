/*
 * Gives each draw operation a default that draws nothing and returns false, so an effect overrides
 * just the one its mode names.
 */
#include "sdk/graphics3d/transition/Trans3DBase.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

bool ITrans3DBase::DrawDirect(CD3DDevice*, int) { return false; }
bool ITrans3DBase::DrawOld(CD3DDevice*, ITexture*, int) { return false; }
bool ITrans3DBase::DrawNew(CD3DDevice*, ITexture*, int) { return false; }
bool ITrans3DBase::DrawBoth(CD3DDevice*, ITexture*, ITexture*, int) { return false; }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
