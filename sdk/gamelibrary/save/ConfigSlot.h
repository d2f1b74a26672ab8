// The slots of the configuration that the framework reads or writes: which config int, global int
// and global string holds what. cfg.sav stores the arrays whole, so a slot's number never changes.
// The game's own slots are in game/core/GameConfigSlot.h; docs/saves.md lists both, and a test
// holds that page to these tables.
//
// Each table has one line a slot: its name, its number, how many slots its run takes (a run is
// indexed by what follows, e.g. a voice type) and the value it has in fresh settings. The tables
// make both the enumerations and the records that the defaults, the page's test and the
// collision check read.
#pragma once

#include <cstddef>
#include <string_view>

namespace VostGameSDK4th::GameLibrary {

// One slot, or one run of slots, of a table.
struct SlotRecord {
  std::string_view name;
  int slot, count, defaultValue;
};

#define VOST_SLOT_ENUMERATOR(name, slot, count, defaultValue) name = slot,
#define VOST_SLOT_RECORD(name, slot, count, defaultValue) SlotRecord{#name, slot, count, defaultValue},

// Config ints (CConfigData::ConfigData): the player's settings.
#define VOST_FRAMEWORK_CONFIG_SLOTS(SLOT)                                                                   \
  SLOT(CONFIG_SCREEN_MODE, 0, 1, 0)          /* 0 windowed; 16, 24 or 32: full screen of that colour depth */ \
  SLOT(CONFIG_EFFECTS, 1, 1, 1)              /* image-layer motions and screen effects play; 0 jumps to their end */ \
  SLOT(CONFIG_TIMED_WAITS, 2, 1, 1)          /* scaled Wait commands wait; 0 ends them at once */             \
  SLOT(CONFIG_MESSAGE_SPEED, 4, 1, 50)       /* 0..100; 100 shows a whole line at once */                    \
  SLOT(CONFIG_AUTO_SPEED, 5, 1, 50)          /* 0..100; the auto mode's wait after a line */                 \
  SLOT(CONFIG_WINDOW_OPACITY, 6, 1, 100)     /* message window opacity in percent */                         \
  SLOT(CONFIG_SKIP_READ_ONLY, 7, 1, 0)       /* 1: skipping stops at text not yet read */                    \
  SLOT(CONFIG_BGM_VOLUME, 8, 1, 60)          /* percent */                                                   \
  SLOT(CONFIG_SE_VOLUME, 9, 1, 60)           /* percent; also the system sounds and the movies */            \
  SLOT(CONFIG_VOICE_VOLUME, 10, 1, 80)       /* percent, the voice group's master */                         \
  SLOT(CONFIG_RIGHT_CLICK, 11, 1, 0)         /* right-click action; 2 also lets the cancel key skip */       \
  SLOT(CONFIG_EFFECT_SPEED, 12, 1, 100)      /* percent, scales the frames of Wait commands */               \
  SLOT(CONFIG_CAPTIONS, 13, 1, 1)            /* animated window indicator, hover captions, effect pictures */ \
  SLOT(CONFIG_CONFIRMATIONS, 14, 1, 1)       /* 0: every question answers yes at once */                     \
  SLOT(CONFIG_UNUSED_15, 15, 1, 2)           /* nothing reads it */                                          \
  SLOT(CONFIG_GLASSES_FRAME, 17, 1, 0)       /* 1: the message window draws the glasses frame */             \
  SLOT(CONFIG_EXTRA_CONTENT, 19, 1, 0)       /* the second content archive's pictures and movies shown; fresh settings take it from the content flags */ \
  SLOT(CONFIG_SECOND_VOICES_ON, 21, 1, 1)    /* 1: the second voice group speaks (its type volumes kept at 100) */ \
  SLOT(CONFIG_VOICE_STOP, 24, 1, 1)          /* the message line's voice stops with its text */              \
  SLOT(CONFIG_STORY_LEAVE, 25, 1, 0)         /* 1 while the story is being left; stops the voice like slot 24 */ \
  SLOT(CONFIG_START_SCREEN, 30, 1, 1)        /* 1: the first-start screen only once; 0: at every start */    \
  SLOT(CONFIG_CG_VARIANT, 35, 1, 0)          /* which of two event-picture versions shows: 0 the "1xx", 1 the "0xx" */ \
  SLOT(CONFIG_WINDOW_TYPE, 50, 1, -1)        /* the window type in use; -1 before the first choice */        \
  SLOT(CONFIG_ASPECT_CLASS, 52, 1, 0)        /* 0 the 16:9 window types, 1 the 4:3 (square) ones */          \
  SLOT(CONFIG_SIZE_CLASS, 53, 1, 0)          /* 0 1280 wide, 1 1024, 2 800: draw scales 1, 0.8, 0.625 */     \
  SLOT(CONFIG_VOICE_TYPE_VOLUME, 100, 50, 100) /* + voice type: the voice group's volume of that type, percent */ \
  SLOT(CONFIG_SECOND_VOICE_TYPE_VOLUME, 150, 49, 100) /* + voice type (10..19): the second voice group's */  \
  SLOT(CONFIG_SECOND_VOICE_VOLUME, 199, 1, 60) /* percent, the second voice group's master */                \
  SLOT(CONFIG_MOVIE_FINISHED, 334, 1, 0)     /* 1 once a play-once movie reached its end */                  \
  SLOT(CONFIG_MOVIE_UNUSED, 335, 1, 0)       /* set to 0 when a movie layer is created; nothing reads it */

// Global ints (CConfigData::GlobalData): game state kept across save slots.
#define VOST_FRAMEWORK_GLOBAL_SLOTS(SLOT)                                                          \
  SLOT(GLOBAL_CONTENT_FLAGS, 6, 1, 0)          /* ContentFlag bits, found at every start */          \
  SLOT(GLOBAL_MOVIE_LOADED, 40, 1, 0)          /* 1 when the movie layer's movie was loaded */       \
  SLOT(GLOBAL_MOVIE_LOOP, 41, 1, 0)            /* the movie layer's loop value */                    \
  SLOT(GLOBAL_SECOND_CONTENT_SEEN, 53, 1, 0)   /* 1 once the second content archive was found */     \
  SLOT(GLOBAL_SECOND_VOICE_SILENCED, 300, 30, 0) /* + channel (0..29): 1 while that second-voice channel is muted */ \
  SLOT(GLOBAL_SE_SILENCED, 350, 30, 0)         /* + channel (0..29): 1 while that sound-effect channel is muted */

// Global strings (CConfigData::GlobalString).
#define VOST_FRAMEWORK_GLOBAL_STRING_SLOTS(SLOT)                                        \
  SLOT(GLOBAL_STRING_MOVIE_FILE, 20, 1, 0)    /* the movie layer's file */              \
  SLOT(GLOBAL_STRING_LAST_PICTURE, 40, 1, 0)  /* the picture the image commands loaded last */

enum ConfigSlot : int { VOST_FRAMEWORK_CONFIG_SLOTS(VOST_SLOT_ENUMERATOR) };
enum GlobalSlot : int { VOST_FRAMEWORK_GLOBAL_SLOTS(VOST_SLOT_ENUMERATOR) };
enum GlobalStringSlot : int { VOST_FRAMEWORK_GLOBAL_STRING_SLOTS(VOST_SLOT_ENUMERATOR) };

inline constexpr SlotRecord kFrameworkConfigSlots[] = {VOST_FRAMEWORK_CONFIG_SLOTS(VOST_SLOT_RECORD)};
inline constexpr SlotRecord kFrameworkGlobalSlots[] = {VOST_FRAMEWORK_GLOBAL_SLOTS(VOST_SLOT_RECORD)};
inline constexpr SlotRecord kFrameworkGlobalStringSlots[] = {VOST_FRAMEWORK_GLOBAL_STRING_SLOTS(VOST_SLOT_RECORD)};

// Bits of GLOBAL_CONTENT_FLAGS.
enum ContentFlag : int {
  CONTENT_GLASSES = 1 << 0,  // the first content archive and the "check" file are there
  CONTENT_EXTRA = 1 << 3,    // the second content archive is there
};

// Whether two runs share a slot.
constexpr bool Overlap(const SlotRecord& a, const SlotRecord& b) {
  return a.slot < b.slot + b.count && b.slot < a.slot + a.count;
}

// Whether no two runs of a table share a slot, and none shares one with a run of `others`: what
// the owners' tables are checked with at compile time.
inline constexpr SlotRecord kNoSlots[] = {{"", 0, 0, 0}};
template <size_t N, size_t M = 1>
constexpr bool SlotsApart(const SlotRecord (&table)[N], const SlotRecord (&others)[M] = kNoSlots) {
  for (size_t i = 0; i < N; ++i) {
    for (size_t j = i + 1; j < N; ++j) {
      if (Overlap(table[i], table[j])) return false;
    }
    for (const SlotRecord& other : others) {
      if (Overlap(table[i], other)) return false;
    }
  }
  return true;
}

// Whether every slot of a table is 0 in fresh settings.
template <size_t N>
constexpr bool StartAtZero(const SlotRecord (&table)[N]) {
  for (const SlotRecord& record : table) {
    if (record.defaultValue != 0) return false;
  }
  return true;
}

static_assert(SlotsApart(kFrameworkConfigSlots), "two config slots of the framework overlap");
static_assert(SlotsApart(kFrameworkGlobalSlots), "two global slots of the framework overlap");
static_assert(SlotsApart(kFrameworkGlobalStringSlots), "two global strings of the framework overlap");

}  // namespace VostGameSDK4th::GameLibrary
