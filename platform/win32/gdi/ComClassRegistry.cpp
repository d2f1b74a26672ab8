/*
 * Keeps one process-wide list of class ids and their factories, and creates objects by looking a
 * factory up and calling it. A single lock guards the list, but it is released before the factory
 * runs, so a factory may itself create or register classes.
 */
#include "platform/win32/gdi/ComClassRegistry.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex g_Lock;
// Built on first use, so registrations made during static initialisation find it ready.
std::vector<std::pair<CLSID, VostComClassFactory>>& Classes() {
  static std::vector<std::pair<CLSID, VostComClassFactory>> classes;
  return classes;
}

VostComClassFactory Find(REFCLSID clsid) {
  std::lock_guard<std::mutex> guard(g_Lock);
  for (const auto& [id, factory] : Classes())
    if (id == clsid) return factory;
  return nullptr;
}

}  // namespace

void VostRegisterComClass(REFCLSID clsid, VostComClassFactory factory) {
  std::lock_guard<std::mutex> guard(g_Lock);
  auto& classes = Classes();
  for (auto it = classes.begin(); it != classes.end(); ++it)
    if (it->first == clsid) {
      classes.erase(it);
      break;
    }
  if (factory) classes.emplace_back(clsid, factory);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  VostComClassFactory factory = Find(clsid);
  if (!factory || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  return factory(iid, object);
}
