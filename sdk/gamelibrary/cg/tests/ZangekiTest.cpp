/*
 * Runs the slash cut-in sequences frame by frame and checks what each frame draws, which sounds it
 * plays and when it ends. A recording sound class is handed to the layer through a factory and
 * logs its plays into the fixture, while each draw is reduced to one letter, so a whole sequence
 * compares as a string. Other cases look at single mechanisms: the wipe, shake, zooms, sparks,
 * hidden sprites, a lost device and scaling to the window. The frame number must be stored in the
 * log before the layer is updated, since the plays copy it.
 */
#include "sdk/gamelibrary/cg/tests/CgEffectFixture.h"

#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"
#include "sdk/gamelibrary/cg/Zangeki.h"

#include <algorithm>
#include <array>
#include <set>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Sound::CSoundEx;

// One play with the settings in force at that moment. The defaulted comparison lets whole lists be
// compared, so a missing, extra or reordered play fails as well.
struct SoundPlay {
  int frame;
  int channel;
  std::string file;
  int volume;
  LONG pan;
  bool operator==(const SoundPlay&) const = default;
};

// Found by the test framework through the argument's namespace, so a failed comparison prints
// readable plays instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SoundPlay& p) {
  return out << "{frame " << p.frame << ", channel " << p.channel << ", " << p.file << ", " << p.volume << ", pan "
             << p.pan << "}";
}

// RECT has no equality operator; an array of its edges can be compared and printed.
std::array<LONG, 4> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// made numbers the sounds in the order the factory builds them, which is how each one learns its
// channel. Replacing the log with a new one restarts that numbering and drops the earlier plays.
struct SoundLog {
  int frame = 0;
  int made = 0;
  std::vector<SoundPlay> plays;
};

// A channel that records what the sequence asks of it.
class RecordingSound : public CSoundEx {
 public:
  // The log is borrowed, not owned. It is a fixture member, so it outlives the layers that the
  // tests hold as locals.
  RecordingSound(SoundLog* log, int channel) : m_Log(log), m_Channel(channel) {}
  bool Open(const std::string& fileName) override {
    m_File = fileName;
    return true;
  }
  bool SetVolumeLinear(int level) override {
    m_Volume = level;
    return true;
  }
  bool SetPan(LONG pan) override {
    m_Pan = pan;
    return true;
  }
  bool Play(bool loop, double start) override {
    EXPECT_FALSE(loop);
    EXPECT_EQ(0.0, start);
    // Takes the file, volume and pan as last set, so a setter called after Play does not show in
    // this entry.
    m_Log->plays.push_back(SoundPlay{m_Log->frame, m_Channel, m_File, m_Volume, m_Pan});
    return true;
  }

 private:
  SoundLog* m_Log;
  int m_Channel;
  std::string m_File;
  // A play made before any volume was set is logged with -1, which matches no expected entry.
  int m_Volume = -1;
  LONG m_Pan = -1;
};

class ZangekiTest : public CgEffectFixture {
 protected:
  CZangekiBase::SoundFactory Recorder() {
    // The remainder makes the numbering start again at 0 after every kChannels sounds, so the
    // channel is the position within one set.
    return [this] { return std::make_unique<RecordingSound>(&m_Sounds, m_Sounds.made++ % CZangekiBase::kChannels); };
  }
  std::unique_ptr<CTalkCgImageZangeki> MakeLayer(int kind, int a, int b) {
    auto layer = std::make_unique<CTalkCgImageZangeki>(Recorder());
    // The configuration and the manager are put in place before Create runs, so it can already use
    // them.
    layer->m_Config = &m_Config;
    layer->m_Manager = m_Manager.get();
    EXPECT_TRUE(layer->Create(kind, a, b));
    return layer;
  }
  // One frame: the update, then what its draw showed: 'F' the flash alone, 'W' a white fill under
  // the parts, 'B' a black one, '-' no fill.
  char Frame(CTalkCgImageZangeki& layer, int frame) {
    // Sounds are played during Update, so the log needs the frame number first.
    m_Sounds.frame = frame;
    layer.Update();
    const auto calls = Record([&] { layer.Draw(); });
    const auto fills = FillQuads(calls);
    // Read after Update, so it describes the same frame as the recorded draw. While it is above
    // zero the draw must be one white fill and no pictures.
    const bool flashing = layer.GetEffect()->GetFlashFrames() > 0;
    if (flashing) {
      EXPECT_EQ(1u, fills.size()) << frame;
      EXPECT_TRUE(TexturedQuads(calls).empty()) << frame;
      EXPECT_EQ(0xFFFFFFFFu, fills.empty() ? 0 : fills[0][0].diffuse) << frame;
      return 'F';
    }
    if (fills.empty()) return '-';
    // The fill covers the 800 x 600 top-left area.
    EXPECT_FLOAT_EQ(-0.5f, fills[0][0].x);
    // Corner 3 is the bottom right one. All corners are half a pixel up and left, so a width of
    // 800 runs from -0.5 to 799.5.
    EXPECT_FLOAT_EQ(799.5f, fills[0][3].x);
    EXPECT_FLOAT_EQ(599.5f, fills[0][3].y);
    // A fill of any other colour gives '?', which occurs in no expected string and so fails the
    // comparison.
    return fills[0][0].diffuse == 0xFFFFFFFF ? 'W' : fills[0][0].diffuse == 0xFF000000 ? 'B' : '?';
  }

  SoundLog m_Sounds;
};

// Both ends are included and frames count from 1: {11, 13} covers three frames.
struct Span {
  int first, last;
};

// The frames 1..count as the sequence's step table gives them.
std::string Expected(int count, char otherwise, std::vector<Span> flashes, std::vector<Span> white) {
  // Each span is written at f - 1 without a range check, so it must lie within 1..count. Flashes
  // are written last and would win over white where spans overlap. Expected(21, 'B', {{11, 13}},
  // {}) gives ten B, three F and eight B.
  std::string frames(count, otherwise);
  for (const Span& span : white)
    for (int f = span.first; f <= span.last; ++f) frames[f - 1] = 'W';
  for (const Span& span : flashes)
    for (int f = span.first; f <= span.last; ++f) frames[f - 1] = 'F';
  return frames;
}

TEST_F(ZangekiTest, EverySequenceRunsItsStepTableFrameByFrame) {
  // At 60, a sound of base level 50 gets 50 x 60 / 100 = 30, x 10 = 300, the lower of the two
  // volumes expected below.
  m_Config.ConfigData[CONFIG_SE_VOLUME] = 60;
  struct Case {
    int kind, a, b;
    // The first frame after whose update the effect reports its end. The frames strings run three
    // further, as in 140 and 143, to check what is drawn once it has ended.
    int endFrame;
    std::string frames;
    std::vector<SoundPlay> sounds;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 140, Expected(143, '-', {{2, 2}, {25, 25}, {46, 46}, {83, 84}, {96, 98}}, {{109, 139}}),
       {{9, 0, "se\\se_kin01.ogg", 300, 0},
        {32, 0, "se\\se_kin01.ogg", 300, 0},
        {53, 0, "se\\se_kin01.ogg", 300, 0},
        {68, 2, "se\\se_bun01.ogg", 600, 0},
        {96, 1, "se\\se_kin02.ogg", 600, 0}}},
      {1, 1, 9, 18, Expected(21, 'B', {{11, 13}}, {}), {{1, 0, "se\\se_nuke25.ogg", 600, 0}}},
      {2, 0, 5, 101, Expected(104, 'B', {{11, 13}, {34, 36}, {57, 59}}, {{60, 99}}),
       {{1, 0, "se\\se_bun02.ogg", 600, 0}, {24, 0, "se\\se_bun02.ogg", 600, 0}, {47, 0, "se\\se_bun02.ogg", 600, 0}}},
      {3, 0, 0, 169, Expected(172, 'B', {{16, 18}, {23, 25}}, {{30, 40}, {64, 147}}),
       {{1, 0, "se\\se_bun02.ogg", 600, 0}, {30, 1, "se\\se_gusya.ogg", 600, 0}}},
      {4, 0, 9, 57, Expected(60, 'B', {{11, 13}, {25, 35}}, {{36, 55}}),
       {{1, 0, "se\\se_bun01.ogg", 600, 0}, {18, 2, "se\\se_bakin.ogg", 600, 0}}},
  };
  for (const Case& c : cases) {
    // Without a new log, plays from the previous kind would stay in the list and break the
    // comparison.
    m_Sounds = SoundLog();
    auto layer = MakeLayer(c.kind, c.a, c.b);
    std::string frames;
    for (int frame = 1; frame <= int(c.frames.size()); ++frame) {
      // Checked before the frame, and again after it, so that the end falls on exactly endFrame
      // and neither earlier nor later.
      EXPECT_FALSE(layer->GetEffect()->IsEnd() && frame <= c.endFrame) << "kind " << c.kind << " frame " << frame;
      frames += Frame(*layer, frame);
      EXPECT_EQ(frame >= c.endFrame, layer->GetEffect()->IsEnd()) << "kind " << c.kind << " frame " << frame;
    }
    EXPECT_EQ(c.frames, frames) << "kind " << c.kind;
    EXPECT_EQ(c.sounds, m_Sounds.plays) << "kind " << c.kind;
  }
}

TEST_F(ZangekiTest, SoundVolumeTruncatesAtEachDivision) {
  m_Config.ConfigData[CONFIG_SE_VOLUME] = 33;
  auto layer = MakeLayer(0, 0, 0);
  // The first sound of this sequence comes on frame 9, so nine frames give exactly one play.
  for (int frame = 1; frame <= 9; ++frame) Frame(*layer, frame);
  ASSERT_EQ(1u, m_Sounds.plays.size());
  EXPECT_EQ(160, m_Sounds.plays[0].volume);  // 50 x 33 / 100 = 16, x 10
}

TEST_F(ZangekiTest, WipeFromTheRightRevealsTenSteps) {
  auto layer = MakeLayer(1, 0, 9);
  auto* effect = static_cast<CZangeki2*>(layer->GetEffect());
  EXPECT_EQ(3, effect->m_Direction);
  for (int frame = 1; frame <= 10; ++frame) {
    layer->Update();
    const RECT& dest = effect->m_Sprite.m_DestRect;
    const RECT& src = effect->m_Sprite.m_SrcRect;
    // The left edge goes from 720 on frame 1 to 0 on frame 10. Source and destination cover the
    // same columns, so the picture is uncovered in place and does not slide in.
    EXPECT_EQ(800 - 80 * frame, dest.left) << frame;
    EXPECT_EQ((std::array<LONG, 4>{dest.left, 0, 800, 600}), Corners(dest)) << frame;
    EXPECT_EQ(dest.left, src.left);
    EXPECT_EQ(dest.right, src.right);
    EXPECT_EQ(frame < 10 ? 2 : 3, effect->GetStep()) << frame;
  }
}

TEST_F(ZangekiTest, IndexOutsideTheTableLoadsNothingAndItsWipeEndsAtOnce) {
  auto layer = MakeLayer(1, 0, 12);
  auto* effect = static_cast<CZangeki2*>(layer->GetEffect());
  layer->Update();
  // A wipe with a valid index needs ten updates to reach step 3; here a single one is enough.
  EXPECT_EQ(3, effect->GetStep());
  EXPECT_FALSE(effect->m_Sprite.m_Texture.IsCreated());
}

// The shake operations of the sequences, open to the test.
class ShakeProbe : public CZangeki2 {
 public:
  // The using declarations make the two shake operations public. Only these and the offset getter
  // are called on the probe, which has no sound factory.
  ShakeProbe() : CZangeki2(nullptr) {}
  using CZangekiBase::_StartShake;
  using CZangekiBase::_UpdateShake;
};

TEST_F(ZangekiTest, DecayingShakeAndSteadyShake) {
  ShakeProbe probe;
  probe._StartShake(1);
  // The first entry is the offset before any update, so offsets[n] is the value after n updates.
  std::vector<int> offsets{probe.GetShakeOffsetX()};
  for (int n = 1; n <= 40; ++n) {
    probe._UpdateShake();
    offsets.push_back(probe.GetShakeOffsetX());
  }
  // (sin(((n + 3) x 64) mod 512) x (30 - max(n, 1))) >> 16 with the table's sines.
  const std::vector<int> start = {20, 0, -20, -27, -19, 0, 16, 23, 15, 0, -15, -19};
  // For n = 3 the angle is 6 x 64 = 384, three quarters of a turn, so the sine is -1 and the
  // result -27. The shift rounds down, not towards zero: at n = 2, about -19.8 becomes -20.
  EXPECT_EQ(start, std::vector<int>(offsets.begin(), offsets.begin() + 12));
  // Full swings show the amplitude: 29 at n = 0 and 1, then one less a frame.
  EXPECT_EQ(-27, offsets[3]);
  EXPECT_EQ(23, offsets[7]);
  EXPECT_EQ(-19, offsets[11]);
  EXPECT_EQ(-3, offsets[27]);
  // The amplitude 30 - n reaches 0 at n = 30, and must stay there instead of turning negative and
  // swinging again.
  for (int n = 30; n <= 40; ++n) EXPECT_EQ(0, offsets[n]) << n;

  probe._StartShake(2);
  // After 7999 updates the second kind of shake must still swing by a full 20. The next eight are
  // gathered as a set, so the phase does not matter; rounding down makes the diagonal values 14
  // and -15.
  for (int n = 1; n < 8000; ++n) probe._UpdateShake();
  std::set<int> late;
  for (int n = 0; n < 8; ++n) {
    probe._UpdateShake();
    late.insert(probe.GetShakeOffsetX());
  }
  EXPECT_EQ((std::set<int>{-20, -15, 0, 14, 20}), late);
}

TEST_F(ZangekiTest, ZoomsEndWhereTheirTablesSay) {
  struct Case {
    // frames is one less than the sequence's end frame, so the sprite is checked on the last frame
    // before the end. For kind 2 the rectangle is 1600 x 1200, twice the area around its centre
    // (400, 300), and the alpha has come down to 0.
    int kind, b, frames;
    RECT dest;
    int alpha;
    bool second;  // the second sprite of kind 3
  };
  for (const Case& c : {Case{0, 0, 139, RECT{-800, -600, 1600, 1400}, 0, false},
                        Case{2, 0, 100, RECT{-400, -300, 1200, 900}, 0, false},
                        Case{3, 0, 168, RECT{-210, -200, 1010, 600}, 0, true},
                        Case{4, 3, 56, RECT{-400, -300, 1200, 900}, 0, false}}) {
    auto layer = MakeLayer(c.kind, 0, c.b);
    for (int frame = 1; frame <= c.frames; ++frame) layer->Update();
    VostGameSDK4th::GameBase::CSpriteTexture* sprite = nullptr;
    // The kind decides which class the effect has, so each static cast must match the kind given
    // to MakeLayer: kind 0 makes CZangeki1, kind 2 CZangeki3.
    switch (c.kind) {
      case 0: sprite = &static_cast<CZangeki1*>(layer->GetEffect())->m_Sprite[4]; break;
      case 2: sprite = &static_cast<CZangeki3*>(layer->GetEffect())->m_Sprite; break;
      case 3: sprite = &static_cast<CZangeki4*>(layer->GetEffect())->m_Sprite[1]; break;
      default: sprite = &static_cast<CZangeki5*>(layer->GetEffect())->m_Sprite; break;
    }
    EXPECT_EQ(Corners(c.dest), Corners(sprite->m_DestRect)) << "kind " << c.kind;
    EXPECT_EQ(c.alpha, sprite->m_Alpha) << "kind " << c.kind;
  }
}

TEST_F(ZangekiTest, OverlayOfTheFirstSequenceStaysHidden) {
  WriteSolidBmp("zanobj/zan007-000.bmp", 8, 8, 0xFFFFFFFF);
  WriteSolidBmp("zanobj/zan005-002.bmp", 8, 8, 0xFFFFFFFF);
  auto layer = MakeLayer(0, 0, 0);
  auto* effect = static_cast<CZangeki1*>(layer->GetEffect());
  // Without a loaded texture the sprite could not be drawn anyway, and its staying hidden would
  // prove nothing.
  ASSERT_TRUE(effect->m_Sprite[3].m_Texture.IsCreated());
  // Hidden sprites send nothing to the device; the first is shown by step 1.
  EXPECT_TRUE(TexturedQuads(Record([&] { layer->Draw(); })).empty());
  // Runs past the end of the sequence at frame 140, so the alpha is checked there too.
  for (int frame = 1; frame <= 145; ++frame) {
    layer->Update();
    EXPECT_EQ(0, effect->m_Sprite[3].m_Alpha) << frame;
    if (frame == 1) {
      // Exactly one picture: the first sprite is now visible and the overlay adds nothing.
      EXPECT_EQ(1u, TexturedQuads(Record([&] { layer->Draw(); })).size());
    }
  }
}

TEST_F(ZangekiTest, UnknownKindMakesNoEffect) {
  CTalkCgImageZangeki layer(Recorder());
  layer.m_Config = &m_Config;
  EXPECT_FALSE(layer.Create(5, 0, 0));
  EXPECT_EQ(nullptr, layer.GetEffect());
  // With no effect made, Update and Draw must still be callable and draw nothing, and the type
  // stays 12.
  layer.Update();
  EXPECT_TRUE(Record([&] { layer.Draw(); }).empty());
  EXPECT_EQ(12, layer.GetType());
  // A failed create also drops an effect made before.
  EXPECT_TRUE(layer.Create(1, 0, 0));
  EXPECT_FALSE(layer.Create(-1, 0, 0));
  EXPECT_EQ(nullptr, layer.GetEffect());
}

TEST_F(ZangekiTest, CutInDrawsOverBlackAndAgainAfterALostDevice) {
  // Red in the leftmost 32 columns and blue in the rest, so the sampled colours also show where
  // the picture lies horizontally.
  WriteBmp("zan/zan000-000.bmp", 800, 600, [](int x, int) { return x < 32 ? 0xFFFF0000 : 0xFF0000FF; });
  auto layer = MakeLayer(1, 0, 0);
  for (int frame = 1; frame <= 10; ++frame) layer->Update();  // the wipe down has ended
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) LoseAndRestoreDevice();
    Device()->BeginScene();
    // Green is in neither the picture nor the black fill, so a spot left undrawn cannot pass.
    Device()->ClearTarget(0xFF00FF00);
    // Point sampling keeps red and blue from being blended where they meet.
    SetFilter(D3DTEXF_POINT);
    layer->Draw();
    Device()->EndScene();
    const auto pixels = ReadTarget();
    // The shake has moved the picture; away from its edges the slash shows.
    EXPECT_EQ(0xFF0000u, pixels[kClientWidth * 20 + 8] & 0xFFFFFF) << pass;
    // The samples at x = 8 and x = 56 each lie 24 pixels from the colour change at x = 32, which
    // leaves room for the shake.
    EXPECT_EQ(0x0000FFu, pixels[kClientWidth * 20 + 56] & 0xFFFFFF) << pass;
  }
}

// The smallest box around the quads' corners (a picture's tiles), back from the half-pixel shift
// of the draws.
template <class Vertex>
std::array<float, 4> Bounds(const std::vector<std::vector<Vertex>>& quads) {
  // Starts from the first corner, so the list must not be empty; the callers assert that first.
  std::array<float, 4> box{quads[0][0].x, quads[0][0].y, quads[0][0].x, quads[0][0].y};
  for (const std::vector<Vertex>& quad : quads)
    for (const Vertex& v : quad) box = {std::min(box[0], v.x), std::min(box[1], v.y), std::max(box[2], v.x), std::max(box[3], v.y)};
  for (float& edge : box) edge += 0.5f;
  return box;
}

// The 800 x 600 area is scaled to cover the screen at every window size, keeping its shape and
// centred: a 16:9 screen loses equal bands above and below it, a 4:3 one nothing. The fill, the
// revealed slash and its shake all follow.
TEST_F(ZangekiTest, CutInCoversTheScreenAtEveryWindowSize) {
  WriteSolidBmp("zan/zan000-000.bmp", 800, 600, 0xFFFF0000);
  struct Screen {
    int width, height;
    float scale, top;
  };
  // The scale is the larger of width / 800 and height / 600. For 1280 x 720 that is 1.6, the area
  // becomes 960 high, and top is (720 - 960) / 2 = -120.
  const Screen screens[] = {{1280, 720, 1.6f, -120.0f}, {1024, 576, 1.28f, -96.0f}, {800, 450, 1.0f, -75.0f},
                            {1280, 960, 1.6f, 0.0f},    {800, 600, 1.0f, 0.0f}};
  for (const Screen& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    m_Config.m_ScreenWidth = screen.width;
    m_Config.m_ScreenHeight = screen.height;
    auto layer = MakeLayer(1, 0, 0);
    for (int frame = 1; frame <= 8; ++frame) layer->Update();  // the wipe down is under way
    const auto calls = Record([&] { layer->Draw(); });
    const auto fills = FillQuads(calls);
    const auto pictures = TexturedQuads(calls);
    ASSERT_EQ(1u, fills.size());
    ASSERT_FALSE(pictures.empty());
    const auto expectBox = [](std::array<float, 4> expected, std::array<float, 4> drawn) {
      for (size_t edge = 0; edge < 4; ++edge) EXPECT_NEAR(expected[edge], drawn[edge], 0.01f) << "edge " << edge;
    };
    // The fill reaches beyond the screen by the same amount above and below: from -120 to 840 at
    // 1280 x 720.
    expectBox({0.0f, screen.top, float(screen.width), float(screen.height) - screen.top}, Bounds(fills));
    // Eight of the wipe's ten steps: the picture down to row 480 of the area, moved by the shake.
    const float shake = float(static_cast<CZangeki2*>(layer->GetEffect())->m_Sprite.m_OffsetX) * screen.scale;
    // With an offset of 0 the box below could not show whether the shake is scaled along with the
    // area.
    ASSERT_NE(0.0f, shake);
    // The shake moves the picture sideways only. At 1280 x 720 its lower edge is -120 + 480 x 1.6
    // = 648.
    expectBox({shake, screen.top, float(screen.width) + shake, screen.top + 480.0f * screen.scale}, Bounds(pictures));
  }
}

// The first sequence's spark, struck at (200, 150) of the area, lands where the area does on a
// 1280 x 720 screen: scaled by 1.6 and raised by 120.
TEST_F(ZangekiTest, SparksLandWhereTheAreaDoes) {
  WriteSolidBmp("zanobj/zan006-000.bmp", 16, 16, 0xFFFFFFFF);
  WriteSolidBmp("zanobj/zan006-001.bmp", 16, 16, 0xFFFFFFFF);
  m_Config.m_ScreenWidth = 1280;
  m_Config.m_ScreenHeight = 720;
  auto layer = MakeLayer(0, 0, 0);
  for (int frame = 1; frame <= 9; ++frame) layer->Update();  // step 3 strikes the first spark
  // One spark only, because the box below spans all textured quads and a second spark elsewhere
  // would widen it.
  ASSERT_EQ(1u, static_cast<CZangeki1*>(layer->GetEffect())->m_Spark.GetSparks().size());
  const auto sparks = TexturedQuads(Record([&] { layer->Draw(); }));
  ASSERT_FALSE(sparks.empty());
  // The 16 x 16 picture is centred on (200, 150), so it spans 192..208 by 142..158. On the screen
  // that is 307.2..332.8 by 107.2..132.8.
  const std::array<float, 4> box = Bounds(sparks), expected{192 * 1.6f, 142 * 1.6f - 120, 208 * 1.6f, 158 * 1.6f - 120};
  for (size_t edge = 0; edge < 4; ++edge) EXPECT_NEAR(expected[edge], box[edge], 0.01f) << "edge " << edge;
}

}  // namespace
}  // namespace GameBaseTesting
