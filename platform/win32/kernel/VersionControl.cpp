#include "platform/win32/kernel/VersionControl.h"

#include "platform/win32/kernel/SystemApi.h"

#include <mutex>

namespace vost::kernel {
namespace {

struct PinnedVersion {
  std::mutex m_Lock;
  bool m_IsPinned = false;
  VostWindowsVersion m_Version{};
};

PinnedVersion& Pinned() {
  static auto* pinned = new PinnedVersion;
  return *pinned;
}

}  // namespace
}  // namespace vost::kernel

VostWindowsVersion VostGetWindowsVersion() {
  auto& pinned = vost::kernel::Pinned();
  std::lock_guard<std::mutex> lock(pinned.m_Lock);
  if (pinned.m_IsPinned) return pinned.m_Version;
  return VostWindowsVersion{10, 0, 19045, VER_PLATFORM_WIN32_NT, 0};
}

void VostPinWindowsVersion(const VostWindowsVersion* version) {
  auto& pinned = vost::kernel::Pinned();
  std::lock_guard<std::mutex> lock(pinned.m_Lock);
  pinned.m_IsPinned = version != nullptr;
  if (version) pinned.m_Version = *version;
}
