/*
 * Recognises draws simple enough for the specialised drawers and hands them over; a false return
 * means nothing was drawn and the caller must take another path. Six vertices are first reduced to
 * a rectangle with one vertex per corner, then sorted by how many enabled stages read a texture,
 * then clipped to whole pixels before a drawer runs. The same recognition answers two questions
 * without drawing: which pixels a quad covers, and whether a draw is a blend over the whole
 * target. The drawing functions share one scratch area, replaced by a local one when
 * t_drawScratchGone is set.
 */
#include "platform/d3d8/FastPaths.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/d3d8/DrawScratch.h"
#include "platform/d3d8/QuadDrawer.h"
#include "platform/d3d8/QuadTexels.h"
#include "platform/d3d8/RecipeQuadDrawer.h"
#include "platform/d3d8/SpanWriter.h"
#include "platform/d3d8/StageSampling.h"
#include "platform/d3d8/TextureStages.h"
#include "platform/d3d8/TriangleDrawer.h"

namespace vost::d3d8 {
namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, which only makes FindQuad refuse
// the quad.
bool SameVertex(const ScreenVertex& a, const ScreenVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The sign of the cross product of two edges, in fixed point, with y growing downwards: (0,0),
// (10,0), (0,10) gives a positive area, so clockwise. A triangle of no area counts as not
// clockwise.
bool Clockwise(const ScreenVertex* t) {
  const int64_t x0 = ToFixed(t[0].x), y0 = ToFixed(t[0].y);
  const int64_t area = (ToFixed(t[1].x) - x0) * (ToFixed(t[2].y) - y0) - (ToFixed(t[1].y) - y0) * (ToFixed(t[2].x) - x0);
  return area > 0;
}

bool Culled(DWORD cullMode, bool clockwise) {
  return (cullMode == D3DCULL_CCW && !clockwise) || (cullMode == D3DCULL_CW && clockwise);
}

// Corner index: bit 0 is set at the right edge, bit 1 at the bottom, so 0 is top left, 1 top
// right, 2 bottom left, 3 bottom right. The corners point into `v`, which must outlive the quad.
bool FindQuad(const ScreenVertex* v, Quad* quad) {
  float xs[2] = {v[0].x, v[0].x}, ys[2] = {v[0].y, v[0].y};
  for (int i = 0; i < 6; ++i) {
    xs[0] = std::min(xs[0], v[i].x);
    xs[1] = std::max(xs[1], v[i].x);
    ys[0] = std::min(ys[0], v[i].y);
    ys[1] = std::max(ys[1], v[i].y);
  }
  // With no width or height, the left and right (or top and bottom) corners could not be told
  // apart below.
  if (xs[0] == xs[1] || ys[0] == ys[1]) return false;
  int seenInA = 0, seenInB = 0;
  for (int i = 0; i < 4; ++i) quad->corner[i] = nullptr;
  for (int i = 0; i < 6; ++i) {
    // Exact comparison: a vertex even slightly off the bounding box's edges means the shape is not
    // an axis-aligned rectangle.
    if (v[i].x != xs[0] && v[i].x != xs[1]) return false;
    if (v[i].y != ys[0] && v[i].y != ys[1]) return false;
    const int index = (v[i].x == xs[1] ? 1 : 0) + (v[i].y == ys[1] ? 2 : 0);
    // The quad keeps one vertex for each corner, so two triangles that meet there with different
    // colours or coordinates cannot be represented.
    if (quad->corner[index] && !SameVertex(*quad->corner[index], v[i])) return false;
    quad->corner[index] = &v[i];
    (i < 3 ? seenInA : seenInB) |= 1 << index;
  }
  auto bits = [](int mask) { return __builtin_popcount(unsigned(mask)); };
  // Each triangle needs three distinct corners, and together they must reach all four (mask 15).
  if (bits(seenInA) != 3 || bits(seenInB) != 3 || (seenInA | seenInB) != 15) return false;
  // The two shared corners must be opposite, or the triangles overlap.
  const int shared = seenInA & seenInB;
  // Corners 0, 1, 2 (mask 7) and 2, 1, 3 (mask 14) share mask 6, a diagonal. Corners 0, 1, 2 and
  // 0, 1, 3 share mask 3, the top edge, and are refused.
  return shared == (1 | 8) || shared == (2 | 4);
}

// Gives the index of the one stage that reads a texture, -1 when none does, -2 when several do.
int SingleTextureStage(const DrawState& state, int enabledStages) {
  int found = -1;
  for (int i = 0; i < enabledStages; ++i) {
    if (!StageReadsTexture(state.stages[i])) continue;
    if (found >= 0) return -2;
    found = i;
  }
  return found;
}

// One rhw at all corners rules out perspective, so u can be worked out per column and v per row: u
// must agree along the left and right edges, v along the top and bottom ones. A set the vertices
// do not carry has nothing to check.
bool AttributesSeparable(const Quad& q, int set, int texCoordSets) {
  for (int i = 1; i < 4; ++i)
    for (int c = 0; c < 4; ++c)
      if (q.corner[i]->diffuse[c] != q.corner[0]->diffuse[c] || q.corner[i]->rhw != q.corner[0]->rhw) return false;
  if (set < 0 || set >= texCoordSets) return true;
  auto u = [&](int i) { return q.corner[i]->tex[set][0]; };
  auto v = [&](int i) { return q.corner[i]->tex[set][1]; };
  return u(0) == u(2) && u(1) == u(3) && v(0) == v(1) && v(2) == v(3);
}

// The pixels whose centres the quad covers, inside `clip`.
PixelRect QuadArea(const Quad& quad, const PixelRect& clip) {
  // Rounds up, and serves both for the first pixel inside and the first one past the end, so quads
  // sharing an edge neither overlap nor leave a gap.
  auto firstCentre = [](float edge) { return int((ToFixed(edge) + 255) >> kSubPixelBits); };
  const PixelRect rect{firstCentre(quad.corner[0]->x), firstCentre(quad.corner[0]->y),
                       firstCentre(quad.corner[3]->x), firstCentre(quad.corner[3]->y)};
  return Intersect(rect, clip);
}

// The first and last texel a quad's axis reads over pixels [from, to) with a weight: the texel
// positions move monotonically along the axis, so those of its end pixels bound them all; a linear
// filter mixes in the texel after the last one only where the last position has a fraction (with
// none, the mix gives the texel itself whatever lies after it).
std::pair<int, int> AxisTexelReach(bool linear, int size, double c0, double c1, double p0, double p1, int from,
                                   int to) {
  const int32_t a = AxisTexelPosition(size, c0, c1, p0, p1, from);
  // `to` is exclusive, so the range must hold at least one pixel. The coordinates may run
  // backwards (a mirrored picture), hence the min and max below.
  const int32_t b = AxisTexelPosition(size, c0, c1, p0, p1, to - 1);
  const int32_t last = std::max(a, b);
  const bool mixesNext = linear && (last & 255) != 0;
  return {FirstTexel(linear, std::min(a, b)), FirstTexel(linear, last) + (mixesNext ? 1 : 0)};
}

// Whether every texel the quad's texture stage reads over `area` is opaque: all of its texture's,
// or those of the texture's opaque part it reads inside (a picture's tile beside the clear rest).
bool QuadReadsOpaqueTexels(const DrawState& state, int textureStage, const Quad& quad, const PixelRect& area) {
  if (textureStage < 0) return false;
  const StageState& stage = state.stages[textureStage];
  const TexelView& view = stage.texture;
  if (!view.Valid()) return false;
  if (view.AllOpaque()) return true;
  const int set = int(stage.texCoordIndex & 0xFFFF);
  // An empty area has no end pixel for AxisTexelReach to look at.
  if (view.opaqueWidth == 0 || set >= state.texCoordSets || area.Empty()) return false;
  const auto [left, right] = AxisTexelReach(stage.Linear(), view.width, quad.corner[0]->tex[set][0],
                                            quad.corner[1]->tex[set][0], quad.corner[0]->x, quad.corner[1]->x,
                                            area.left, area.right);
  const auto [top, bottom] = AxisTexelReach(stage.Linear(), view.height, quad.corner[0]->tex[set][1],
                                            quad.corner[2]->tex[set][1], quad.corner[0]->y, quad.corner[2]->y,
                                            area.top, area.bottom);
  // A reach below 0 or past the opaque part gives false, so reads that wrap or clamp there are not
  // taken for opaque.
  return view.OpaqueOver(left, right, top, bottom);
}

// One corner stands for the whole quad, which holds only once AttributesSeparable has found the
// colour constant.
uint32_t QuadDiffuse(const Quad& quad) {
  double diffuse[4];
  for (int c = 0; c < 4; ++c) diffuse[c] = quad.corner[0]->diffuse[c];
  return DiffuseFromAttributes(diffuse);
}

// A quad with several textures, where its stages make a TexelRecipe; false (nothing drawn) otherwise.
bool DrawRecipeQuad(const DrawState& state, int enabledStages, const Quad& quad, const PixelRect& clip) {
  // Taken from one corner before the colour is known to be constant; the loop below checks that
  // before anything is drawn.
  const uint32_t diffuse = QuadDiffuse(quad);
  TexelRecipe recipe;
  if (!RecipeOf(state, enabledStages, diffuse, &recipe)) return false;
  for (const StageTerm* term : {&recipe.color, &recipe.alpha}) {
    const int set = term->stage >= 0 ? int(state.stages[term->stage].texCoordIndex & 0xFFFF) : -1;
    // FindQuadDraw returns before this test for several textures, so it is made here for each
    // stage the recipe names. A term without a stage still has its diffuse and rhw checked.
    if (!AttributesSeparable(quad, set, state.texCoordSets)) return false;
  }
  const PixelRect area = QuadArea(quad, clip);
  // True although nothing is drawn: the quad is dealt with, and false would send it down another
  // path.
  if (area.Empty()) return true;
  QuadScratch ownScratch;
  RecipeQuadDrawer(state, enabledStages, recipe, diffuse, quad, area, t_drawScratchGone ? ownScratch : t_drawScratch.quad)
      .Draw();
  return true;
}

}  // namespace

namespace {

// A quad as DrawQuadFast takes it: its corners, the enabled stages, the one stage that reads a
// texture (-1: none) and that stage's coordinate set.
struct QuadDraw {
  // Its corners point into the caller's vertices.
  Quad quad;
  int enabledStages = 0, textureStage = -1, set = -1;
};
// kOneTexture also covers quads with no texture at all.
enum class QuadForm { kNone, kSeveralTextures, kOneTexture };

QuadForm FindQuadDraw(const DrawState& state, const ScreenVertex* vertices, QuadDraw* draw) {
  if (state.pixelShader || !FindQuad(vertices, &draw->quad)) return QuadForm::kNone;
  // The triangles can wind differently, so both are tested. If either is culled the quad is
  // refused, as the other may still have to be drawn alone.
  if (Culled(state.cullMode, Clockwise(vertices)) || Culled(state.cullMode, Clockwise(vertices + 3))) return QuadForm::kNone;
  draw->enabledStages = EnabledStageCount(state);
  draw->textureStage = SingleTextureStage(state, draw->enabledStages);
  if (draw->textureStage == -2) return QuadForm::kSeveralTextures;
  // A stage with no texture bound reads white (a fill drawn after a picture): one colour again.
  if (draw->textureStage >= 0 && !state.stages[draw->textureStage].texture.Valid()) draw->textureStage = -1;
  // Only the low 16 bits hold the set's index; the rest are flags.
  draw->set = draw->textureStage >= 0 ? int(state.stages[draw->textureStage].texCoordIndex & 0xFFFF) : -1;
  return AttributesSeparable(draw->quad, draw->set, state.texCoordSets) ? QuadForm::kOneTexture : QuadForm::kNone;
}

// The drawer works in `scratch`, which must outlive it. A textured quad also needs SetAxes before
// the drawer is used.
QuadDrawer MakeQuadDrawer(const DrawState& state, const QuadDraw& draw, const PixelRect& area, QuadScratch& scratch) {
  return QuadDrawer(state, draw.enabledStages, draw.textureStage, QuadDiffuse(draw.quad), area,
                    QuadReadsOpaqueTexels(state, draw.textureStage, draw.quad, area), scratch);
}

}  // namespace

bool DrawQuadFast(const DrawState& state, const ScreenVertex* vertices, const PixelRect& clip) {
  QuadDraw draw;
  switch (FindQuadDraw(state, vertices, &draw)) {
    case QuadForm::kNone: return false;
    case QuadForm::kSeveralTextures: return DrawRecipeQuad(state, draw.enabledStages, draw.quad, clip);
    case QuadForm::kOneTexture: break;
  }
  const PixelRect area = QuadArea(draw.quad, clip);
  if (area.Empty()) return true;
  QuadScratch ownScratch;
  QuadDrawer drawer = MakeQuadDrawer(state, draw, area, t_drawScratchGone ? ownScratch : t_drawScratch.quad);
  if (draw.textureStage >= 0) drawer.SetAxes(draw.quad, draw.set);
  drawer.Draw();
  return true;
}

// Builds the drawer DrawQuadFast would use and asks it for its row texels and diffuse, without
// drawing.
std::optional<WholeTargetBlend> WholeTargetBlend::Find(const DrawState& state, std::span<const ScreenVertex> triangles) {
  QuadDraw draw;
  if (triangles.size() != 6 || FindQuadDraw(state, triangles.data(), &draw) != QuadForm::kOneTexture ||
      draw.textureStage < 0)
    return std::nullopt;
  const PixelRect whole{0, 0, state.target.width, state.target.height};
  const PixelRect area = QuadArea(draw.quad, state.scissor);
  // A scissor or quad one pixel short of the target's edge is enough to refuse, since BlendRow
  // relies on texels for whole rows.
  if (area.left != whole.left || area.top != whole.top || area.right != whole.right || area.bottom != whole.bottom)
    return std::nullopt;
  QuadScratch scratch;
  QuadDrawer drawer = MakeQuadDrawer(state, draw, area, scratch);
  drawer.SetAxes(draw.quad, draw.set);
  WholeTargetBlend blend;
  // An opaque one (alpha 255) covers what lies under it: the draws there are left out instead.
  if (!drawer.BlendsTextureRows(&blend.m_RowTexels, &blend.m_Diffuse) || blend.m_Diffuse >> 24 == 255)
    return std::nullopt;
  // The state and vertices are copied because the blend may be carried out after the caller's own
  // have gone.
  blend.m_State = state;
  blend.m_TextureStage = draw.textureStage;
  std::copy(triangles.begin(), triangles.end(), blend.m_Triangles.begin());
  blend.m_Kernel = SpanKernelsFor(state.useAvx2).opaqueSourceOverCopy;
  return blend;
}

// Errs towards empty: with `opaqueColours`, an area is given only where full alpha can be shown,
// and a quad with several textures gives none.
PixelRect QuadPixels(const DrawState& state, std::span<const ScreenVertex> triangles, bool opaqueColours) {
  QuadDraw draw;
  if (triangles.size() != 6 || FindQuadDraw(state, triangles.data(), &draw) != QuadForm::kOneTexture) return {};
  const PixelRect area = QuadArea(draw.quad, state.scissor);
  if (!opaqueColours) return area;
  const uint32_t diffuse = QuadDiffuse(draw.quad);
  if (draw.textureStage < 0)
    return (UntexturedColor(state, draw.enabledStages, diffuse) >> 24) == 0xFFu ? area : PixelRect{};
  const Combiner combiner = ChooseCombiner(state, draw.enabledStages, diffuse);
  // The general combiner's resulting alpha is not worked out here, so it counts as not opaque.
  if (combiner == Combiner::kGeneral || !QuadReadsOpaqueTexels(state, draw.textureStage, draw.quad, area)) return {};
  // Opaque texels times a diffuse alpha of 128 come out translucent.
  if (combiner == Combiner::kModulateDiffuse && (diffuse >> 24) != 0xFFu) return {};
  return area;
}

// Does no culling and no clipping to the scissor itself: `area` and `setup` must already reflect
// both.
bool DrawTriangleFast(const DrawState& state, const TriangleSetup& setup, const PixelRect& area) {
  if (state.pixelShader) return false;
  const int enabledStages = EnabledStageCount(state);
  const int textureStage = SingleTextureStage(state, enabledStages);
  if (textureStage == -2) return false;
  TriangleScratch ownScratch;
  TriangleDrawer(state, setup, enabledStages, textureStage, t_drawScratchGone ? ownScratch : t_drawScratch.triangle)
      .Draw(area);
  return true;
}

}  // namespace vost::d3d8
