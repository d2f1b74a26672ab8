// The talk commands that put pictures on the screen and run the transition that reveals them.
#include <algorithm>
#include <string>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/talk/TalkImageCommands.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/graphics2d/surface/BitmapFadeInfo.h"
#include "sdk/graphics3d/transition/Trans3DBitmapFade.h"

namespace VostGameSDK4th::GameLibrary {

namespace {

// Not owned: nothing here deletes it, so whoever registers a provider must keep it alive until it
// is replaced or reset to null.
IBackgroundReplacement* g_BackgroundReplacement = nullptr;

constexpr int kEventLayer = 99, kBgLayer = 100;
constexpr int kPictureLayers[] = {100, 101, 1101, 99, 103, 1003};  // cleared with every background
// This table and the next two are read in parallel by position 0-5. Positions 0 and 5 share offset
// 0 but use different layers (200 and 700), and each companion id is the character's layer plus
// 1001.
constexpr int kCharacterLayer[] = {200, 400, 300, 600, 500, 700};
constexpr int kCharacterCompanion[] = {1201, 1401, 1301, 1601, 1501, 1701};
constexpr int kCharacterOffset[] = {0, -272, 272, -400, 400, 0};
constexpr int kCharacterCount = 6;

// Guards the indexes into the three character tables; positions come straight from the script.
bool IsCharacterPosition(int position) { return position >= 0 && position < kCharacterCount; }

// Where placement modes 1-3 put a layer: the side shift of modes 2 and 3, and what y gives.
enum class Vertical { kTop, kBottom, kCentre };  // y; the image's bottom at y + height; centred + y
struct PlacementRule {
  int sideShift;
  Vertical vertical;
};
constexpr PlacementRule kSpritePlacement{272, Vertical::kTop};           // LoadSprite
constexpr PlacementRule kSpriteBottomPlacement{272, Vertical::kBottom};  // ChangeSpriteInfo, LoadSprite2
constexpr PlacementRule kCentredPlacement{170, Vertical::kTop};          // LoadSpriteAura, LoadSpriteAnime
constexpr PlacementRule kTextPlacement{170, Vertical::kCentre};          // LoadText, on the screen size
constexpr PlacementRule kAnimePlacement{170, Vertical::kBottom};         // LoadAnime2, on the screen size

// Modes 0-3 in a screen of that size; false for other modes (the position stays unset).
bool Place(const PlacementRule& rule, int mode, int x, int y, int w, int h, int screenW, int screenH, POINT& at) {
  // Mode 0 takes x and y as they are; the image and screen sizes play no part.
  if (mode == 0) {
    at = POINT{x, y};
    return true;
  }
  // `at` is left unwritten here, so callers may use it only after a true result.
  if (mode < 1 || mode > 3) return false;
  const int shift = mode == 2 ? -rule.sideShift : mode == 3 ? rule.sideShift : 0;
  // With a screen height of 600, an image height of 400 and y 10, kTop gives 10, kBottom 10 - 400
  // + 600 = 210 and kCentre 100 + 10 = 110.
  const int top = rule.vertical == Vertical::kTop ? y : rule.vertical == Vertical::kBottom ? y - h + screenH : (screenH - h) / 2 + y;
  // x is an offset from the centred position: an image 200 wide on an 800 screen with x 5 stands
  // at 305, or at 135 in mode 2 with a shift of 170.
  at = POINT{(screenW - w) / 2 + x + shift, top};
  return true;
}

unsigned OpaqueColor(int red, int green, int blue) {
  // Each channel keeps only its low 8 bits, so 256 wraps to 0 and -1 to 255; nothing is clamped.
  // Alpha is fixed at 255.
  return 0xFF000000u | (unsigned(red & 0xFF) << 16) | (unsigned(green & 0xFF) << 8) | unsigned(blue & 0xFF);
}

// What the image commands share: the layer manager, the configuration and the common steps.
class CImageTranslator : public CTalkTranslatorBase {
 protected:
  CTalkCgImageManager& Cg() { return Manager().GetCgManager(); }
  CConfigData& Config() { return *Manager().GetConfig(); }
  int ScreenW() { return Config().m_ScreenWidth; }
  int ScreenH() { return Config().m_ScreenHeight; }
  // When this is off, the show, hide and sprite-info animations are still set up, but ended in the
  // same call.
  bool MotionsOn() { return Config().ConfigData[CONFIG_EFFECTS] != 0; }
  void DeleteNext(std::initializer_list<int> ids) {
    for (int id : ids) Cg().DeleteImage(id, false);
  }
  void DeletePictureLayers() {
    for (int id : kPictureLayers) Cg().DeleteImage(id, false);
  }
  // The picture, else the last picture name; the name becomes the last picture name first.
  bool LoadWithRetry(int id, bool immediate, const std::string& file, bool traced = false) {
    // A reference into the configuration, so the assignment below stores the name even when both
    // load attempts fail.
    std::string& last = Config().GlobalString[GLOBAL_STRING_LAST_PICTURE];
    last = file;
    if (Cg().LoadImage(id, immediate, file)) return true;
    // Only the second attempt's result goes to _Told; a first failure that the retry makes good is
    // not passed on.
    const bool loaded = _Told(Cg().LoadImage(id, immediate, last), file);
    if (traced) DebugTrace(loaded ? "画像ロードに成功" : "画像ロードに完全に失敗");
    return loaded;
  }
  void ShowAt(int id, int x, int y) {
    Cg().SetPosition(id, x, y);
    Cg().SetBright(id, 256);
    Cg().EndInMotion(id);
  }
  // Show mode 0 joins the next picture shown at once; 1 the current one with its in-motion.
  static bool Loads(int showMode) { return showMode == 0 || showMode == 1; }
  // Reads the sprite commands' shared argument layout: int[4] the show mode, int[5] the motion,
  // int[6] its length in milliseconds. A command that uses these slots otherwise, such as
  // LoadSprite2, must not call it.
  void ApplyShowMode(int id, const ScriptCommand& c) {
    const int mode = c.intArgs[4];
    if (mode == 0) Cg().EndInMotion(id);
    if (mode != 1) return;
    // The motion is set before it is begun or ended. With motions off, or while skipping, it is
    // ended at once, so no picture is left part-way in.
    Cg().SetInMotion(id, c.intArgs[5], Manager().FramesFromMs(c.intArgs[6]));
    if (MotionsOn()) Cg().BeginInMotion(id);
    else Cg().EndInMotion(id);
    if (Manager().IsSkip()) Cg().EndInMotion(id);
  }
  // Placed in the design space, or on the screen size for the rules that say so.
  void PlaceLayer(int id, const PlacementRule& rule, const ScriptCommand& c, int w, int h, bool onScreen = false) {
    // Uninitialised until Place succeeds; for an unknown mode the layer keeps its present
    // position.
    POINT at;
    if (Place(rule, c.intArgs[0], c.intArgs[1], c.intArgs[2], w, h, onScreen ? ScreenW() : kDesignWidth,
              onScreen ? ScreenH() : kDesignHeight, at))
      Cg().SetPosition(id, at.x, at.y);
  }
  // Placed by its own image size at brightness 256.
  void PlaceShown(int id, const PlacementRule& rule, const ScriptCommand& c, bool onScreen = false) {
    // Modes 1-3 depend on the image size, so the layer must be loaded before this is called.
    const POINT size = Size(id);
    PlaceLayer(id, rule, c, size.x, size.y, onScreen);
    Cg().SetBright(id, 256);
  }
  POINT Size(int id) {
    // Starts at zero so that the size is defined even if the call below writes nothing. The casts
    // rely on LONG and int both being 32 bits on Windows.
    POINT size{0, 0};
    Cg().GetImageSize(id, reinterpret_cast<int*>(&size.x), reinterpret_cast<int*>(&size.y));
    return size;
  }
  // Hide mode 0 drops the layer from the next picture; 1 runs its out-motion.
  void ApplyHideMode(int id, const ScriptCommand& c) {
    // Reads int[1] as the hide mode, int[2] as the motion and int[3] as its length in
    // milliseconds; modes other than 0 and 1 leave the layer alone.
    if (c.intArgs[1] == 0) Cg().DeleteImage(id, false);
    if (c.intArgs[1] != 1) return;
    Cg().SetOutMotion(id, c.intArgs[2], Manager().FramesFromMs(c.intArgs[3]));
    if (MotionsOn()) Cg().BeginOutMotion(id);
    else Cg().EndOutMotion(id);
    if (Manager().IsSkip()) Cg().EndOutMotion(id);
  }
};

// --- transition ---

class CTransUpdateCg final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    namespace G2D = Base::Graphics::Graphics2D;
    namespace G3D = Base::Graphics::Graphics3D;
    // While skipping, any rule image is dropped and an empty transition of 0 frames is started,
    // and the script goes on without yielding.
    if (Manager().IsSkip()) {
      G2D::CBitmapFadeInfo* fade = G2D::CBitmapFadeInfo::GetInstance();
      fade->Release();
      fade->m_VagueValue = 0;
      Manager().StartTrans(G3D::Trans_None, 0);
      return kScriptContinue;
    }
    // The rule image's switch lies past the record's 32 integers: a rule fade uses the image its
    // string names. Without it the transition fades plainly.
    if (!c.strArgs[0].empty() && c.intArgs[0] == G3D::Trans_BitmapFade) {
      const std::string rule = RuleImageName(c.strArgs[0], ScreenW());
      _Told(G3D::LoadBitmapFade(rule.c_str(), ScreenW(), ScreenH()), rule);
      // Clamped before the narrowing cast: 300 becomes 255, where a bare cast to BYTE would give
      // 44.
      G2D::CBitmapFadeInfo::GetInstance()->m_VagueValue = BYTE(std::clamp(c.intArgs[2], 0, 255));
    } else {
      // Drops the rule image of an earlier fade so that it can't carry over into this transition.
      G3D::ReleaseBitmapFade();
    }
    Manager().StartTrans(c.intArgs[0], Manager().FramesFromMs(c.intArgs[1]));
    // Yielding hands control back once the transition has been started; while skipping there is
    // nothing to wait for.
    return Manager().IsSkip() ? kScriptContinue : kScriptYield;
  }
};

// --- backgrounds and event pictures ---

bool ContainsAny(const std::string& text, std::initializer_list<const char*> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return text.find(part) != std::string::npos; });
}

// Shows a background on layer 100 with its companion on 1101. Clearing the old layers is kept
// apart from _Run, so it doesn't depend on whether the new picture loads.
class CTransLoadBg final : public CImageTranslator {
  void _BeforePrologue(ScriptCommand&) override { DeletePictureLayers(); }
  int _Run(ScriptCommand& c) override {
    // A reference into the command: a replaced name is written back and then serves the load, the
    // companion and the viewed mark alike.
    std::string& file = c.strArgs[0];
    ReplaceBackground(ToLowerPath(Manager().GetScriptFileName()), file);
    // A failed load yields before the companion is touched or the picture is marked as viewed.
    if (!LoadWithRetry(kBgLayer, false, file)) return kScriptYield;
    ShowAt(kBgLayer, 0, 0);
    Cg().LoadImageGlasses2(1101, false, file);
    ShowAt(1101, 0, 0);
    Config().SetCgViewed(file);
    return kScriptContinue;
  }
  static void ReplaceBackground(const std::string& script, std::string& file) {
    // Backgrounds are left as named in these three scripts. The search is case-sensitive, so the
    // caller passes the script path already lowered.
    if (ContainsAny(script, {"pp_01_00.txt", "pp_02_00.txt", "pp_03_00.txt"})) return;
    static const char* const kReplaced[] = {"bg_000_000.bmp", "bg_000_001.bmp", "bg_000_002.bmp", "bg_000_003.bmp"};
    // The number in the name picks the replacement: a path containing "BG_000_002.BMP" in either
    // case asks for index 2. The whole path is exchanged, folder included, not just the matching
    // part.
    for (int i = 0; i < 4; ++i)
      if (ToLowerPath(file).find(kReplaced[i]) != std::string::npos) file = BackgroundReplacement(i);
  }
};

class CTransLoadCg final : public CImageTranslator {
  void _BeforePrologue(ScriptCommand&) override { DeleteNext({99, 103, 1003, 100, 101, 1101}); }
  int _Run(ScriptCommand& c) override {
    // The variant is settled first, so that the event picture, its viewed mark and its companion
    // on 1003 all use the same name.
    const std::string name = EventPictureVariant(c.strArgs[0], Config().ConfigData[CONFIG_CG_VARIANT]);
    if (!LoadWithRetry(kEventLayer, false, name)) return kScriptYield;
    Cg().SetPosition(kEventLayer, 0, 0);
    Cg().SetBright(kEventLayer, 256);
    Config().SetCgViewed(name);
    Cg().EndInMotion(kEventLayer);
    Cg().LoadImageGlasses2(1003, false, name);
    ShowAt(1003, 0, 0);
    return kScriptContinue;
  }
};

// Replaces the background with a plain colour the size of the screen, int[0] to int[2] being red,
// green and blue, and drops the other picture layers from the next picture.
class CTransDeleteBg final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    Cg().DeleteImage(kBgLayer, false);
    Cg().LoadImageColor(kBgLayer, false, OpaqueColor(c.intArgs[0], c.intArgs[1], c.intArgs[2]), ScreenW(), ScreenH());
    Cg().EndInMotion(kBgLayer);
    DeleteNext({101, 1101, 99, 103, 1003});
    return kScriptContinue;
  }
};

class CTransDeleteCgAll final : public CImageTranslator {
  int _Run(ScriptCommand&) override {
    Manager().DeleteCgAll();
    DeletePictureLayers();
    Cg().EndInMotion(kBgLayer);
    return kScriptContinue;
  }
};

// --- standing characters ---

class CTransLoadSc final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    const int position = c.intArgs[0];
    // An unknown position is skipped without stopping the script.
    if (!IsCharacterPosition(position)) return kScriptContinue;
    const int id = kCharacterLayer[position], companion = kCharacterCompanion[position];
    const std::string& file = c.strArgs[0];
    // Unlike a background, a character that fails to load doesn't yield: the remaining steps run
    // and the script continues.
    _Told(Cg().LoadImage(id, false, file), file);
    const POINT size = Size(id);
    // int[2] and int[3] are offsets from the position's own place. An image as wide as the design
    // space, at position 2 with int[2] 10 and int[3] 0, gets x = 272 + 0 + 10 = 282 and y = -30.
    const int x = kCharacterOffset[position] + (kDesignWidth - size.x) / 2 + c.intArgs[2], y = c.intArgs[3] - 30;
    ShowAt(id, x, y);
    Cg().LoadImageGlasses2(companion, false, CharacterCompanionName(file));
    // Uses the character's coordinates, not the companion's own size, so the two layers share one
    // top left corner.
    ShowAt(companion, x, y);
    Config().SetCgViewed(file);
    return kScriptContinue;
  }
};

class CTransDeleteSc final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    const int position = c.intArgs[0];
    // Layer + 1 is dropped along with the character and its companion, just as DeleteScAll does
    // for every position.
    if (IsCharacterPosition(position))
      DeleteNext({kCharacterLayer[position], kCharacterLayer[position] + 1, kCharacterCompanion[position]});
    return kScriptContinue;
  }
};

class CTransDeleteScAll final : public CImageTranslator {
  int _Run(ScriptCommand&) override {
    for (int id : kCharacterLayer) Cg().DeleteImage(id, false);
    for (int id : kCharacterLayer) Cg().DeleteImage(id + 1, false);
    for (int id : kCharacterCompanion) Cg().DeleteImage(id, false);
    return kScriptContinue;
  }
};

// --- sprites ---

class CTransLoadSprite final : public CImageTranslator {
  // Show modes 0 and 1 load the picture; any other mode only places and brightens the layers that
  // are already there. The companion layer then goes through the same steps as the main one.
  int _Run(ScriptCommand& c) override {
    const int id = c.intArgs[3], mode = c.intArgs[4];
    const std::string& file = c.strArgs[0];
    Config().SetCgViewed(file);
    if (Loads(mode)) {
      // Mode 1 loads into the current picture, mode 0 into the next. A failure yields before the
      // companion is loaded.
      if (!LoadWithRetry(id, mode == 1, file, true)) return kScriptYield;
      ApplyShowMode(id, c);
    }
    PlaceShown(id, kSpritePlacement, c);
    if (Loads(mode)) {
      Cg().LoadImageGlasses2(id + kCompanionLayerOffset, mode == 1, file);
      ApplyShowMode(id + kCompanionLayerOffset, c);
    }
    // Placed by the companion's own image size, so the two line up only when both images have the
    // same size or mode 0 is used.
    PlaceShown(id + kCompanionLayerOffset, kSpritePlacement, c);
    return kScriptContinue;
  }
};

// A centred sprite of its own kind, without a companion: the load is the kind's.
class CCentredSpriteTranslator : public CImageTranslator {
  // Runs the steps common to the centred kinds; _Load supplies the one that differs. Loading comes
  // before placing because the placement reads the image's size.
  int _Run(ScriptCommand& c) override {
    const int id = c.intArgs[3], mode = c.intArgs[4];
    Config().SetCgViewed(c.strArgs[0]);
    if (Loads(mode)) {
      _Load(id, mode == 1, c);
      ApplyShowMode(id, c);
    }
    PlaceShown(id, kCentredPlacement, c);
    return kScriptContinue;
  }

 protected:
  // Called for show modes 0 and 1 only; `immediate` is true for mode 1.
  virtual void _Load(int id, bool immediate, const ScriptCommand& c) = 0;
};

class CTransLoadSpriteAnime final : public CCentredSpriteTranslator {
  void _Load(int id, bool immediate, const ScriptCommand& c) override {
    // Slots 0-6 keep the shared sprite layout, so this kind's own settings start at int[7].
    _Told(Cg().LoadImageAnime(id, immediate, c.strArgs[0], c.intArgs[7], c.intArgs[8], c.intArgs[9] != 0), c.strArgs[0]);
  }
};

class CTransLoadSpriteAura final : public CCentredSpriteTranslator {
  void _Load(int id, bool immediate, const ScriptCommand& c) override {
    _Told(Cg().LoadImageAura(id, immediate, c.strArgs[0], c.intArgs[7]), c.strArgs[0]);
  }
};

class CTransLoadSprite2 final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    const int id = c.intArgs[3];
    const std::string& file = c.strArgs[0];
    Config().SetCgViewed(file);
    _Told(Cg().LoadImage(id, false, file), file);
    // The main picture's size places both layers, which keeps the companion on top of it even if
    // its own size differs.
    const POINT size = Size(id);
    for (int layer : {id, id + kCompanionLayerOffset}) {
      if (layer != id) Cg().LoadImageGlasses2(layer, false, file);
      // int[4] is the draw mode here, not the show mode; this command always loads into the next
      // picture.
      Cg().SetDrawMode(layer, c.intArgs[4]);
      Cg().EndInMotion(layer);
      PlaceLayer(layer, kSpriteBottomPlacement, c, size.x, size.y);
      Cg().SetBright(layer, 256);
    }
    return kScriptContinue;
  }
};

class CTransDeleteSprite final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    // int[0] names the layer, and the companion gets the same hide mode, motion and length so that
    // both leave together.
    ApplyHideMode(c.intArgs[0], c);
    ApplyHideMode(c.intArgs[0] + kCompanionLayerOffset, c);
    return kScriptContinue;
  }
};

// Changes chosen properties of a sprite already shown, and of its companion. int[16] to int[19]
// and int[21] are switches, and a property whose switch is 0 keeps its value, so a script can
// change one without restating the others.
class CTransChangeSpriteInfo final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    const int* a = c.intArgs;
    const int id = a[3];
    // Measured once on the main layer; the companion uses the same size for its placement and
    // pivots.
    const POINT size = Size(id);
    float matrix[16];
    SpriteTiltMatrix(a[22], a[23], matrix);
    for (int layer : {id, id + kCompanionLayerOffset}) {
      POINT at;
      if (a[16] != 0 && Place(kSpriteBottomPlacement, a[0], a[1], a[2], size.x, size.y, kDesignWidth, kDesignHeight, at))
        Manager().SetCgPosition(layer, at.x, at.y);
      // Scales are in thousandths: 1500 gives 1.5. A nonzero int[8] or int[9] puts that pivot
      // coordinate at the image's middle, 150 for a width of 300, instead of the value from the
      // script.
      if (a[17] != 0)
        Cg().SetScale(layer, float(a[4]) / 1000.0f, float(a[5]) / 1000.0f, a[8] ? size.x / 2 : a[6],
                      a[9] ? size.y / 2 : a[7]);
      // One switch governs both the flat rotation and the tilt matrix, so a script that sets
      // either must give the values of both.
      if (a[18] != 0) {
        Cg().SetRotate(layer, a[10], a[13] ? size.x / 2 : a[11], a[14] ? size.y / 2 : a[12]);
        Cg().SetMatrix(layer, matrix);
      }
      if (a[19] != 0) Cg().SetBright(layer, a[15]);
      // The order is reversed here: int[21] is the switch and int[20] the blur value.
      if (a[21] != 0) Cg().SetBlur(layer, a[20]);
    }
    return kScriptContinue;
  }
};

class CTransBeginChangeSpriteInfoAnime final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    for (int layer : {c.intArgs[0], c.intArgs[0] + kCompanionLayerOffset}) {
      Cg().SetSpriteInfoAnime3DText(layer, c.strArgs[0]);
      Cg().StartSpriteInfoAnime(layer, c.intArgs[1] != 0);
      // With motions off the animation is started and ended in the same step, so it never plays
      // over time.
      if (!MotionsOn()) Cg().EndSpriteInfoAnime(layer);
    }
    return kScriptContinue;
  }
};

class CTransEndChangeSpriteInfoAnime final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    Cg().EndSpriteInfoAnime(c.intArgs[0]);
    Cg().EndSpriteInfoAnime(c.intArgs[0] + kCompanionLayerOffset);
    return kScriptContinue;
  }
};

// --- scrolling pictures, text and animations ---

class CTransLoadScrollX final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    const int* a = c.intArgs;
    for (int layer : {a[0], a[0] + kCompanionLayerOffset}) {
      // int[3] is in thousandths: 2500 passes 2.5.
      const bool loaded = Cg().LoadImageScrollX(layer, false, c.strArgs[0], float(a[3]) / 1000.0f);
      // Both layers load the same file, so only the main layer's result is passed to _Told;
      // otherwise one missing file would count twice.
      if (layer == a[0]) _Told(loaded, c.strArgs[0]);
      Cg().SetPosition(layer, 0, a[2]);
      Cg().SetBright(layer, 255);
      Cg().EndInMotion(layer);
      Cg().SetRotate(layer, a[10], a[11], a[12]);
      Cg().SetDrawMode(layer, a[4]);
    }
    Config().SetCgViewed(c.strArgs[0]);
    return kScriptContinue;
  }
};

// The vertical counterpart of LoadScrollX: int[1] gives x and y is fixed at 0. It fills a single
// layer, without a companion.
class CTransLoadScrollY final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    const int* a = c.intArgs;
    _Told(Cg().LoadImageScrollY(a[0], false, c.strArgs[0], float(a[3]) / 1000.0f), c.strArgs[0]);
    Cg().SetPosition(a[0], a[1], 0);
    Cg().SetBright(a[0], 255);
    Cg().EndInMotion(a[0]);
    Cg().SetRotate(a[0], a[10], a[11], a[12]);
    Cg().SetDrawMode(a[0], a[4]);
    Config().SetCgViewed(c.strArgs[0]);
    return kScriptContinue;
  }
};

class CTransLoadText final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    const int* a = c.intArgs;
    const int id = a[3], mode = a[4];
    // Maps the script's alignment to the value LoadImageText takes: 0 becomes 3, 1 stays 1 and
    // anything else becomes 0.
    const int alignment = a[13] == 0 ? 3 : a[13] == 1 ? 1 : 0;
    if (Loads(mode)) {
      Cg().LoadImageText(id, mode == 1, c.strArgs[0], OpaqueColor(a[7], a[8], a[9]), OpaqueColor(a[10], a[11], a[12]),
                         a[14], alignment, 0, a[15]);
      ApplyShowMode(id, c);
    }
    // Outside the loading branch, so other show modes still move an existing text. The position is
    // worked out on the real screen size, not the design space.
    PlaceShown(id, kTextPlacement, c, true);
    return kScriptContinue;
  }
};

class CTransLoadAnime2 final : public CImageTranslator {
  int _Run(ScriptCommand& c) override {
    const int* a = c.intArgs;
    const int id = a[3];
    // While skipping, the animation isn't loaded or marked as viewed; whatever the layer holds is
    // deleted at once.
    if (Manager().IsSkip()) {
      Cg().DeleteImage(id, true);
      return kScriptContinue;
    }
    Config().SetCgViewed(c.strArgs[0]);
    _Told(Cg().LoadImageAnime2(id, c.strArgs[0], a[8], a[11] != 0), c.strArgs[0]);
    Cg().SetDrawMode(id, a[10]);
    Cg().EndInMotion(id);
    PlaceShown(id, kAnimePlacement, c, true);
    return kScriptContinue;
  }
};

// Pairs each command name with the function that makes its translator. The names must match
// kTalkCommandCodes letter for letter, as that table's name lookup is exact.
constexpr TalkTranslatorMaker kImageMakers[] = {
    {"UpdateCg", MakeTranslator<CTransUpdateCg>},
    {"LoadBg", MakeTranslator<CTransLoadBg>},
    {"LoadCg", MakeTranslator<CTransLoadCg>},
    {"DeleteBg", MakeTranslator<CTransDeleteBg>},
    {"LoadSc", MakeTranslator<CTransLoadSc>},
    {"DeleteSc", MakeTranslator<CTransDeleteSc>},
    {"LoadSprite", MakeTranslator<CTransLoadSprite>},
    {"LoadSpriteAnime", MakeTranslator<CTransLoadSpriteAnime>},
    {"DeleteSprite", MakeTranslator<CTransDeleteSprite>},
    {"ChangeSpriteInfo", MakeTranslator<CTransChangeSpriteInfo>},
    {"BeginChangeSpriteInfoAnime", MakeTranslator<CTransBeginChangeSpriteInfoAnime>},
    {"EndChangeSpriteInfoAnime", MakeTranslator<CTransEndChangeSpriteInfoAnime>},
    {"DeleteScAll", MakeTranslator<CTransDeleteScAll>},
    {"DeleteCgAll", MakeTranslator<CTransDeleteCgAll>},
    {"LoadSpriteAura", MakeTranslator<CTransLoadSpriteAura>},
    {"LoadScrollX", MakeTranslator<CTransLoadScrollX>},
    {"LoadScrollY", MakeTranslator<CTransLoadScrollY>},
    {"LoadSprite2", MakeTranslator<CTransLoadSprite2>},
    {"LoadText", MakeTranslator<CTransLoadText>},
    {"LoadAnime2", MakeTranslator<CTransLoadAnime2>},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const TalkTranslatorMaker> ImageCommandMakers() { return kImageMakers; }

// Replaces any earlier provider; null goes back to having none.
void SetBackgroundReplacement(IBackgroundReplacement* provider) { g_BackgroundReplacement = provider; }

// Without a provider the result is an empty string, which callers receive as the file name.
std::string BackgroundReplacement(int index) {
  std::string file;
  if (g_BackgroundReplacement) g_BackgroundReplacement->GetReplacement(index, file);
  return file;
}

std::string RuleImageName(const std::string& file, int screenWidth) {
  constexpr size_t kInsertAt = 15;
  const char* insert = screenWidth == 1024 ? "_b" : screenWidth == 800 ? "_c" : nullptr;
  // Other widths and names under 15 characters come back unchanged; the length test also keeps
  // substr from throwing. At width 1024 "abcdefghijklmno.bmp" becomes "abcdefghijklmno_b.bmp".
  if (!insert || file.size() < kInsertAt) return file;
  return file.substr(0, kInsertAt) + insert + file.substr(kInsertAt);
}

std::string EventPictureVariant(std::string name, int variant) {
  // The picture number occupies characters 10-16, so a shorter name can't hold one.
  if (name.size() < 17) return name;
  const std::string part = name.substr(10, 7);
  // Character 14 is the first digit after the underscore: variant 0 turns "019_004" into
  // "019_104", and variant 1 below turns it back. Other pictures keep their names.
  if (variant == 0 && (part == "019_004" || part == "037_008")) name[14] = '1';
  if (variant == 1 && (part == "019_104" || part == "037_108")) name[14] = '0';
  return name;
}

// Derives the companion's name from a character's: a path in "sys_1" moves to "sys_3", and a bare
// name gains that folder. In both cases one digit becomes 1.
std::string CharacterCompanionName(const std::string& file) {
  if (file.compare(0, 5, "sys_1") == 0) {
    // Character 14 is overwritten below, so the name must reach that far. "sys_1\abcdefgh0.bmp"
    // becomes "sys_3\abcdefgh1.bmp".
    if (file.size() < 15) return file;
    std::string name = "sys_3" + file.substr(5);
    name[14] = '1';
    return name;
  }
  // The length test comes first because compare throws when its start lies past the end of the
  // string.
  if (file.size() >= 9 && (file.compare(6, 3, "000") == 0 || file.compare(6, 3, "001") == 0)) {
    std::string name = "sys_3\\" + file;
    // The added folder is 6 characters long, so index 12 is the old index 6: "ab_cd_001.bmp"
    // becomes "sys_3\ab_cd_101.bmp".
    name[12] = '1';
    return name;
  }
  // Any other name is its own companion, so both layers load the same picture.
  return file;
}

void SpriteTiltMatrix(int angleX, int angleY, float out[16]) {
  using Base::Math::GetSinTable16;
  // The cosine is the sine read a quarter turn further on, so 128 units are 90 degrees and a full
  // turn is 512.
  const float sx = GetSinTable16(angleX), cx = GetSinTable16(angleX + 128);
  const float sy = GetSinTable16(angleY), cy = GetSinTable16(angleY + 128);
  // Rx(a) x Ry(b), row vectors.
  const float rx[16] = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
  const float ry[16] = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) {
      // Row-major product: with row vectors the tilt about x acts first, then the one about y. All
      // 16 elements are written, so `out` needs no initial values.
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += rx[r * 4 + k] * ry[k * 4 + col];
      out[r * 4 + col] = sum;
    }
}

}  // namespace VostGameSDK4th::GameLibrary
