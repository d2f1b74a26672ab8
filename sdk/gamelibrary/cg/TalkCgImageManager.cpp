/*
 * Keeps the picture layers on screen as tasks of a task control and, beside them, a list of save
 * records from which the same picture can be rebuilt. Loads fill a GraphicsData and pass through
 * _Load, which takes or builds a layer, hands it to the control and replaces the record for that
 * id; later setters pass through _Apply, which changes layer and record under one lock. Removing a
 * layer moves its task from the even id 2N to the odd id 2N + 1, out of reach of lookups by layer
 * id. SetSaveData resets everything, then reloads and replays each valid record.
 */
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/cg/TalkCgImageCreators.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"

#include <algorithm>
#include <climits>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;
using Base::Thread::CCriticalLock;
using GraphicsData = TalkCgImageManagerData::GraphicsData;
using Layer = ITalkCgImageTaskBase;

namespace {

// Already doubled, so the movie queries can ask the task control directly without going through
// GetImage and its lock.
constexpr int kMovieTaskId = 2 * CTalkCgImageManager::kMovieLayerId;

// Layer id N lives under task id 2N; any id maps, wrapping rather than overflowing.
int32_t TaskId(int id) { return int32_t(uint32_t(id) * 2u); }
// Odd ids belong to layers that were removed: layer 5 is task 10 while in use and task 11
// afterwards. Negative ids work too, since an even negative number also leaves remainder 0.
bool IsLayerTask(int32_t taskId) { return taskId % 2 == 0; }

// Counters of the shakes that never wrap stop growing where nothing changes any more.
int Saturated(int count, int step) { return count > INT_MAX - step ? INT_MAX : count + step; }

// Fields not given here keep their GraphicsData defaults. Each load adds its own parameters, and
// _Load later stores a copy of the same object as the save record.
GraphicsData RequestData(int type, const std::string& file = std::string()) {
  GraphicsData params;
  params.m_Type = type;
  params.m_FileName = file;
  return params;
}

// The values a sprite-info animation ends on: each record field, its animation end, and the end
// value the layer reports for it. An animation's end is recorded from the layer, and copied into
// the current fields when a one-shot animation ends.
template <class T>
struct AnimatedField {
  // Pointers to members let one table row serve every record: r.*field.end is the end value of
  // record r, and r.*field.current is the value in force.
  T GraphicsData::*current;
  T GraphicsData::*end;
  T (*reported)(const SPRITE_INFO_VALUES&);
};
using GD = GraphicsData;
using Values = SPRITE_INFO_VALUES;
// An animated value without a row here would be neither recorded when an animation is set nor
// carried over when it ends. Depth has no row; _RecordAnime writes its end value separately.
constexpr AnimatedField<int32_t> kAnimatedInts[] = {
    {&GD::m_PosX, &GD::m_AnimeEndPosX, [](const Values& v) { return v.pos[0]; }},
    {&GD::m_PosY, &GD::m_AnimeEndPosY, [](const Values& v) { return v.pos[1]; }},
    {&GD::m_Bright, &GD::m_AnimeEndBright, [](const Values& v) { return v.bright; }},
    {&GD::m_Blur, &GD::m_AnimeEndBlur, [](const Values& v) { return v.blur; }},
    {&GD::m_ScaleCenterX, &GD::m_AnimeEndScaleCenterX, [](const Values& v) { return v.scaleCenter[0]; }},
    {&GD::m_ScaleCenterY, &GD::m_AnimeEndScaleCenterY, [](const Values& v) { return v.scaleCenter[1]; }},
    {&GD::m_Rotate, &GD::m_AnimeEndRotate, [](const Values& v) { return v.angle; }},
    {&GD::m_RotateCenterX, &GD::m_AnimeEndRotateCenterX, [](const Values& v) { return v.rotateCenter[0]; }},
    {&GD::m_RotateCenterY, &GD::m_AnimeEndRotateCenterY, [](const Values& v) { return v.rotateCenter[1]; }},
};
constexpr AnimatedField<float> kAnimatedFloats[] = {
    {&GD::m_ScaleX, &GD::m_AnimeEndScaleX, [](const Values& v) { return v.scaleX; }},
    {&GD::m_ScaleY, &GD::m_AnimeEndScaleY, [](const Values& v) { return v.scaleY; }},
};

// Calls act(field) for every animated field.
template <class Act>
void ForEachAnimated(Act act) {
  // The two tables have different element types, so act must accept both, which is why callers
  // pass lambdas with an auto parameter.
  for (const auto& field : kAnimatedInts) act(field);
  for (const auto& field : kAnimatedFloats) act(field);
}

// Cuts the first ".wmv" wherever it stands: "op.wmv" gives "op", "a.wmv.wmv" gives "a.wmv", and a
// name without it comes back unchanged. The search is case-sensitive.
std::string WithoutFirstWmv(std::string file) {
  const size_t at = file.find(".wmv");
  if (at != std::string::npos) file.erase(at, 4);
  return file;
}

}  // namespace

CTalkCgImageManager::CTalkCgImageManager(CConfigData* config, GameBase::CTexturePool* texturePool)
    : m_Config(config), m_TexturePool(texturePool) {
  // Seeding from the clock makes the random shakes (kinds 6, 7 and 8) differ from run to run.
  m_Random.Seed(timeGetTime());
  m_TaskControl.SetTransFactory(&m_TransFactory);
  const G3D::CD3DDeviceCaps* caps = G3D::CD3DDeviceReference::GetDeviceCaps();
  // Without device caps, or with too little texture memory, the preloader is not started. Loads
  // still work, because _Load builds a layer itself whenever the preloader hands it none.
  if (caps && caps->m_TextureVideoMemory > kPreloadTextureMemory) m_Preloader.Start();
  if (m_Config) m_Config->AddNotifyUpdateConfig(this);
}

CTalkCgImageManager::~CTalkCgImageManager() {
  // Unregistering comes first so that no configuration update reaches this object while it is
  // being taken apart. Reset still calls into the preloader through ClearRequest, so the final
  // Stop has to come after it.
  if (m_Config) m_Config->RemoveNotifyUpdateConfig(this);
  m_Preloader.RequestStop();
  Reset();
  m_Preloader.Stop();
}

void CTalkCgImageManager::Reset() {
  // The calls below take the same lock again, as many methods here do, so the lock has to be one
  // its owner can re-enter. They are the public versions, which clear the shake and blur entries
  // of the save data along with the running effects.
  CCriticalLock lock(&GetLock());
  EndTrans();
  FadeMotionBlur(0);
  EndShake(false);
  DeleteImageAll(true);
  ClearRequest();
}

// Without a configuration the effects count as off.
bool CTalkCgImageManager::_IsScreenEffect() const { return m_Config && m_Config->ConfigData[CONFIG_EFFECTS] != 0; }

int CTalkCgImageManager::_ScreenSizeIndex() const { return m_Config ? m_Config->ConfigData[CONFIG_SIZE_CLASS] : 0; }

// --- tasks -------------------------------------------------------------------------------

void CTalkCgImageManager::Update() {
  // The shake goes first, so the layers already have this step's offset when they are updated.
  _UpdateShake();
  m_TaskControl.Update();
}

void CTalkCgImageManager::Draw() { m_TaskControl.Draw(); }

void CTalkCgImageManager::Restore() {
  CCriticalLock lock(&GetLock());
  m_TaskControl.Restore();
  m_Preloader.Restore();
}

void CTalkCgImageManager::Suspend() {
  CCriticalLock lock(&GetLock());
  m_TaskControl.Suspend();
}

void CTalkCgImageManager::Resume() {
  CCriticalLock lock(&GetLock());
  m_TaskControl.Resume();
}

void CTalkCgImageManager::OnUpdateConfig(CConfigData*) {
  CCriticalLock lock(&GetLock());
  // The save data remembers the wanted blur even while effects are off, so switching them on can
  // start it at the stored level. Switching them off stops the blur in the task control only; this
  // class's StopMotionBlur would also clear m_MotionBlurOn, and the blur could not come back.
  if (m_SaveData.m_MotionBlurOn && _IsScreenEffect() && !m_TaskControl.IsMotionBlur())
    m_TaskControl.SetMotionBlur(m_SaveData.m_MotionBlurLevel);
  if (m_TaskControl.IsMotionBlur() && !_IsScreenEffect()) m_TaskControl.StopMotionBlur();
}

std::vector<int> CTalkCgImageManager::_TaskIds() {
  // A copy of the ids rather than a live walk, because callers kill and renumber tasks while they
  // go through the list.
  std::vector<int> ids;
  const int32_t count = m_TaskControl.GetTaskCount();
  for (int32_t i = 0; i < count; ++i) ids.push_back(m_TaskControl.GetTaskIdByIndex(i));
  return ids;
}

// --- loads -------------------------------------------------------------------------------

std::unique_ptr<ITalkCgImageTaskBase> CTalkCgImageManager::_CreateLayer(int recordType, const GraphicsData& params) {
  CCriticalLock lock(&GetLock());
  return CreateTalkCgLayer(this, recordType, params);
}

// Under kReplaceOld the old layer and its record go before the new layer is built, so a failed
// load leaves the id empty; under kKeepOld they stay until the control has accepted the new one.
// requestType is what the preloader is asked for and can differ from params.m_Type: a glasses
// layer asks for a plain image.
bool CTalkCgImageManager::_Load(int id, bool immediate, LoadRule rule, const GraphicsData& params, int requestType) {
  CCriticalLock lock(&GetLock());
  if (rule == LoadRule::kReplaceOld) {
    if (!immediate && IsTrans()) EndTrans();
    DeleteImage(id, immediate);
  }
  std::unique_ptr<ITalkCgImageTaskBase> layer = m_Preloader.Take(requestType, params);
  // A glasses companion takes the still image built ahead for its file, but is a layer of its
  // own kind: the image goes and the companion is built.
  if (layer && params.m_Type == TalkCgRequestType_Glasses2 && layer->GetType() != TalkCgImageType_Glasses2)
    layer.reset();
  if (!layer) layer = _CreateLayer(params.m_Type, params);
  if (!layer) return false;
  // The control gets the bare pointer while the unique_ptr still owns the layer, so a refused
  // layer is freed on return. Ownership is released only once the layer has been added. An
  // immediate load adds to the current tasks, the other kind to those of the next transition.
  const bool added = immediate ? m_TaskControl.AddTask(layer.get(), TaskId(id), true)
                               : m_TaskControl.AddNextTask(layer.get(), TaskId(id), true);
  // A layer the control refuses (an older one keeps the id) goes, and so does not replace the
  // record of the picture still shown.
  if (!added) return false;
  ITalkCgImageTaskBase* shown = layer.release();  // the control owns it now
  PlaceTalkCgLayer(shown, params);
  // The new record starts from the load parameters alone, so positions, waves or animations set on
  // an earlier layer of this id do not carry over. A reloaded id also moves to the end of the
  // list, and SetSaveData reloads in list order.
  GraphicsData record = params;
  record.m_Valid = true;
  record.m_Id = id;
  m_SaveData.Remove(id);
  m_SaveData.m_GraphicsList.push_back(std::move(record));
  return true;
}

bool CTalkCgImageManager::LoadImage(int id, bool immediate, const std::string& file) {
  return _Load(id, immediate, LoadRule::kReplaceOld, RequestData(TalkCgRequestType_Image, file),
               TalkCgRequestType_Image);
}

bool CTalkCgImageManager::LoadImageAnime(int id, bool immediate, const std::string& file, int frameCount, int speed,
                                         bool crossFade) {
  GraphicsData params = RequestData(TalkCgRequestType_Anime, file);
  params.m_AnimeParam1 = frameCount;
  params.m_AnimeParam2 = speed;
  params.m_AnimeFlag = crossFade;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_Anime);
}

bool CTalkCgImageManager::LoadImageAnime2(int id, const std::string& file, int speed, bool loop) {
  // There is no immediate variant. m_AnimeFlag means looping here, but cross-fading in
  // LoadImageAnime, so the record can only be read together with its type.
  GraphicsData params = RequestData(TalkCgRequestType_Anime2, file);
  params.m_AnimeParam2 = speed;
  params.m_AnimeFlag = loop;
  return _Load(id, false, LoadRule::kReplaceOld, params, TalkCgRequestType_Anime2);
}

bool CTalkCgImageManager::LoadImageColor(int id, bool immediate, unsigned argb, int width, int height) {
  GraphicsData params = RequestData(TalkCgRequestType_Color);
  params.m_Color = argb;
  params.m_Width = width;
  params.m_Height = height;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_Color);
}

bool CTalkCgImageManager::LoadImageNoise(int id, bool immediate, int width, int height) {
  GraphicsData params = RequestData(TalkCgRequestType_Noise);
  params.m_Width = width;
  params.m_Height = height;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_Noise);
}

bool CTalkCgImageManager::LoadImageNoiseEx(int id, bool immediate, const std::string& file, int width, int height) {
  GraphicsData params = RequestData(TalkCgRequestType_NoiseEx, file);
  params.m_Width = width;
  params.m_Height = height;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_NoiseEx);
}

bool CTalkCgImageManager::LoadImageScrollX(int id, bool immediate, const std::string& file, float speed) {
  GraphicsData params = RequestData(TalkCgRequestType_ScrollX, file);
  params.m_ScrollSpeedX = speed;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_ScrollX);
}

bool CTalkCgImageManager::LoadImageScrollY(int id, bool immediate, const std::string& file, float speed) {
  GraphicsData params = RequestData(TalkCgRequestType_ScrollY, file);
  params.m_ScrollSpeedY = speed;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_ScrollY);
}

bool CTalkCgImageManager::LoadImageSand(int id, bool immediate, int speed, int rotation, int maxCount) {
  GraphicsData params = RequestData(TalkCgRequestType_Sand);
  params.m_SandSpeed = speed;
  params.m_SandRotation = rotation;
  params.m_SandMaxCount = maxCount;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_Sand);
}

bool CTalkCgImageManager::LoadImageRain(int id, bool immediate, int speed, int rotation, int maxCount) {
  GraphicsData params = RequestData(TalkCgRequestType_Rain);
  params.m_RainSpeed = speed;
  params.m_RainRotation = rotation;
  params.m_RainMaxCount = maxCount;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_Rain);
}

bool CTalkCgImageManager::LoadImageRainEx(int id, bool immediate, int speed, int extra, int maxCount, int centerX,
                                          int centerY) {
  GraphicsData params = RequestData(TalkCgRequestType_RainEx);
  params.m_RainExSpeed = speed;
  params.m_RainExExtra = extra;
  params.m_RainExMaxCount = maxCount;
  params.m_RainExCenterX = centerX;
  params.m_RainExCenterY = centerY;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_RainEx);
}

bool CTalkCgImageManager::LoadImageAura(int id, bool immediate, const std::string& file, int kind) {
  GraphicsData params = RequestData(TalkCgRequestType_Aura, file);
  params.m_AuraKind = kind;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_Aura);
}

bool CTalkCgImageManager::LoadImageZangeki(int kind, int param1, int param2) {
  GraphicsData params = RequestData(TalkCgRequestType_Zangeki);
  params.m_ZangekiKind = kind;
  params.m_ZangekiParam1 = param1;
  params.m_ZangekiParam2 = param2;
  // All slash cut-ins share one fixed layer id, so a new one replaces the one before.
  return _Load(kZangekiLayerId, false, LoadRule::kReplaceOld, params, TalkCgRequestType_Zangeki);
}

bool CTalkCgImageManager::LoadImageMovie(int id, bool immediate, const std::string& file, int loop) {
  // Held across both the load and the change of file name below, so GetSaveData cannot copy the
  // record between the two steps.
  CCriticalLock lock(&GetLock());
  GraphicsData params = RequestData(TalkCgRequestType_Movie, file);
  params.m_MovieLoop = loop;
  // The movie's settings are written only once the control takes the layer: a refused one leaves
  // the live movie's settings as they were.
  if (!_Load(id, immediate, LoadRule::kKeepOld, params, TalkCgRequestType_Movie)) {
    DebugTrace("CreateCgMovieに失敗");
    return false;
  }
  DebugTrace("CreateCgMovieに成功");
  const bool extraContent = m_Config && m_Config->ConfigData[CONFIG_EXTRA_CONTENT] != 0;
  // Only the record gets the shortened name, since the layer has already been loaded from the full
  // one. With extra content off, "op.wmv" is kept as "op", and a rebuild from the record asks for
  // that name.
  if (GraphicsData* record = _Record(id); record && !extraContent) record->m_FileName = WithoutFirstWmv(file);
  return true;
}

bool CTalkCgImageManager::LoadImageText(int id, bool immediate, const std::string& text, unsigned color,
                                        unsigned effectColor, int effect, int faceType, int fontWidth,
                                        int fontHeight) {
  // The text itself travels in m_FileName, and the font size in m_Width and m_Height. _LoadRecord
  // reads the fields back with the same meaning.
  GraphicsData params = RequestData(TalkCgRequestType_Text, text);
  params.m_Color = color;
  params.m_TextEffectColor = effectColor;
  params.m_TextEffect = effect;
  params.m_TextFaceType = faceType;
  params.m_Width = fontWidth;
  params.m_Height = fontHeight;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_Text);
}

bool CTalkCgImageManager::LoadImageParticle1(int id, bool immediate, int kind, const ParticleInitializeInfo& info) {
  GraphicsData params = RequestData(TalkCgRequestType_Particle1);
  params.m_ParticleKind = kind;
  params.m_ParticleInfo = info;
  return _Load(id, immediate, LoadRule::kReplaceOld, params, TalkCgRequestType_Particle1);
}

bool CTalkCgImageManager::LoadImageEye(int id, const std::string& file) {
  // Always immediate, which is why _LoadRecord passes no such flag for this type.
  return _Load(id, true, LoadRule::kReplaceOld, RequestData(TalkCgRequestType_Eye, file), TalkCgRequestType_Eye);
}

bool CTalkCgImageManager::LoadImageGlasses2(int id, bool immediate, const std::string& file) {
  return _Load(id, immediate, LoadRule::kReplaceOld, RequestData(TalkCgRequestType_Glasses2, file),
               TalkCgRequestType_Image);
}

// --- removal and lookup ------------------------------------------------------------------

void CTalkCgImageManager::DeleteImage(int id, bool immediate) {
  CCriticalLock lock(&GetLock());
  const int32_t taskId = TaskId(id);
  if (immediate) {
    // This must come before the kill and the renumbering: it looks the layer up by its task id,
    // and the configuration would otherwise keep a pointer to a layer that is gone.
    _StopListening(taskId);
    m_TaskControl.KillTaskById(taskId);
  } else {
    // A transition still running is finished first, so that this removal belongs to the next one.
    if (IsTrans()) EndTrans();
    m_TaskControl.KillTaskAtTransById(taskId);
  }
  // Renumbering frees the even id at once, even when the old layer stays until the transition:
  // removing layer 3 moves task 6 to 7, and a new layer 3 can take 6. The sum is unsigned so that
  // it wraps instead of overflowing.
  m_TaskControl.ChangeTaskIdById(taskId, int32_t(uint32_t(taskId) + 1u));
  m_SaveData.Remove(id);
}

void CTalkCgImageManager::_StopListening(int32_t taskId) {
  if (!m_Config) return;
  // The cast gives null both when there is no such task and when the layer does not listen to the
  // configuration; in either case there is nothing to unregister.
  if (auto* listener = dynamic_cast<INotifyUpdateConfig*>(m_TaskControl.GetTask(taskId)))
    m_Config->RemoveNotifyUpdateConfig(listener);
}

void CTalkCgImageManager::DeleteImageAll(bool immediate) {
  CCriticalLock lock(&GetLock());
  if (!immediate && IsTrans()) EndTrans();
  for (int taskId : _TaskIds()) {
    // Layers already removed must be skipped, because adding one to their odd id would bring them
    // back under a neighbour's: task 7 would become 8, which is layer 4.
    if (!IsLayerTask(taskId)) continue;
    if (immediate) {
      _StopListening(taskId);
      m_TaskControl.KillTaskById(taskId);
    } else
      m_TaskControl.KillTaskAtTransById(taskId);
    m_TaskControl.ChangeTaskIdById(taskId, taskId + 1);
  }
  m_SaveData.m_GraphicsList.clear();
}

ITalkCgImageTaskBase* CTalkCgImageManager::GetImage(int id) {
  CCriticalLock lock(&GetLock());
  // Null when the id has no layer. The lock ends with this call, so code that goes on to use the
  // pointer has to hold the lock itself, as _WithLayer and _Ask do.
  return static_cast<ITalkCgImageTaskBase*>(m_TaskControl.GetTask(TaskId(id)));
}

bool CTalkCgImageManager::IsMoviePlaying() {
  auto* movie = static_cast<ITalkCgImageTaskBase*>(m_TaskControl.GetTask(kMovieTaskId));
  return movie && movie->IsPlaying();
}

void CTalkCgImageManager::UpdateMovieLayer() {
  if (GameBase::ITask* movie = m_TaskControl.GetTask(kMovieTaskId)) movie->Update();
}

bool CTalkCgImageManager::StoreMoviePosition(double position) {
  CCriticalLock lock(&GetLock());
  GraphicsData* record = _Record(kMovieLayerId);
  if (!record) return false;
  record->m_MoviePosition = position;
  return true;
}

bool CTalkCgImageManager::FindMoviePosition(double* position) {
  CCriticalLock lock(&GetLock());
  const GraphicsData* record = _Record(kMovieLayerId);
  // Without a movie record the output is left untouched, so the caller has to test the result.
  if (!record) return false;
  *position = record->m_MoviePosition;
  return true;
}

void CTalkCgImageManager::SetPointerPos(int x, int y) {
  // Tasks on odd ids are included, so a layer waiting for the transition that removes it still
  // follows the pointer.
  for (int taskId : _TaskIds())
    if (auto* layer = static_cast<ITalkCgImageTaskBase*>(m_TaskControl.GetTask(taskId))) layer->SetPointerPos(x, y);
}

void CTalkCgImageManager::DrawCaptureSmall() {
  CCriticalLock lock(&GetLock());
  std::vector<int> ids = _TaskIds();
  // Sorting makes the drawing order depend on the ids alone: lower layers come first and higher
  // ones cover them. Removed layers, on odd ids, are left out.
  std::sort(ids.begin(), ids.end());
  for (int taskId : ids)
    if (IsLayerTask(taskId))
      if (auto* layer = static_cast<ITalkCgImageTaskBase*>(m_TaskControl.GetTask(taskId))) layer->DrawSmall();
}

// --- per-layer operations ----------------------------------------------------------------

template <class Act>
void CTalkCgImageManager::_WithLayer(int id, Act act) {
  // The lock is held while act runs, so the layer cannot be deleted under it by another method
  // that takes the lock. A missing layer is skipped silently.
  CCriticalLock lock(&GetLock());
  if (ITalkCgImageTaskBase* layer = GetImage(id)) act(*layer);
}

template <class Value, class Ask>
Value CTalkCgImageManager::_Ask(int id, Value fallback, Ask ask) {
  CCriticalLock lock(&GetLock());
  ITalkCgImageTaskBase* layer = GetImage(id);
  return layer ? ask(*layer) : fallback;
}

// Takes no lock of its own; its callers already hold it.
template <class Write>
void CTalkCgImageManager::_Recorded(int id, Write write) {
  if (GraphicsData* record = _Record(id)) write(*record);
}

// Layer and record are handled independently, so a missing one does not keep the other from being
// changed. With kEnds a running animation is finished first and its end values go into the record,
// then write replaces only its own fields: after a one-shot move to x = 100, SetBright(128) leaves
// x at 100 and brightness at 128.
template <class Act, class Write>
void CTalkCgImageManager::_Apply(int id, Animation animation, Act act, Write write) {
  CCriticalLock lock(&GetLock());
  if (animation == Animation::kEnds) EndSpriteInfoAnime(id);
  _WithLayer(id, act);
  _Recorded(id, write);
}

// Turns design coordinates into screen coordinates for the configured size class. Fractions are
// cut toward zero, and a class other than 0, 1 or 2 sends every point to the origin.
POINT CTalkCgImageManager::_ToScreen(int x, int y) const {
  switch (_ScreenSizeIndex()) {
    case 0: return POINT{x, y};
    case 1: {
      // Widened from float, the factor is slightly above 0.8, so multiples of 5 do not drop by one
      // when the fraction is cut: 1280 gives 1024.
      const double factor = double(0.8f);
      return POINT{LONG(double(x) * factor), LONG(double(y) * factor)};
    }
    // The factor is exactly 5/8, so 1280 gives 800 and 100 gives 62.
    case 2: return POINT{LONG(double(x) * 0.625), LONG(double(y) * 0.625)};
    default: return POINT{0, 0};
  }
}

void CTalkCgImageManager::SetPosition(int id, int x, int y) {
  const POINT screen = _ToScreen(x, y);
  _Apply(
      id, Animation::kEnds, [&](Layer& layer) { layer.SetPosition(screen.x, screen.y); },
      [&](GraphicsData& r) {
        // The record keeps both forms because _ReplayRecord goes through SetPosition again, which
        // scales its input. Replaying the screen value would scale it twice: in size class 1, a
        // design x of 1280 would end at 819 instead of 1024.
        r.m_PosX = r.m_AnimeEndPosX = screen.x;
        r.m_PosY = r.m_AnimeEndPosY = screen.y;
        r.m_DesignPosX = x;
        r.m_DesignPosY = y;
      });
}

void CTalkCgImageManager::SetScale(int id, float sx, float sy, int centerX, int centerY) {
  _Apply(
      id, Animation::kEnds, [&](Layer& layer) { layer.SetScale(sx, sy, centerX, centerY); },
      [&](GraphicsData& r) {
        r.m_ScaleX = r.m_AnimeEndScaleX = sx;
        r.m_ScaleY = r.m_AnimeEndScaleY = sy;
        r.m_ScaleCenterX = r.m_AnimeEndScaleCenterX = centerX;
        r.m_ScaleCenterY = r.m_AnimeEndScaleCenterY = centerY;
      });
}

void CTalkCgImageManager::SetRotate(int id, int angle, int centerX, int centerY) {
  _Apply(
      id, Animation::kEnds, [&](Layer& layer) { layer.SetRotate(angle, centerX, centerY); },
      [&](GraphicsData& r) {
        r.m_Rotate = r.m_AnimeEndRotate = angle;
        r.m_RotateCenterX = r.m_AnimeEndRotateCenterX = centerX;
        r.m_RotateCenterY = r.m_AnimeEndRotateCenterY = centerY;
      });
}

void CTalkCgImageManager::SetMatrix(int id, const float* matrix) {
  // The pointer must lead to 16 floats, which are copied into the record. The matrix is not among
  // the animated fields, so it has no end value to keep in step.
  _Apply(
      id, Animation::kEnds, [&](Layer& layer) { layer.SetMatrix(matrix); },
      [&](GraphicsData& r) { std::copy(matrix, matrix + 16, r.m_Matrix); });
}

void CTalkCgImageManager::SetBright(int id, int bright) {
  // The limit of 255 also keeps the record's default brightness out of reach, which is how
  // _ReplayRecord recognises a brightness that was never set.
  bright = std::clamp(bright, 0, 255);
  _Apply(
      id, Animation::kEnds, [&](Layer& layer) { layer.SetBright(bright); },
      [&](GraphicsData& r) { r.m_Bright = r.m_AnimeEndBright = bright; });
}

void CTalkCgImageManager::SetBlur(int id, int blur) {
  blur = std::clamp(blur, 0, 255);
  _Apply(
      id, Animation::kEnds, [&](Layer& layer) { layer.SetBlur(blur); },
      [&](GraphicsData& r) {
        // The flag follows from the clamped value, so a negative blur is recorded as 0 and off.
        r.m_BlurOn = blur != 0;
        r.m_Blur = r.m_AnimeEndBlur = blur;
      });
}

void CTalkCgImageManager::SetDrawMode(int id, int mode) {
  _Apply(
      id, Animation::kEnds, [&](Layer& layer) { layer.SetDrawMode(mode); },
      [&](GraphicsData& r) { r.m_DrawMode = mode; });
}

void CTalkCgImageManager::GetPosition(int id, int* x, int* y) {
  *x = *y = 0;
  _WithLayer(id, [&](Layer& layer) { layer.GetPosition(x, y); });
}

void CTalkCgImageManager::GetScale(int id, float* sx, float* sy, int* center) {
  // Nothing is preset here or in GetRotate, unlike GetPosition: without a layer the outputs keep
  // what the caller put in them.
  _WithLayer(id, [&](Layer& layer) { layer.GetScale(sx, sy, center); });
}

void CTalkCgImageManager::GetRotate(int id, int* angle, int* center) {
  _WithLayer(id, [&](Layer& layer) { layer.GetRotate(angle, center); });
}

void CTalkCgImageManager::GetMatrix(int id, float* matrix) {
  // The identity is written first, so a missing layer still yields a usable matrix.
  std::copy(kIdentityMatrix, kIdentityMatrix + 16, matrix);
  _WithLayer(id, [&](Layer& layer) { layer.GetMatrix(matrix); });
}

int CTalkCgImageManager::GetBright(int id) {
  return _Ask(id, 0, [](ITalkCgImageTaskBase& l) { return l.GetBright(); });
}

int CTalkCgImageManager::GetBlur(int id) {
  return _Ask(id, 0, [](ITalkCgImageTaskBase& l) { return l.GetBlur(); });
}

int CTalkCgImageManager::GetDrawMode(int id) {
  return _Ask(id, 0, [](ITalkCgImageTaskBase& l) { return l.GetDrawMode(); });
}

void CTalkCgImageManager::GetImageSize(int id, int* width, int* height) {
  *width = *height = 0;
  _WithLayer(id, [&](Layer& layer) { layer.GetImageSize(width, height); });
}

void CTalkCgImageManager::SetWave(int id, bool on) {
  // The wave setters use kRuns, so changing the wave leaves a sprite-info animation playing.
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.SetWave(on); }, [&](GraphicsData& r) { r.m_WaveOn = on; });
}

void CTalkCgImageManager::SetWaveSpeed(int id, int speed) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.SetWaveSpeed(speed); },
      [&](GraphicsData& r) { r.m_WaveSpeed = speed; });
}

void CTalkCgImageManager::SetWavePitch(int id, int pitch) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.SetWavePitch(pitch); },
      [&](GraphicsData& r) { r.m_WavePitch = pitch; });
}

void CTalkCgImageManager::SetWaveAmplitude(int id, int amplitude) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.SetWaveAmplitude(amplitude); },
      [&](GraphicsData& r) { r.m_WaveAmplitude = amplitude; });
}

bool CTalkCgImageManager::IsWave(int id) {
  return _Ask(id, false, [](ITalkCgImageTaskBase& l) { return l.IsWave(); });
}

int CTalkCgImageManager::GetWaveSpeed(int id) {
  return _Ask(id, 0, [](ITalkCgImageTaskBase& l) { return l.GetWaveSpeed(); });
}

int CTalkCgImageManager::GetWavePitch(int id) {
  return _Ask(id, 0, [](ITalkCgImageTaskBase& l) { return l.GetWavePitch(); });
}

int CTalkCgImageManager::GetWaveAmplitude(int id) {
  return _Ask(id, 0, [](ITalkCgImageTaskBase& l) { return l.GetWaveAmplitude(); });
}

void CTalkCgImageManager::SetInMotion(int id, int kind, int frames) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.SetInMotion(kind, frames); },
      [&](GraphicsData& r) {
        r.m_InMotionKind = kind;
        r.m_InMotionFrames = frames;
      });
}

void CTalkCgImageManager::SetOutMotion(int id, int kind, int frames) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.SetOutMotion(kind, frames); },
      [&](GraphicsData& r) {
        r.m_OutMotionKind = kind;
        r.m_OutMotionFrames = frames;
      });
}

// The record notes the state a motion leads to, not how far it has come: beginning and ending an
// in-motion both store true. A save made halfway therefore comes back with the layer fully shown.
void CTalkCgImageManager::_Motion(int id, void (ITalkCgImageTaskBase::*motion)(), bool shown) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { (layer.*motion)(); }, [&](GraphicsData& r) { r.m_Shown = shown; });
}

void CTalkCgImageManager::BeginInMotion(int id) { _Motion(id, &ITalkCgImageTaskBase::BeginInMotion, true); }

void CTalkCgImageManager::EndInMotion(int id) { _Motion(id, &ITalkCgImageTaskBase::EndInMotion, true); }

void CTalkCgImageManager::BeginOutMotion(int id) { _Motion(id, &ITalkCgImageTaskBase::BeginOutMotion, false); }

void CTalkCgImageManager::EndOutMotion(int id) { _Motion(id, &ITalkCgImageTaskBase::EndOutMotion, false); }

void CTalkCgImageManager::ClearSpriteInfoAnime(int id) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.ClearSpriteInfoAnime(); },
      [&](GraphicsData& r) {
        // Unlike EndSpriteInfoAnime, this does not copy the end values into the current fields.
        // With the running flag cleared, a later end will not copy them either.
        r.m_AnimeRunning = false;
        r.m_AnimeText.clear();
        r.m_AnimeFrame = 0;
      });
}

// Stores the text and the end state but does not mark the animation as running, which is left to
// StartSpriteInfoAnime. A null z, from the 2D version, keeps the recorded depth.
void CTalkCgImageManager::_RecordAnime(int id, const std::string& text, const SPRITE_INFO_VALUES& end, const int* z) {
  _Recorded(id, [&](GraphicsData& r) {
    r.m_AnimeText = text;
    ForEachAnimated([&](const auto& field) { r.*field.end = field.reported(end); });
    if (z) r.m_AnimeEndPosZ = *z;
    r.m_AnimeFrame = 0;
  });
}

void CTalkCgImageManager::SetSpriteInfoAnime(int id, const std::string& text, int* pos, int* bright, int* blur,
                                             float* scaleX, float* scaleY, int* scaleCenter, int* angle,
                                             int* rotateCenter) {
  CCriticalLock lock(&GetLock());
  EndSpriteInfoAnime(id);
  _WithLayer(id, [&](Layer& layer) {
    layer.SetSpriteInfoAnime(text, pos, bright, blur, scaleX, scaleY, scaleCenter, angle, rotateCenter);
  });
  // The values are read only after the layer call, because the layer can write the animation's end
  // state through these pointers. Reading them earlier would record the caller's starting values
  // instead.
  _RecordAnime(id, text, _Values(pos, bright, blur, scaleX, scaleY, scaleCenter, angle, rotateCenter), nullptr);
}

void CTalkCgImageManager::SetSpriteInfoAnime3D(int id, const std::string& text, int* pos, int* z, int* bright,
                                               int* blur, float* scaleX, float* scaleY, int* scaleCenter, int* angle,
                                               int* rotateCenter) {
  CCriticalLock lock(&GetLock());
  EndSpriteInfoAnime(id);
  _WithLayer(id, [&](Layer& layer) {
    layer.SetSpriteInfoAnime3D(text, pos, z, bright, blur, scaleX, scaleY, scaleCenter, angle, rotateCenter);
  });
  _RecordAnime(id, text, _Values(pos, bright, blur, scaleX, scaleY, scaleCenter, angle, rotateCenter), z);
}

SPRITE_INFO_VALUES CTalkCgImageManager::_Values(const int* pos, const int* bright, const int* blur, const float* scaleX,
                                                const float* scaleY, const int* scaleCenter, const int* angle,
                                                const int* rotateCenter) {
  // Every pointer is dereferenced, so none may be null, and pos, scaleCenter and rotateCenter must
  // each lead to two ints. Depth is not taken in here; it goes to _RecordAnime separately.
  SPRITE_INFO_VALUES values;
  std::copy(pos, pos + 2, values.pos);
  values.bright = *bright;
  values.blur = *blur;
  values.scaleX = *scaleX;
  values.scaleY = *scaleY;
  std::copy(scaleCenter, scaleCenter + 2, values.scaleCenter);
  values.angle = *angle;
  std::copy(rotateCenter, rotateCenter + 2, values.rotateCenter);
  return values;
}

void CTalkCgImageManager::SetSpriteInfoAnimeText(int id, const std::string& text) {
  CCriticalLock lock(&GetLock());
  // Without a layer nothing would fill v, and its defaults would be recorded as end values, so
  // only the previous animation is ended.
  if (!GetImage(id)) return EndSpriteInfoAnime(id);
  SPRITE_INFO_VALUES v;
  SetSpriteInfoAnime(id, text, v.pos, &v.bright, &v.blur, &v.scaleX, &v.scaleY, v.scaleCenter, &v.angle,
                     v.rotateCenter);
}

void CTalkCgImageManager::SetSpriteInfoAnime3DText(int id, const std::string& text) {
  CCriticalLock lock(&GetLock());
  if (!GetImage(id)) return EndSpriteInfoAnime(id);
  SPRITE_INFO_VALUES v;
  SetSpriteInfoAnime3D(id, text, v.pos, &v.z, &v.bright, &v.blur, &v.scaleX, &v.scaleY, v.scaleCenter, &v.angle,
                       v.rotateCenter);
}

void CTalkCgImageManager::StartSpriteInfoAnime(int id, bool loop) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.StartSpriteInfoAnime(loop); },
      [&](GraphicsData& r) {
        r.m_AnimeRunning = true;
        r.m_AnimeLoop = loop;
        // The record's frame is not advanced while the animation plays; GetSaveData fetches the
        // current one from the layer.
        r.m_AnimeFrame = 0;
      });
}

// Has to use kRuns: with kEnds, _Apply would call this method again without end. For a one-shot
// animation ending at x = 200 the record takes 200 over, while a looping one leaves the record at
// the values it had.
void CTalkCgImageManager::EndSpriteInfoAnime(int id) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.EndSpriteInfoAnime(); },
      [&](GraphicsData& r) {
        // A one-shot animation leaves the layer where it ended; the blur-on flag, the depth and
        // the design position stay.
        if (r.m_AnimeRunning && !r.m_AnimeLoop)
          ForEachAnimated([&](const auto& field) { r.*field.current = r.*field.end; });
        // Clearing the flags makes a second call harmless to the record, since values are copied
        // only while an animation is marked as running.
        r.m_AnimeRunning = false;
        r.m_AnimeLoop = false;
      });
}

bool CTalkCgImageManager::IsSpriteInfoAnime(int id) {
  return _Ask(id, false, [](ITalkCgImageTaskBase& l) { return l.IsSpriteInfoAnime(); });
}

void CTalkCgImageManager::SetSpriteInfoAnimeFrame(int id, int frame) {
  _Apply(
      id, Animation::kRuns, [&](Layer& layer) { layer.SetSpriteInfoAnimeFrame(frame); },
      [&](GraphicsData& r) { r.m_AnimeFrame = frame; });
}

int CTalkCgImageManager::GetSpriteInfoAnimeFrame(int id) {
  return _Ask(id, 0, [](ITalkCgImageTaskBase& l) { return l.GetSpriteInfoAnimeFrame(); });
}

// --- screen-wide operations --------------------------------------------------------------

bool CTalkCgImageManager::StartTrans(int kind, int frames) {
  CCriticalLock lock(&GetLock());
  // With effects off the request is still passed on, with kind and length zero. Dropping it would
  // leave layers that were added or removed for the next transition waiting.
  if (!_IsScreenEffect()) kind = frames = 0;
  return m_TaskControl.StartTrans(kind, frames);
}

void CTalkCgImageManager::EndTrans() {
  CCriticalLock lock(&GetLock());
  m_TaskControl.EndTrans();
}

bool CTalkCgImageManager::IsTrans() { return m_TaskControl.IsTrans(); }

bool CTalkCgImageManager::StartFadeTrans(int kind, int a, int b, int c, int d) {
  CCriticalLock lock(&GetLock());
  // Only the kind and the first parameter are zeroed; the other three are passed on as given.
  if (!_IsScreenEffect()) kind = a = 0;
  return m_TaskControl.StartFadeTrans(kind, a, b, c, d);
}

bool CTalkCgImageManager::SetMotionBlur(int level) {
  CCriticalLock lock(&GetLock());
  // The wish is recorded whether or not effects are on. With effects off the result is true
  // although nothing starts, and OnUpdateConfig starts the blur once they are enabled.
  m_SaveData.m_MotionBlurOn = true;
  m_SaveData.m_MotionBlurLevel = level;
  return _IsScreenEffect() ? m_TaskControl.SetMotionBlur(level) : true;
}

void CTalkCgImageManager::FadeMotionBlur(int frames) {
  CCriticalLock lock(&GetLock());
  // Cleared at the start of the fade, so a save made during it does not bring the blur back, and a
  // configuration change does not restart it.
  m_SaveData.m_MotionBlurOn = false;
  m_TaskControl.FadeMotionBlur(frames);
}

void CTalkCgImageManager::StopMotionBlur() {
  CCriticalLock lock(&GetLock());
  m_SaveData.m_MotionBlurOn = false;
  m_TaskControl.StopMotionBlur();
}

bool CTalkCgImageManager::IsMotionBlur() { return m_TaskControl.IsMotionBlur(); }

// --- shake -------------------------------------------------------------------------------

bool CTalkCgImageManager::BeginShake(int kind) {
  CCriticalLock lock(&GetLock());
  // The public calls write the save data, and the underscored ones touch only the running shake.
  m_SaveData.m_ShakeOn = true;
  m_SaveData.m_ShakeKind = kind;
  return _BeginShake(kind);
}

void CTalkCgImageManager::EndShake(bool gradual) {
  CCriticalLock lock(&GetLock());
  // Even a gradual end leaves the save data at once, so a shake that is still settling is not
  // restarted after a load.
  m_SaveData.m_ShakeOn = false;
  m_SaveData.m_ShakeKind = 0;
  _EndShake(gradual);
}

bool CTalkCgImageManager::IsShake() { return m_Shake; }

bool CTalkCgImageManager::_BeginShake(int kind) {
  CCriticalLock lock(&GetLock());
  // Dropping the old shake first also clears an end still pending from it.
  _EndShake(false);
  m_Shake = true;
  m_ShakeEnding = false;
  m_ShakeKind = kind;
  m_ShakeCount = 0;
  return true;
}

void CTalkCgImageManager::_EndShake(bool gradual) {
  CCriticalLock lock(&GetLock());
  if (gradual) {
    // Only a request: _UpdateShake stops the shake when its counter stands at 0. Kinds 0 to 3 thus
    // finish their cycle, and kinds 6 and 7, which hold the counter at 0, stop at the next update.
    m_ShakeEnding = true;
    return;
  }
  m_Shake = m_ShakeEnding = false;
  m_ShakeKind = m_ShakeCount = 0;
}

void CTalkCgImageManager::_SetAllLayerOffset(int x, int y) {
  // Every task gets the offset, including removed layers waiting on odd ids, so the whole picture
  // moves as one.
  for (int taskId : _TaskIds())
    if (auto* layer = static_cast<ITalkCgImageTaskBase*>(m_TaskControl.GetTask(taskId))) layer->SetOffset(x, y);
}

// The damped swing of kinds 4 and 5: amplitude 30 - 3c, a quarter turn a step.
int CTalkCgImageManager::_SwingStep() {
  // Calculated in 64 bits because the counter may grow up to INT_MAX. The first step uses 1
  // instead of 0, so the amplitudes run 29, 27, 24, 21 and so on down to 0 at count 10.
  const int64_t m = m_ShakeCount > 0 ? 3 * int64_t(m_ShakeCount) : 1;
  const int amplitude = int(std::max<int64_t>(0, 30 - m));
  // The table has 512 steps to a turn, so the angle is 128, 256, 384, 0 for counts 0 to 3: one
  // side, the middle, the other side, the middle.
  const int sine = Base::Math::CSinTable::Sin(128 * ((m_ShakeCount + 1) & 3));
  // Reaching amplitude 0 takes the shake out of the save data as well as marking it as ending.
  if (amplitude == 0) EndShake(true);
  m_ShakeCount = Saturated(m_ShakeCount, 1);
  return (amplitude * sine) >> 16;
}

POINT CTalkCgImageManager::_ShakeOffset() {
  int& c = m_ShakeCount;
  switch (m_ShakeKind) {
    case 0:
    case 1: {
      // The counter alternates between 0 and 1, so the picture jumps between +2 and -2 pixels on
      // successive updates.
      const int v = c < 1 ? 2 : -2;
      c = (c + 1) % 2;
      return m_ShakeKind == 0 ? POINT{v, 0} : POINT{0, v};
    }
    case 2:
    case 3: {
      // The table's values are scaled by 65536, which the shift removes, leaving a swing of up to
      // 32 pixels. The counter moves 32 of 512 steps at a time, so one full swing takes 16
      // updates.
      const int v = (32 * Base::Math::CSinTable::Sin(c)) >> 16;
      c = (c + 32) % 512;
      return m_ShakeKind == 2 ? POINT{v, 0} : POINT{0, v};
    }
    case 4: return POINT{_SwingStep(), 0};
    case 5: return POINT{0, _SwingStep()};
    case 6:
    case 7: {
      const DWORD range = m_ShakeKind == 6 ? 6 : 60;
      // The remainder is cast to int before the subtraction, which would otherwise be unsigned and
      // wrap for negative offsets. Kind 6 gives -3 to 2, kind 7 gives -30 to 29.
      const int x = int(m_Random.GetRandom() % range) - int(range / 2);
      const int y = int(m_Random.GetRandom() % range) - int(range / 2);
      c = 0;
      return POINT{x, y};
    }
    case 8: {
      // The range f shrinks by 4 a step, and e is half of it, which keeps the offsets centred: at
      // c = 20 the range is 40, shifted by 20. It reaches 0 at c = 60.
      const int f = std::max(0, 60 - c), e = std::max(0, 30 - c / 2);
      if (f == 0) EndShake(true);
      const int x = int(m_Random.GetRandomRange(DWORD(f))) - e;
      const int y = int(m_Random.GetRandomRange(DWORD(f))) - e;
      c = Saturated(c, 4);
      return POINT{x, y};
    }
    default: return POINT{0, 0};
  }
}

void CTalkCgImageManager::_UpdateShake() {
  // The zero offset is written on every update without a shake, so no layer keeps a leftover
  // displacement.
  if (!m_Shake) return _SetAllLayerOffset(0, 0);
  // Tested before the next step is taken, because a step beginning at count 0 would start another
  // cycle. A shake that has just begun also has count 0, but its ending flag is clear.
  if (m_ShakeEnding && m_ShakeCount == 0) {
    _EndShake(false);
    return _SetAllLayerOffset(0, 0);
  }
  const POINT offset = _ShakeOffset();
  _SetAllLayerOffset(offset.x, offset.y);
}

// --- save records ------------------------------------------------------------------------

void CTalkCgImageManager::GetSaveData(TalkCgImageManagerData& out) {
  CCriticalLock lock(&GetLock());
  // The playing position is known only to the layer, so it is copied into the record just before
  // saving. An animation started at 0 and now at frame 37 is saved with 37, and _ReplayRecord
  // resumes there.
  for (GraphicsData& record : m_SaveData.m_GraphicsList)
    if (record.m_Valid && IsSpriteInfoAnime(record.m_Id)) record.m_AnimeFrame = GetSpriteInfoAnimeFrame(record.m_Id);
  out.Assign(m_SaveData);
}

// Repeats the original load call with the recorded parameters, immediately and without a
// transition. That call makes a fresh record holding only those parameters; _ReplayRecord puts the
// remaining state back.
bool CTalkCgImageManager::_LoadRecord(const GraphicsData& r) {
  const int id = r.m_Id;
  switch (r.m_Type) {
    case TalkCgRequestType_Image: return LoadImage(id, true, r.m_FileName);
    case TalkCgRequestType_Anime:
      return LoadImageAnime(id, true, r.m_FileName, r.m_AnimeParam1, r.m_AnimeParam2, r.m_AnimeFlag);
    case TalkCgRequestType_Color: return LoadImageColor(id, true, r.m_Color, r.m_Width, r.m_Height);
    case TalkCgRequestType_Noise: return LoadImageNoise(id, true, r.m_Width, r.m_Height);
    case TalkCgRequestType_NoiseEx: return LoadImageNoiseEx(id, true, r.m_FileName, r.m_Width, r.m_Height);
    case TalkCgRequestType_ScrollX: return LoadImageScrollX(id, true, r.m_FileName, r.m_ScrollSpeedX);
    case TalkCgRequestType_ScrollY: return LoadImageScrollY(id, true, r.m_FileName, r.m_ScrollSpeedY);
    case TalkCgRequestType_Sand: return LoadImageSand(id, true, r.m_SandSpeed, r.m_SandRotation, r.m_SandMaxCount);
    case TalkCgRequestType_Rain: return LoadImageRain(id, true, r.m_RainSpeed, r.m_RainRotation, r.m_RainMaxCount);
    case TalkCgRequestType_RainEx:
      return LoadImageRainEx(id, true, r.m_RainExSpeed, r.m_RainExExtra, r.m_RainExMaxCount, r.m_RainExCenterX,
                             r.m_RainExCenterY);
    case TalkCgRequestType_Aura: return LoadImageAura(id, true, r.m_FileName, r.m_AuraKind);
    case TalkCgRequestType_Movie: return LoadImageMovie(id, true, r.m_FileName, r.m_MovieLoop);
    case TalkCgRequestType_Text:
      return LoadImageText(id, true, r.m_FileName, r.m_Color, r.m_TextEffectColor, r.m_TextEffect, r.m_TextFaceType,
                           r.m_Width, r.m_Height);
    case TalkCgRequestType_Particle1: return LoadImageParticle1(id, true, r.m_ParticleKind, r.m_ParticleInfo);
    case TalkCgRequestType_Eye: return LoadImageEye(id, r.m_FileName);
    case TalkCgRequestType_Glasses2: return LoadImageGlasses2(id, true, r.m_FileName);
    default: return false;  // frame-animation texts and slash cut-ins are not rebuilt
  }
}

void CTalkCgImageManager::_ReplayRecord(const GraphicsData& r) {
  const int id = r.m_Id;
  // The motions are set up before EndInMotion, which completes the in-motion and so shows the
  // layer without playing it again. The setters from SetPosition to SetDrawMode end a running
  // animation, so the animation can be restored only after them.
  SetInMotion(id, r.m_InMotionKind, r.m_InMotionFrames);
  SetOutMotion(id, r.m_OutMotionKind, r.m_OutMotionFrames);
  if (r.m_Shown) EndInMotion(id);
  SetPosition(id, r.m_DesignPosX, r.m_DesignPosY);
  SetRotate(id, r.m_Rotate, r.m_RotateCenterX, r.m_RotateCenterY);
  SetMatrix(id, r.m_Matrix);
  SetScale(id, r.m_ScaleX, r.m_ScaleY, r.m_ScaleCenterX, r.m_ScaleCenterY);
  // A brightness never set keeps the record's default (256, above any set value) through a
  // save and load; the new layer already shows at full brightness.
  if (r.m_Bright != GraphicsData().m_Bright) SetBright(id, r.m_Bright);
  SetBlur(id, r.m_Blur);
  SetDrawMode(id, r.m_DrawMode);
  if (r.m_AnimeRunning) {
    // This order matters: setting the text ends any earlier animation, and starting resets the
    // frame to 0, so the saved frame has to be applied last.
    SetSpriteInfoAnimeText(id, r.m_AnimeText);
    StartSpriteInfoAnime(id, r.m_AnimeLoop);
    SetSpriteInfoAnimeFrame(id, r.m_AnimeFrame);
  }
  if (r.m_WaveOn) {
    SetWave(id, true);
    SetWaveSpeed(id, r.m_WaveSpeed);
    SetWavePitch(id, r.m_WavePitch);
    SetWaveAmplitude(id, r.m_WaveAmplitude);
  }
}

void CTalkCgImageManager::SetSaveData(const TalkCgImageManagerData& data) {
  CCriticalLock lock(&GetLock());
  // The caller may hand in the live record itself, which the reset empties.
  TalkCgImageManagerData saved;
  saved.Assign(data);
  Reset();
  for (const GraphicsData& record : saved.m_GraphicsList) {
    // For a record that cannot be loaded, the replay finds neither a layer nor a record under its
    // id and changes nothing, so the loop simply goes on.
    if (!record.m_Valid) continue;
    _LoadRecord(record);
    _ReplayRecord(record);
  }
  const int kind = saved.m_ShakeKind;
  // Kinds 4, 5 and 8 die down by themselves, so they are treated as one-time effects and not
  // started again. The others run until EndShake and are resumed from their first step.
  if (saved.m_ShakeOn && kind != 4 && kind != 5 && kind != 8) BeginShake(kind);
  // Goes through the public call, so the wish is recorded again even if effects are off at the
  // moment.
  if (saved.m_MotionBlurOn) SetMotionBlur(saved.m_MotionBlurLevel);
}

// --- preload -----------------------------------------------------------------------------

void CTalkCgImageManager::ClearRequest() { m_Preloader.Clear(); }

bool CTalkCgImageManager::HasNoMovieRequest(const std::string& file) { return m_Preloader.HasNoMovieRequest(file); }

}  // namespace VostGameSDK4th::GameLibrary
