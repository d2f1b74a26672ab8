// What the save screen asks of the running story: its talk state put into the live game data
// and a thumbnail of the screen written to a file.
#pragma once

#include <string>

namespace Velmora {

class IStoryScene {
 public:
  virtual void StoreTalkData() = 0;
  virtual bool SaveSmallImage(const std::string& path) = 0;
  virtual ~IStoryScene() = default;
};

}  // namespace Velmora
