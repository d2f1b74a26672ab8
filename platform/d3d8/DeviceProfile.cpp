/*
 * Builds the simulated card's settings from fixed defaults overlaid by environment variables,
 * which GetProfile reads afresh on each call. A profile pinned by SetProfile replaces both as a
 * whole. The mutex guards the pinned copy, and callers receive a copy of their own, so a later
 * SetProfile does not alter one already handed out.
 */
#include "platform/d3d8/DeviceProfile.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace vost::d3d8 {

unsigned AvailableProcessors() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return unsigned(CPU_COUNT(&allowed));
  // The standard lets hardware_concurrency return 0 when the count is unknown, so at least one
  // processor is reported.
  return std::max(1u, std::thread::hardware_concurrency());
}

const char* UnreadEnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return nullptr;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // The whole text must be consumed: "8" is read, while "8x" stops at the x and "-1" is negative.
  // Overflow shows only in errno, which is why it is cleared before the call.
  return end && *end == '\0' && value >= 0 && errno == 0 ? nullptr : text;
}

namespace {
std::mutex g_Mutex;
std::optional<DeviceProfile> g_Pinned;

// The number the variable gives; `fallback` when it is unset, empty or not a number from 0 up.
long EnvironmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text || UnreadEnvironmentNumber(name)) return fallback;
  return std::strtol(text, nullptr, 10);
}

DWORD PixelShaderFromEnvironment(DWORD fallback) {
  const char* text = std::getenv("VOST_D3D8_PIXEL_SHADER");
  if (!text) return fallback;
  if (std::strcmp(text, "none") == 0 || std::strcmp(text, "0") == 0) return 0;
  // "1.1" gives D3DPS_VERSION(1, 1); "1.5" and "2.0" fail the test and keep the fallback.
  if (std::strlen(text) == 3 && text[0] == '1' && text[1] == '.' && text[2] >= '0' && text[2] <= '4')
    return D3DPS_VERSION(1, DWORD(text[2] - '0'));
  return fallback;
}
FrameShortcut FrameShortcutFromEnvironment(FrameShortcut fallback) {
  const char* text = std::getenv("VOST_D3D8_FRAME_SHORTCUT");
  if (!text) return fallback;
  if (std::strcmp(text, "off") == 0 || std::strcmp(text, "0") == 0) return FrameShortcut::kOff;
  if (std::strcmp(text, "verify") == 0) return FrameShortcut::kVerify;
  // "on" has no case of its own: it lands here and keeps the default, kOn.
  return fallback;
}
}  // namespace

DeviceProfile DefaultProfile() {
  // The braces zero what is not set below: no refused device types or formats, rasterThreads 0,
  // and frameShortcut kOn, whose value is 0.
  DeviceProfile p{};
  p.pixelShaderVersion = D3DPS_VERSION(1, 4);
  p.vertexShaderVersion = D3DVS_VERSION(1, 1);
  p.maxTextureBlendStages = 8;
  p.maxTextureSize = 2048;
  p.squareOnly = FALSE;
  p.powerOfTwoOnly = FALSE;
  p.hardwareVertexProcessing = TRUE;
  p.defersLastBlend = TRUE;
  p.windowWidth = 800;
  p.windowHeight = 600;
  return p;
}

DeviceProfile GetProfile() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (g_Pinned) return *g_Pinned;
  DeviceProfile p = DefaultProfile();
  p.pixelShaderVersion = PixelShaderFromEnvironment(p.pixelShaderVersion);
  // Turning pixel shaders off takes vertex shaders away as well, so "none" describes a card
  // without either.
  if (p.pixelShaderVersion == 0) p.vertexShaderVersion = 0;
  p.maxTextureBlendStages = DWORD(EnvironmentNumber("VOST_D3D8_BLEND_STAGES", p.maxTextureBlendStages));
  p.maxTextureSize = DWORD(EnvironmentNumber("VOST_D3D8_MAX_TEXTURE", p.maxTextureSize));
  p.squareOnly = EnvironmentNumber("VOST_D3D8_SQUARE_ONLY", 0) != 0;
  p.rasterThreads = UINT(EnvironmentNumber("VOST_D3D8_THREADS", 0));
  p.frameShortcut = FrameShortcutFromEnvironment(p.frameShortcut);
  p.defersLastBlend = EnvironmentNumber("VOST_D3D8_DEFER_BLEND", 1) != 0;
  return p;
}

void SetProfile(const DeviceProfile* profile) {
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (profile) g_Pinned = *profile;
  else g_Pinned.reset();
}

}  // namespace vost::d3d8
