// The slots of the configuration that the framework reads or writes: which config int, global int
// and global string holds what. cfg.sav stores the arrays whole, so a slot's number never changes.
// The game's own slots are in game/core/GameConfigSlot.h; docs/saves.md lists both.
#pragma once

namespace VostGameSDK4th::GameLibrary {

// Config ints (CConfigData::ConfigData): the player's settings.
enum ConfigSlot : int {
  CONFIG_SCREEN_MODE = 0,            // 0 windowed; 16, 24 or 32: full screen of that colour depth
  CONFIG_EFFECTS = 1,                // image-layer motions and screen effects play; 0 jumps to their end
  CONFIG_TIMED_WAITS = 2,            // scaled Wait commands wait; 0 ends them at once
  CONFIG_MESSAGE_SPEED = 4,          // 0..100; 100 shows a whole line at once
  CONFIG_AUTO_SPEED = 5,             // 0..100; the auto mode's wait after a line
  CONFIG_WINDOW_OPACITY = 6,         // message window opacity in percent
  CONFIG_SKIP_READ_ONLY = 7,         // 1: skipping stops at text not yet read
  CONFIG_BGM_VOLUME = 8,             // percent
  CONFIG_SE_VOLUME = 9,              // percent; also the system sounds and the movies
  CONFIG_VOICE_VOLUME = 10,          // percent, the voice group's master
  CONFIG_RIGHT_CLICK = 11,           // right-click action; 2 also lets the cancel key skip
  CONFIG_EFFECT_SPEED = 12,          // percent, scales the frames of Wait commands
  CONFIG_CAPTIONS = 13,              // animated window indicator, hover captions and effect pictures
  CONFIG_CONFIRMATIONS = 14,         // 0: every question answers yes at once
  CONFIG_UNUSED_15 = 15,             // default 2; nothing reads it
  CONFIG_GLASSES_FRAME = 17,         // 1: the message window draws the glasses frame
  CONFIG_EXTRA_CONTENT = 19,         // the second content archive's pictures and movies shown
  CONFIG_SECOND_VOICES_ON = 21,      // 1: the second voice group speaks (its type volumes kept at 100)
  CONFIG_VOICE_STOP = 24,            // the message line's voice stops with its text
  CONFIG_STORY_LEAVE = 25,           // 1 while the story is being left; stops the voice like slot 24
  CONFIG_START_SCREEN = 30,          // 1: the first-start screen only once; 0: at every start
  CONFIG_CG_VARIANT = 35,            // which of two event-picture versions shows: 0 the "1xx", 1 the "0xx"
  CONFIG_WINDOW_TYPE = 50,           // the window type in use; -1 before the first choice
  CONFIG_ASPECT_CLASS = 52,          // 0 the 16:9 window types, 1 the 4:3 (square) ones
  CONFIG_SIZE_CLASS = 53,            // 0 1280 wide, 1 1024, 2 800: draw scales 1, 0.8, 0.625
  CONFIG_VOICE_TYPE_VOLUME = 100,    // + voice type: the voice group's volume of that type, percent
  CONFIG_SECOND_VOICE_TYPE_VOLUME = 150,  // + voice type (10..19): the second voice group's
  CONFIG_SECOND_VOICE_VOLUME = 199,  // percent, the second voice group's master
  CONFIG_MOVIE_FINISHED = 334,       // 1 once a play-once movie reached its end
  CONFIG_MOVIE_UNUSED = 335,         // set to 0 when a movie layer is created; nothing reads it
};

// Global ints (CConfigData::GlobalData): game state kept across save slots.
enum GlobalSlot : int {
  GLOBAL_CONTENT_FLAGS = 6,           // ContentFlag bits, found at every start
  GLOBAL_MOVIE_LOADED = 40,           // 1 when the movie layer's movie was loaded
  GLOBAL_MOVIE_LOOP = 41,             // the movie layer's loop value
  GLOBAL_SECOND_CONTENT_SEEN = 53,    // 1 once the second content archive was found
  GLOBAL_SECOND_VOICE_SILENCED = 300, // + channel (0..29): 1 while that second-voice channel is muted
  GLOBAL_SE_SILENCED = 350,           // + channel (0..29): 1 while that sound-effect channel is muted
};

// Global strings (CConfigData::GlobalString).
enum GlobalStringSlot : int {
  GLOBAL_STRING_MOVIE_FILE = 20,    // the movie layer's file
  GLOBAL_STRING_LAST_PICTURE = 40,  // the picture the image commands loaded last
};

// Bits of GLOBAL_CONTENT_FLAGS.
enum ContentFlag : int {
  CONTENT_GLASSES = 1 << 0,  // the first content archive and the "check" file are there
  CONTENT_EXTRA = 1 << 3,    // the second content archive is there
};

}  // namespace VostGameSDK4th::GameLibrary
