/*
 * Animates a layer's attributes from a short text and supplies default getters and screen factors
 * for the layer kinds. _ParseSpriteInfo turns each known line into a track with its own counter
 * and returns the values the layer will end with. StartSpriteInfoAnime then rewinds the shared
 * frame counter, and _UpdateSpriteInfoAnime, called once a frame, writes the tracks' values
 * through the layer's virtual setters. EndSpriteInfoAnime jumps a one-shot run to its end state,
 * and both parsing and starting go through it first, so the next run begins from settled values.
 */
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"

#include "sdk/base/file/ScriptReader.h"
#include "sdk/gamelibrary/cg/SpriteInfoCounter.h"
#include "sdk/gamelibrary/save/ConfigData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace VostGameSDK4th::GameLibrary {
namespace {

// Counters work in whole numbers, so a scale is carried as a multiple of this unit: 1.5 becomes
// 98302.5, cut to 98302. Scales beyond about 32768 saturate in ToInt.
constexpr float kScaleUnit = 65535.0f;

// Which centre tokens a key has and how "center" reads in them.
enum class Centers { kNone, kBoth, kXOnly, kYOnly };
// For an image 800 wide on a screen of factor 0.625, the first reading gives 400 and the second
// 500 / 2 = 250.
enum class CenterWord { kHalfImage, kHalfScreenScaled };

// The centers field also fixes the layout of a line: each centre it names takes one token between
// the value and the start frame, which moves all later tokens along.
struct SpriteInfoKey {
  const char* name;
  SpriteInfoTrackKind kind;
  bool relative;
  Centers centers;
  CenterWord centerWord;
  bool onlyIn3D;
};

constexpr SpriteInfoKey kKeys[] = {
    {"pos_x", SPRITE_INFO_POS_X, false, Centers::kNone, CenterWord::kHalfImage, false},
    {"pos_y", SPRITE_INFO_POS_Y, false, Centers::kNone, CenterWord::kHalfImage, false},
    {"pos_z", SPRITE_INFO_POS_Z, false, Centers::kNone, CenterWord::kHalfImage, true},
    {"rotate", SPRITE_INFO_ROTATE, false, Centers::kBoth, CenterWord::kHalfImage, false},
    {"bright", SPRITE_INFO_BRIGHT, false, Centers::kNone, CenterWord::kHalfImage, false},
    {"scale", SPRITE_INFO_SCALE, false, Centers::kBoth, CenterWord::kHalfImage, false},
    {"scale_x", SPRITE_INFO_SCALE_X, false, Centers::kXOnly, CenterWord::kHalfScreenScaled, false},
    {"scale_y", SPRITE_INFO_SCALE_Y, false, Centers::kYOnly, CenterWord::kHalfScreenScaled, false},
    {"blur", SPRITE_INFO_BLUR, false, Centers::kNone, CenterWord::kHalfImage, false},
    {"relative_pos_x", SPRITE_INFO_POS_X, true, Centers::kNone, CenterWord::kHalfImage, false},
    {"relative_pos_y", SPRITE_INFO_POS_Y, true, Centers::kNone, CenterWord::kHalfImage, false},
    {"relative_pos_z", SPRITE_INFO_POS_Z, true, Centers::kNone, CenterWord::kHalfImage, true},
    {"relative_rotate", SPRITE_INFO_ROTATE, true, Centers::kBoth, CenterWord::kHalfScreenScaled, false},
    {"relative_bright", SPRITE_INFO_BRIGHT, true, Centers::kNone, CenterWord::kHalfImage, false},
    {"relative_blur", SPRITE_INFO_BLUR, true, Centers::kNone, CenterWord::kHalfImage, false},
    {"relative_scale", SPRITE_INFO_SCALE, true, Centers::kBoth, CenterWord::kHalfImage, false},
    {"relative_scale_x", SPRITE_INFO_SCALE_X, true, Centers::kXOnly, CenterWord::kHalfImage, false},
    {"relative_scale_y", SPRITE_INFO_SCALE_Y, true, Centers::kYOnly, CenterWord::kHalfImage, false},
};

// A key meant for 3D is not found when parsing for 2D, so its line is skipped just like one with
// an unknown name.
const SpriteInfoKey* FindKey(const std::string& name, bool in3D) {
  for (const SpriteInfoKey& key : kKeys)
    if (name == key.name && (in3D || !key.onlyIn3D)) return &key;
  return nullptr;
}

// A float into int, saturating; not-a-number reads 0.
int ToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483647.0) return -INT32_MAX;
  return static_cast<int>(value);
}

// What "%d" reads from the token: an optional sign and digits after blanks, else 0. Out of range
// values saturate (never INT_MIN, whose magnitude has no int).
int ReadInt(const std::string& token) {
  const char* p = token.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    // Clamping after each digit keeps the next product far inside 64 bits, so a digit string of
    // any length cannot overflow.
    value = std::min<int64_t>(value * 10 + (*p++ - '0'), INT32_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

// What "%f" reads: a decimal number (with exponent), else 0; infinities and NaN read as 0.
float ReadFloat(const std::string& token) {
  char* end = nullptr;
  const double value = std::strtod(token.c_str(), &end);
  // An end pointer still at the start means no number was read. The limit of 3.0e38 lies just
  // below the largest float, so the cast that follows stays in range.
  if (end == token.c_str() || !(value == value) || value > 3.0e38 || value < -3.0e38) return 0.0f;
  return static_cast<float>(value);
}

// The steps of a track: its frame count without the sign, 0 counting as 1.
int64_t TrackSteps(const SPRITE_INFO_TRACK& track) {
  const int64_t steps = track.counter->GetSteps();
  return steps < 1 ? 1 : steps;
}

// This frame is still played: a track starting at 10 with 30 steps shows step 0 at frame 10 and
// step 30 at frame 40. The sum is 64 bits wide because a late start plus a long track can pass the
// int range.
int64_t TrackLastFrame(const SPRITE_INFO_TRACK& track) { return int64_t(track.startFrame) + TrackSteps(track); }

void WriteEndValues(const SPRITE_INFO_VALUES& end, int* pos, int* z, int* bright, int* blur, float* scaleX,
                    float* scaleY, int* scaleCenter, int* angle, int* rotateCenter) {
  pos[0] = end.pos[0];
  pos[1] = end.pos[1];
  *z = end.z;
  *bright = end.bright;
  *blur = end.blur;
  *scaleX = end.scaleX;
  *scaleY = end.scaleY;
  scaleCenter[0] = end.scaleCenter[0];
  scaleCenter[1] = end.scaleCenter[1];
  *angle = end.angle;
  rotateCenter[0] = end.rotateCenter[0];
  rotateCenter[1] = end.rotateCenter[1];
}

}  // namespace

ITalkCgImageTaskBase::~ITalkCgImageTaskBase() { _DeleteTracks(); }

void ITalkCgImageTaskBase::GetPosition(int* x, int* y) {
  *x = 0;
  *y = 0;
}

void ITalkCgImageTaskBase::GetMatrix(float* matrix) {
  // Every fifth element, 0, 5, 10 and 15, is on the diagonal, which gives the identity matrix.
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void ITalkCgImageTaskBase::GetImageSize(int* width, int* height) {
  *width = 0;
  *height = 0;
}

void ITalkCgImageTaskBase::GetOffset(int* x, int* y) {
  *x = 0;
  *y = 0;
}

bool ITalkCgImageTaskBase::_IsScreenEffect() const { return m_Config && m_Config->ConfigData[CONFIG_EFFECTS] != 0; }

int ITalkCgImageTaskBase::_ScreenSizeIndex() const { return m_Config ? m_Config->ConfigData[CONFIG_SIZE_CLASS] : 0; }

// Follows the configured size class, whereas _ScreenFactor follows the actual width; a width of
// 1920 gives 1.5 there, a value this method cannot return.
float ITalkCgImageTaskBase::_ScreenSizeFactor() const {
  switch (_ScreenSizeIndex()) {
    case 1: return 0.8f;
    case 2: return 0.625f;
    default: return 1.0f;
  }
}

float ITalkCgImageTaskBase::_ScreenFactor() const {
  return m_Config && m_Config->m_ScreenWidth > 0 ? float(m_Config->m_ScreenWidth) / 1280.0f : 1.0f;
}

void ITalkCgImageTaskBase::_DeleteTracks() {
  m_SpriteInfoTrackList.clear();
}

void ITalkCgImageTaskBase::ClearSpriteInfoAnime() {
  // The end values are applied through the tracks, so this has to come before they are deleted;
  // otherwise a one-shot animation would stop halfway.
  EndSpriteInfoAnime();
  _DeleteTracks();
}

// A line holds key, value, the centres its key asks for, start frame, frame count and easing. The
// run values start as the layer's current state and move on with each line, so a track begins
// where the previous line for that attribute ended, in text order and not by start frame. With
// factor 1 and x at 100, "pos_x 200" followed by "relative_pos_x 50" gives tracks 100 to 200 and
// 200 to 250. The setters are not called for the new values here.
SPRITE_INFO_VALUES ITalkCgImageTaskBase::_ParseSpriteInfo(const std::string& text, bool allowZ) {
  ClearSpriteInfoAnime();
  SPRITE_INFO_VALUES run;
  GetPosition(&run.pos[0], &run.pos[1]);
  if (allowZ) run.z = GetPositionZ();
  run.bright = GetBright();
  run.blur = GetBlur();
  GetScale(&run.scaleX, &run.scaleY, run.scaleCenter);
  GetRotate(&run.angle, run.rotateCenter);
  int imageWidth = 0, imageHeight = 0;
  GetImageSize(&imageWidth, &imageHeight);
  const float sizeFactor = _ScreenSizeFactor();

  Base::File::CScriptReader reader;
  // If the buffer cannot be set, the layer's current values are returned and there are no tracks.
  if (!reader._SetBuffer(static_cast<unsigned>(text.size()))) return run;
  std::memcpy(reader.m_pBuffer, text.data(), text.size());
  std::string tokens[8];
  while (reader.ReadLine(tokens, 8)) {
    const SpriteInfoKey* key = FindKey(tokens[0], allowZ);
    if (!key) continue;
    // Tokens 0 and 1 are key and value. For rotate the centres are 2 and 3 and the start frame is
    // 4; for pos_x the start frame is 2. The longest line uses seven tokens.
    int next = 2;
    auto center = [&](int imageSize) {
      const std::string& token = tokens[next++];
      if (token != "center") return ReadInt(token);
      return key->centerWord == CenterWord::kHalfImage ? imageSize / 2 : ToInt(imageSize * sizeFactor) / 2;
    };
    int centerX = 0, centerY = 0;
    if (key->centers == Centers::kBoth || key->centers == Centers::kXOnly) centerX = center(imageWidth);
    if (key->centers == Centers::kBoth || key->centers == Centers::kYOnly) centerY = center(imageHeight);
    const int startFrame = ReadInt(tokens[next]);
    const int frames = ReadInt(tokens[next + 1]);
    const std::string& easing = tokens[next + 2];

    auto track = std::make_unique<SPRITE_INFO_TRACK>();
    track->kind = key->kind;
    track->counter = MakeSpriteInfoCounter(easing);
    track->centerX = centerX;
    track->centerY = centerY;
    track->startFrame = startFrame;
    int from = 0, to = 0;
    // The delta counts only for relative keys; an absolute key reads its token again, unscaled.
    // The sum is made in double so that it saturates instead of overflowing.
    auto moveInt = [&](int& running, int delta) {
      from = running;
      to = key->relative ? ToInt(double(running) + delta) : ReadInt(tokens[1]);
      running = to;
    };
    auto moveScale = [&](float& running) {
      const float target = key->relative ? running + ReadFloat(tokens[1]) : ReadFloat(tokens[1]);
      const float units = target * kScaleUnit;
      from = ToInt(running * kScaleUnit);
      to = ToInt(units);
      // The run value keeps the fraction that the counter's whole numbers drop, so later relative
      // lines do not add up the rounding.
      running = units / kScaleUnit;
    };
    switch (key->kind) {
      case SPRITE_INFO_POS_X:
      case SPRITE_INFO_POS_Y:
        // The kind doubles as the index into pos, so SPRITE_INFO_POS_X and SPRITE_INFO_POS_Y must
        // stay 0 and 1. At factor 0.625 a relative 200 moves 125, while an absolute 200 stays 200.
        moveInt(run.pos[key->kind], ToInt(ReadInt(tokens[1]) * double(sizeFactor)));
        break;
      case SPRITE_INFO_POS_Z: moveInt(run.z, ToInt(ReadInt(tokens[1]) * double(_ScreenFactor()))); break;
      case SPRITE_INFO_BRIGHT: moveInt(run.bright, ReadInt(tokens[1])); break;
      case SPRITE_INFO_BLUR: moveInt(run.blur, ReadInt(tokens[1])); break;
      case SPRITE_INFO_ROTATE:
        moveInt(run.angle, ReadInt(tokens[1]));
        run.rotateCenter[0] = centerX;
        run.rotateCenter[1] = centerY;
        break;
      case SPRITE_INFO_SCALE:
        moveScale(run.scaleX);
        // Both axes follow the x scale from the start: with scales 1 and 2, "scale 3" runs both
        // from 1 to 3, so y first drops to 1.
        run.scaleY = run.scaleX;
        run.scaleCenter[0] = centerX;
        run.scaleCenter[1] = centerY;
        break;
      case SPRITE_INFO_SCALE_X:
        moveScale(run.scaleX);
        run.scaleCenter[0] = centerX;
        break;
      case SPRITE_INFO_SCALE_Y:
        moveScale(run.scaleY);
        run.scaleCenter[1] = centerY;
        break;
    }
    track->counter->Set(from, to, frames);
    m_SpriteInfoTrackList.push_back(std::move(track));
  }
  return run;
}

void ITalkCgImageTaskBase::SetSpriteInfoAnime(const std::string& text, int* pos, int* bright, int* blur,
                                              float* scaleX, float* scaleY, int* scaleCenter, int* angle,
                                              int* rotateCenter) {
  // Parsed without z, so the value written here is dropped.
  int z = 0;
  WriteEndValues(_ParseSpriteInfo(text, false), pos, &z, bright, blur, scaleX, scaleY, scaleCenter, angle,
                 rotateCenter);
}

void ITalkCgImageTaskBase::SetSpriteInfoAnime3D(const std::string& text, int* pos, int* z, int* bright, int* blur,
                                                float* scaleX, float* scaleY, int* scaleCenter, int* angle,
                                                int* rotateCenter) {
  WriteEndValues(_ParseSpriteInfo(text, true), pos, z, bright, blur, scaleX, scaleY, scaleCenter, angle,
                 rotateCenter);
}

void ITalkCgImageTaskBase::SetSpriteInfoAnimeText(const std::string& text) { _ParseSpriteInfo(text, false); }

void ITalkCgImageTaskBase::SetSpriteInfoAnime3DText(const std::string& text) { _ParseSpriteInfo(text, true); }

void ITalkCgImageTaskBase::StartSpriteInfoAnime(bool loop) {
  // Restarting during a one-shot run first puts the layer into that run's end state.
  EndSpriteInfoAnime();
  m_IsSpriteInfoAnime = true;
  m_IsSpriteInfoAnimeLoop = loop;
  m_SpriteInfoAnimeFrame = 0;
}

// The end state without stepping: every track that still has frames to play writes its end
// value last at its last frame, so applying those end values ordered by last frame (text order
// among equals) leaves exactly what stepping would.
void ITalkCgImageTaskBase::EndSpriteInfoAnime() {
  // A loop has no end state, so it is merely switched off and the layer stays as last drawn.
  if (m_IsSpriteInfoAnime && !m_IsSpriteInfoAnimeLoop) {
    std::vector<SPRITE_INFO_TRACK*> pending;
    // The counter holds the next frame to play. A track with last frame 40 is still owed its end
    // value at 40, but not at 41.
    for (const auto& track : m_SpriteInfoTrackList)
      if (TrackLastFrame(*track) >= m_SpriteInfoAnimeFrame) pending.push_back(track.get());
    std::stable_sort(pending.begin(), pending.end(), [](const SPRITE_INFO_TRACK* a, const SPRITE_INFO_TRACK* b) {
      return TrackLastFrame(*a) < TrackLastFrame(*b);
    });
    for (SPRITE_INFO_TRACK* track : pending) _ApplyTrack(*track, static_cast<int>(TrackSteps(*track)));
  }
  m_IsSpriteInfoAnime = false;
}

// Single-axis kinds read the other axis back before setting both, so x and y tracks can run side
// by side without undoing each other.
void ITalkCgImageTaskBase::_ApplyTrack(SPRITE_INFO_TRACK& track, int step) {
  track.counter->SetPosition(step);
  const int v = track.counter->GetValue();
  int x = 0, y = 0;
  float sx = 0.0f, sy = 0.0f;
  int center[2] = {0, 0};
  switch (track.kind) {
    case SPRITE_INFO_POS_X:
      GetPosition(&x, &y);
      SetPosition(v, y);
      break;
    case SPRITE_INFO_POS_Y:
      GetPosition(&x, &y);
      SetPosition(x, v);
      break;
    case SPRITE_INFO_POS_Z: SetPositionZ(v); break;
    case SPRITE_INFO_SCALE: SetScale(float(v) / kScaleUnit, float(v) / kScaleUnit, track.centerX, track.centerY); break;
    case SPRITE_INFO_SCALE_X:
      GetScale(&sx, &sy, center);
      SetScale(float(v) / kScaleUnit, sy, track.centerX, center[1]);
      break;
    case SPRITE_INFO_SCALE_Y:
      GetScale(&sx, &sy, center);
      SetScale(sx, float(v) / kScaleUnit, center[0], track.centerY);
      break;
    case SPRITE_INFO_ROTATE: SetRotate(v, track.centerX, track.centerY); break;
    case SPRITE_INFO_BRIGHT: SetBright(v); break;
    case SPRITE_INFO_BLUR: SetBlur(v); break;
  }
}

void ITalkCgImageTaskBase::_UpdateSpriteInfoAnime() {
  if (!m_IsSpriteInfoAnime) return;
  bool finished = true;
  const int64_t frame = m_SpriteInfoAnimeFrame;
  for (const auto& track : m_SpriteInfoTrackList) {
    if (frame < track->startFrame) {
      // A track still waiting for its start keeps the animation alive even if no other track is
      // playing.
      finished = false;
      continue;
    }
    if (frame > TrackLastFrame(*track)) continue;
    // A negative start frame joins the track partway: with -5, frame 0 already shows step 5.
    _ApplyTrack(*track, static_cast<int>(frame - track->startFrame));
    finished = false;
  }
  if (m_SpriteInfoAnimeFrame < INT32_MAX) ++m_SpriteInfoAnimeFrame;
  // A track counts as unfinished on its last frame too, so the end is noticed one call later: with
  // last frame 40, at frame 41.
  if (!finished) return;
  if (!m_IsSpriteInfoAnimeLoop) {
    m_IsSpriteInfoAnime = false;
    return;
  }
  // A loop replays frame 0 within the same call, so no frame is lost at the seam. If the tracks
  // were already over at frame 0, or there are none, the counter is only 1 here and nothing is
  // replayed; without this test the call would recurse endlessly.
  const bool replay = m_SpriteInfoAnimeFrame > 1;
  StartSpriteInfoAnime(true);
  if (replay) _UpdateSpriteInfoAnime();
}

}  // namespace VostGameSDK4th::GameLibrary
