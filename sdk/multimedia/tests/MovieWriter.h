// Movies the tests make with the encoders of the movie libraries: solid colours, each shown for
// a number of frames, optionally with a sine tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace MultimediaTesting {

struct MovieRecipe {
  std::string format = "avi";  // the container ("asf" for .wmv)
  std::string videoCodec = "mpeg4";
  std::string audioCodec;  // empty: no sound
  int width = 32, height = 24, framesPerSecond = 10;
  std::vector<uint32_t> colours;  // 0xRRGGBB, in order
  int framesPerColour = 1;
  double toneHz = 440.0;
  double toneFrom = 0.0;  // silence before this time
  bool ramp = false;  // a moving ramp in place of each solid colour
};

// Writes the movie; false when an encoder is missing or the file cannot be written.
bool WriteMovie(const std::string& path, const MovieRecipe& recipe);

}  // namespace MultimediaTesting
