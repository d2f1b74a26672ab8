/*
 * Draws a still picture between two effects, flames behind it and an outline in front. Create
 * loads the three parts, Update passes the picture's position and scale on to the effects, and the
 * draw methods keep the order from back to front.
 */
#include "sdk/gamelibrary/cg/TalkCgImageAura.h"

#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::GameLibrary {

namespace {

// Folder + "\" + stem + what follows it.
std::string Beside(const std::string& fileName, const std::string& tail, bool withExtension) {
  std::string folder, name, stem, extension;
  SplitDirectoryAndName(fileName, folder, name);
  SplitExtension(fileName, stem, extension);
  return CollapseBackslashes(folder + "\\" + stem + tail + (withExtension ? extension : std::string()));
}

}  // namespace

CTalkCgImageAura::~CTalkCgImageAura() {
  m_Aura.Clear();
  m_Outline.Release();
  CTalkCgImageAura::Release();
}

std::string CTalkCgImageAura::AuraFileName(const std::string& fileName) { return Beside(fileName, ".txt", false); }

std::string CTalkCgImageAura::OutlineFileName(const std::string& fileName) { return Beside(fileName, "_ol.", true); }

bool CTalkCgImageAura::Create(const std::string& fileName, int flameKind) {
  Release();
  if (!Load(fileName, false)) return false;
  // Neither effect decides the result: without an outline the flames are not tried, and the
  // picture alone still makes a valid layer.
  if (m_Outline.Load(OutlineFileName(fileName))) m_Aura.Load(AuraFileName(fileName), flameKind);
  return true;
}

void CTalkCgImageAura::Release() {
  m_Aura.Clear();
  m_Outline.Release();
  CTalkCgImage::Release();
}

void CTalkCgImageAura::Update() {
  // The base updates first, so the effects follow the position it leaves for this frame.
  CTalkCgImage::Update();
  int x = 0, y = 0;
  GetPosition(&x, &y);
  // Outline and flames at the scale of the picture on this screen.
  const float scale = _ScreenFactor();
  m_Outline.SetPosition(x, y, scale);
  m_Outline.Update();
  m_Aura.BeginFrame(x, y, scale);
}

void CTalkCgImageAura::Draw() {
  // Without the screen effect the picture is still drawn, only without flames and outline.
  const bool effects = _IsScreenEffect();
  if (effects) m_Aura.Draw();
  CTalkCgImage::Draw();
  if (effects) m_Outline.Draw();
}

// Unlike Draw, this does not ask for the screen effect.
bool CTalkCgImageAura::DrawSmall() {
  m_Aura.Draw();
  CTalkCgImage::DrawSmall();
  m_Outline.Draw();
  return true;
}

}  // namespace VostGameSDK4th::GameLibrary
