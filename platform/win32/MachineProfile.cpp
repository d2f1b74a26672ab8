/*
 * Reports texture memory in bytes: a nonzero override wins, otherwise the environment is read on
 * each call.
 */
#include "platform/win32/MachineProfile.h"

#include <atomic>
#include <cstdlib>

namespace {
constexpr DWORD kDefaultTextureMemoryMb = 256;
std::atomic<DWORD> g_OverrideBytes{0};

DWORD TextureMemoryFromEnvironment() {
  const char* text = std::getenv("VOST_TEXTURE_MEMORY_MB");
  long mb = text ? std::strtol(text, nullptr, 10) : 0;
  // 4095 MB is the largest whole count that fits 32 bits; 4096 would wrap to 0.
  if (mb <= 0 || mb > 4095) mb = kDefaultTextureMemoryMb;
  return static_cast<DWORD>(mb) * 1024u * 1024u;
}
}  // namespace

DWORD VostGetTextureMemoryBytes() {
  DWORD pinned = g_OverrideBytes.load();
  return pinned ? pinned : TextureMemoryFromEnvironment();
}

void VostSetTextureMemoryBytes(DWORD bytes) { g_OverrideBytes.store(bytes); }
