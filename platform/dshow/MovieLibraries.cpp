#include "platform/dshow/MovieLibraries.h"

#include <dlfcn.h>

namespace vost::dshow {
namespace {

// The versions the sources were compiled against: another major version may change the calls.
#define VOST_SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)
// In dependency order; each opened library's own dependencies come with it.
constexpr const char* kLibraries[] = {
    VOST_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),     VOST_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    VOST_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),   VOST_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    VOST_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};
#undef VOST_SONAME

bool Load(MovieLibraries& functions) {
  void* handles[sizeof kLibraries / sizeof kLibraries[0]] = {};
  for (size_t i = 0; i < sizeof kLibraries / sizeof kLibraries[0]; ++i) {
    handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) return false;
  }
  // A function is looked up in every library: each is exported by exactly one.
  auto find = [&handles](const char* name) -> void* {
    for (void* handle : handles)
      if (void* found = dlsym(handle, name)) return found;
    return nullptr;
  };
  bool complete = true;
#define VOST_MOVIE_RESOLVE(member, name)                                        \
  functions.member = reinterpret_cast<decltype(functions.member)>(find(#name)); \
  complete = complete && functions.member;
  VOST_MOVIE_FUNCTIONS(VOST_MOVIE_RESOLVE)
#undef VOST_MOVIE_RESOLVE
  return complete;
}

}  // namespace

const MovieLibraries* LoadMovieLibraries() {
  static MovieLibraries functions{};
  static const bool loaded = [] {
    const bool complete = Load(functions);
    // Damaged movies are reported through results; the libraries' warnings stay quiet.
    if (complete) functions.avLogSetLevel(AV_LOG_ERROR);
    return complete;
  }();
  return loaded ? &functions : nullptr;
}

}  // namespace vost::dshow
