/*
 * Loads scene pictures from files, singly or as a list, all with the same format and pool.
 */
#include "game/widget/ScenePictureFiles.h"

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

bool LoadScenePicture(G3D::CTextureMulti& texture, const char* file, const VostGameSDK4th::Base::File::FileAsker& asker) {
  return texture.CreateSharedFromFile(file, kScenePictureFormat, kScenePicturePool, false, asker);
}

void LoadScenePictures(std::initializer_list<G3D::CTextureMulti*> pictures, const ScenePictureFiles& files,
                       const VostGameSDK4th::Base::File::FileAsker& asker) {
  size_t index = 0;
  // at() throws when the list has fewer files than there are pictures; extra files are ignored.
  for (G3D::CTextureMulti* picture : pictures) LoadScenePicture(*picture, files.at(index++).c_str(), asker);
}
