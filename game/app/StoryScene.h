// What the rest of the game asks of the running story scene: the save screen its talk state put
// into the live game data and a thumbnail of the screen written to a file; the sub-scenes, after
// a window change has read the game data back, the story rebuilt from it.
#pragma once

#include <string>

namespace Velmora {

class IStoryScene {
 public:
  virtual void StoreTalkData() = 0;
  virtual bool SaveSmallImage(const std::string& path) = 0;
  // The talk state rebuilt from the live game data and its sub-scene entered again.
  virtual void _RestoreAfterLoad() = 0;
  virtual ~IStoryScene() = default;
};

}  // namespace Velmora
