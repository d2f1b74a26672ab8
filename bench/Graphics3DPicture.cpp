// (a) A 1280x960 picture with alpha drawn as a tiled CTextureMulti (columns 1024, 256; rows 512,
// 256, 128, 64) beside the same picture as one 2048x1024 texture, presented so the rasterizer
// runs. Goal: at most 10 % slower. (b) A page of 400 distinct Japanese glyphs through the text
// pool (goal under 100 ms), then the same page again from the cache (goal under 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/Graphics3DWindow.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "sdk/base/math/BlendTables.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/TextureText.h"

namespace {

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

constexpr int kWidth = 1280, kHeight = 960;

// The window is made once, by the first Device call in the program, and the sizes in later calls
// are ignored. The textures below are therefore created only after this has asked for 1280x960.
G3D::CD3DDevice* BigDevice() { return Device(kWidth, kHeight); }

// Both fills are partly transparent, alpha 128 and 192 of 255, so the whole picture has to be
// blended. Single repeats the same two fills; if they differ, the two draws no longer compare the
// same picture.
void FillTranslucent(G3D::ITexture* picture) {
  picture->Fill(0x80000000);
  picture->FillRect(0xC0C08040, RECT{100, 100, 1180, 860});
}

G3D::CTextureMulti* Tiled() {
  // Made on the first call and never deleted, so its destructor does not run at exit.
  static G3D::CTextureMulti& picture = *[] {
    BigDevice();
    G3D::CTextureMulti& tiled = *new G3D::CTextureMulti;
    tiled.Create(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    FillTranslucent(&tiled);
    return &tiled;
  }();
  return &picture;
}

G3D::CD3DTexture* Single() {
  static G3D::CD3DTexture& texture = *[] {
    BigDevice();
    G3D::CD3DTexture& single = *new G3D::CD3DTexture;
    single.Create(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    single.Fill(0x80000000);
    single.FillRect(0xC0C08040, RECT{100, 100, 1180, 860});
    return &single;
  }();
  return &texture;
}

// Picture may be either texture class, since only a Draw taking a position and a colour is needed.
template <class Picture>
void DrawFrames(benchmark::State& state, Picture* picture) {
  G3D::CD3DDevice* device = BigDevice();
  for (auto _ : state) {
    device->BeginScene();
    picture->Draw(0, 0, 0xFFFFFFFF);
    device->EndScene();
    device->Present();
  }
}

void BM_DrawTiledPicture(benchmark::State& state) {
  G3D::CTextureMulti* picture = Tiled();
  // Two columns by four rows are reported as 8.
  state.counters["tiles"] = double(picture->GetTileNum().cx * picture->GetTileNum().cy);
  DrawFrames(state, picture);
}
BENCHMARK(BM_DrawTiledPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawOneTexture(benchmark::State& state) { DrawFrames(state, Single()); }
BENCHMARK(BM_DrawOneTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

// 400 distinct characters: the hiragana and katakana rows and the first kanji, Shift-JIS as
// every literal is compiled.
constexpr const char kPage[] =
    "ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでと"
    "どなにぬねのはばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐ"
    "ゑをんァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅ"
    "テデトドナニヌネノハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロ"
    "ヮワヰヱヲンヴヵヶ亜唖娃阿哀愛挨姶逢葵茜穐悪握渥旭葦芦鯵梓圧斡扱宛姐虻飴絢綾鮎或"
    "粟袷安庵按暗案闇鞍杏以伊位依偉囲夷委威尉惟意慰易椅為畏異移維緯胃萎衣謂違遺医井亥"
    "域育郁磯一壱溢逸稲茨芋鰯允印咽員因姻引飲淫胤蔭院陰隠韻吋右宇烏羽迂雨卯鵜窺丑碓臼"
    "渦嘘唄欝蔚鰻姥厩浦瓜閏噂云運雲荏餌叡営嬰影映曳栄永泳洩瑛盈穎頴英衛詠鋭液疫益駅悦"
    "謁越閲榎厭円園堰奄宴延怨掩援沿演炎焔煙燕猿縁艶苑薗遠鉛鴛塩於汚甥凹央奥往応押旺横"
    "欧殴王翁襖鴬鴎黄岡沖荻億屋憶臆桶牡乙俺卸恩温穏音下化仮何伽価佳加可嘉夏嫁家寡科暇";

// Splits by character, not by byte: a kana or kanji takes two bytes in Shift-JIS, and each string
// must hold a whole one.
std::vector<std::string> Glyphs() {
  std::vector<std::string> glyphs;
  for (const vost::kernel::ShiftJisCharacter c : vost::kernel::ShiftJisCharacters(kPage)) glyphs.emplace_back(c.bytes);
  return glyphs;
}

void BM_TextPoolPage(benchmark::State& state) {
  BigDevice();
  Graphics2D::BuildBlendTables();
  const std::vector<std::string> glyphs = Glyphs();
  Graphics2D::CFont font;
  font.SetFaceType(0);
  font.m_Height = 24;
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new pool for each pass, so with argument 0 no glyph is left over from the pass before.
    auto pool = std::make_unique<G3D::CTextureTextPool>();
    std::vector<G3D::CTextureText*> page;
    if (cached) {
      // Argument 1 makes the whole page untimed and gives it back. The arguments must match those
      // of the timed call below, or that call would ask for other glyphs than the ones prepared.
      for (const std::string& glyph : glyphs) page.push_back(pool->CreateTexture(glyph, font, 2, 2, 0xFFFFFFFF, 0xFF000000, 255, 2, 2));
      for (G3D::CTextureText* text : page) pool->ReleaseTexture(text);
      page.clear();
    }
    state.ResumeTiming();
    for (const std::string& glyph : glyphs) page.push_back(pool->CreateTexture(glyph, font, 2, 2, 0xFFFFFFFF, 0xFF000000, 255, 2, 2));
    state.PauseTiming();
    // The pool is destroyed while the clock is stopped; the pointers left in page are not used
    // after this.
    pool.reset();
    state.ResumeTiming();
  }
}
// The count is fixed because an automatic one looks at timed work only, and the cached case spends
// far more on its untimed preparation.
BENCHMARK(BM_TextPoolPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
