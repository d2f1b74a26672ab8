// How the game's scenes load their pictures, and the lists of files they always load.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "sdk/base/file/MissingFileLog.h"
#include "sdk/graphics3d/TextureMulti.h"

// The pictures a scene always loads: the scene change reads them ahead of the scene
// (CSceneFactory::GetScenePictures) and the scene loads them from the same list.
using ScenePictureFiles = std::vector<std::string>;

// A picture file as the game's scenes load them: 32-bit with alpha, managed, no colour key;
// only drawn, so shared with another live picture of the same file.
inline constexpr D3DFORMAT kScenePictureFormat = D3DFMT_A8R8G8B8;
inline constexpr D3DPOOL kScenePicturePool = D3DPOOL_MANAGED;
// A missing file is logged with `asker`, the scene's function that asked for it.
bool LoadScenePicture(VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti& texture, const char* file,
                      const VostGameSDK4th::Base::File::FileAsker& asker = VostGameSDK4th::Base::File::FileAsker::Here());
// Each picture loaded from the file at its place in the list.
void LoadScenePictures(std::initializer_list<VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti*> pictures,
                       const ScenePictureFiles& files,
                       const VostGameSDK4th::Base::File::FileAsker& asker = VostGameSDK4th::Base::File::FileAsker::Here());

// The menus' background and the frame over it (the title's too).
inline constexpr const char* kMenuBackgroundPicture = "obj\\e000_000.bmp";
inline constexpr const char* kMenuFramePicture = "obj\\d000_002.bmp";
