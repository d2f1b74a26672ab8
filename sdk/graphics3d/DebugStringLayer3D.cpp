/*
 * Draws an overlay of labelled figures such as frame rate, GDI and USER objects and texture
 * memory. The constructor turns the labels and the ten digits into textures once, so a changed
 * number needs no new text. AddFrameTime fills a ring of frame times; Update recomputes the values
 * on every 16th call, but reads the keys and draws on each one.
 */
#include "sdk/graphics3d/DebugStringLayer3D.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/util/StringUtil.h"
#include "platform/win32/user/GuiResources.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Auxiliary {
namespace {

namespace G3D = Graphics::Graphics3D;

// A label's place here is its row on screen and its index in m_Values, so the order must match the
// row constants.
const char* const kLabels[CDebugStringLayer3D::kRowCount] = {
    "FPS                        :", "ProcessorTime[%]           :", "ProcessProcessorTime[%]    :",
    "Available Memory[KB]       :", "Handle Count               :", "Thread Count               :",
    "WorkingSet Memory[KB]      :", "WorkingSet Memory Peak[KB] :", "Private Memory[KB]         :",
    "Virtual Memory[KB]         :", "Virtual Memory Peak[KB]    :", "GDI Objects Count          :",
    "USER Objects Count         :", "D3DTexture Total Size[MB]  :",
};

constexpr float kLabelX = 10.0f, kValueX = 186.0f, kDigitStep = 10.0f;
constexpr int kRefreshPeriod = 16;
constexpr int kWindows2000Code = 8;

// One refresh counter for every overlay of the process (there is one).
int& RefreshCounter() {
  static int counter = 0;
  return counter;
}

float RowY(int row) { return 10.0f + 20.0f * float(row); }

}  // namespace

G3D::CTextureText* CDebugStringLayer3D::_MakeText(const std::string& text) {
  auto* texture = new G3D::CTextureText;
  texture->m_Font.SetFaceType(0);
  texture->m_Font.m_Height = 12;
  // Managed textures have a system memory copy, so the texts survive a device reset without being
  // made again.
  texture->SetText(text, 2, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  return texture;
}

CDebugStringLayer3D::CDebugStringLayer3D() {
  for (int digit = 0; digit < 10; ++digit) m_Digits[digit] = _MakeText(IntToString(digit));
  for (int row = 0; row < kRowCount; ++row) m_Labels[row] = _MakeText(kLabels[row]);
  DebugTrace("DebugLayer : [F6]Disable [F7]HalfVisible [F8]Visible");
}

CDebugStringLayer3D::~CDebugStringLayer3D() {
  for (G3D::CTextureText* label : m_Labels) delete label;
  for (G3D::CTextureText* digit : m_Digits) delete digit;
}

void CDebugStringLayer3D::AddFrameTime() {
  const DWORD time = m_FrameTimer.GetTime();
  // Whole-number division: a time of 16 gives 62, and 0 is shown as 1000 instead of dividing by
  // zero.
  m_LastRate = time ? int(1000 / time) : 1000;
  m_FrameTimes[m_FrameIndex] = time;
  m_FrameIndex = (m_FrameIndex + 1) % kFrameRing;
}

void CDebugStringLayer3D::_Refresh() {
  DWORD sum = 0;
  for (DWORD time : m_FrameTimes) sum += time;
  // The rate comes from the mean time, not from a mean of rates, so one slow frame weighs by its
  // length.
  const DWORD mean = sum / kFrameRing;
  m_Values[kFpsRow] = mean ? int(1000 / mean) : 1000;
  // No performance counters are read: rows 1 to 10 stay 0.
  for (int row = 1; row <= 10; ++row) m_Values[row] = 0;
  int servicePack = 0;
  const bool guiResources = GetOSVersionCode(servicePack) >= kWindows2000Code;
  m_Values[kGdiRow] = guiResources ? int(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) : 0;
  m_Values[kUserRow] = guiResources ? int(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) : 0;
  G3D::CD3DDeviceCaps* caps = G3D::CD3DDeviceReference::GetDeviceCaps();
  m_Values[kTextureRow] = caps ? caps->GetTextureMemory() >> 20 : 0;
}

void CDebugStringLayer3D::_ReadKeys() {
  const std::pair<int, int> kKeys[] = {{VK_F6, 0}, {VK_F7, 128}, {VK_F8, 255}};
  // The top bit means the key is down now. With several held the last in the table wins, so F8
  // beats F6; the alpha stays after the key is let go.
  for (const auto& [key, alpha] : kKeys)
    if (GetAsyncKeyState(key) & 0x8000) m_Alpha = alpha;
}

void CDebugStringLayer3D::_Draw() {
  // Alpha goes in the top byte over white: 128 gives 0x80FFFFFF.
  const D3DCOLOR color = (D3DCOLOR(m_Alpha) << 24) + 0xFFFFFF;
  for (int row = 0; row < kRowCapacity; ++row) {
    if (!m_Labels[row]) continue;
    const float y = RowY(row);
    m_Labels[row]->Draw(kLabelX, y, color);
    // Values are never negative; one that were would draw as 0.
    const int value = std::max(0, m_Values[row]);
    int digits = 1;
    // For 120, powers 10 and 100 pass and 1000 stops, giving 3 digits. The long long lets the
    // power go past the largest int without overflow.
    for (long long power = 10; power <= value; power *= 10) ++digits;
    const std::string text = IntToString(value);
    for (int i = 0; i < digits && i < int(text.size()); ++i)
      m_Digits[text[i] - '0']->Draw(kValueX + kDigitStep * float(i), y, color);
  }
}

void CDebugStringLayer3D::Update() {
  int& counter = RefreshCounter();
  // The counter starts at 0, so the first call already fills the values.
  if (counter == 0) _Refresh();
  counter = (counter + 1) % kRefreshPeriod;
  _ReadKeys();
  _Draw();
}

}  // namespace VostGameSDK4th::Base::Auxiliary
