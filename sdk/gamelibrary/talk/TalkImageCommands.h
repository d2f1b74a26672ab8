// The name rules and the tilt of the image commands, and the background replacement hook.
#pragma once

#include <string>

namespace VostGameSDK4th::GameLibrary {

// Answers the picture that replaces one of the four reserved backgrounds outside the scripts
// that own them. Nothing installs one, so those backgrounds are blanked there.
class IBackgroundReplacement {
 public:
  virtual void GetReplacement(int index, std::string& file) = 0;
  virtual ~IBackgroundReplacement() = default;
};
void SetBackgroundReplacement(IBackgroundReplacement* provider);
// The provider's answer, or "" without a provider.
std::string BackgroundReplacement(int index);

// Script names are bounded: a name too short for a character a rule reads or sets stays as it is.
// The rule image of a screen 1024 ("_b") or 800 ("_c") wide, inserted at character 15.
std::string RuleImageName(const std::string& file, int screenWidth);
// Characters 10-16 "019_004"/"037_008" take the variant 1 at character 14 while `variant` is 0,
// "019_104"/"037_108" the variant 0 while it is 1.
std::string EventPictureVariant(std::string name, int variant);
// A standing character on layer N has its glasses companion on layer N + kCompanionLayerOffset.
constexpr int kCompanionLayerOffset = 1001;
// The glasses companion of a standing character's picture.
std::string CharacterCompanionName(const std::string& file);
// Rx(angleX) x Ry(angleY) in 1/512 turns, row-major for row vectors.
void SpriteTiltMatrix(int angleX, int angleY, float out[16]);

}  // namespace VostGameSDK4th::GameLibrary
