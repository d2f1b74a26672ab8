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

// The libraries, opened on the first call; null when one of them cannot be.
void* const* OpenLibraries() {
  static void* handles[sizeof kLibraries / sizeof kLibraries[0]] = {};
  static const bool opened = [] {
    for (size_t i = 0; i < sizeof kLibraries / sizeof kLibraries[0]; ++i) {
      handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
      if (!handles[i]) return false;
    }
    return true;
  }();
  return opened ? handles : nullptr;
}

// A function is looked up in every library: each is exported by exactly one.
void* Find(void* const* handles, const char* name) {
  for (size_t i = 0; i < sizeof kLibraries / sizeof kLibraries[0]; ++i)
    if (void* found = dlsym(handles[i], name)) return found;
  return nullptr;
}

// Whether every function of `LIST` (an X-list above) was found, each stored into the variable
// `functions` of the function using it.
#define VOST_MOVIE_RESOLVE_ALL(LIST)                  \
  [] {                                                \
    void* const* handles = OpenLibraries();           \
    if (!handles) return false;                       \
    bool complete = true;                             \
    LIST(VOST_MOVIE_RESOLVE)                          \
    return complete;                                  \
  }()
#define VOST_MOVIE_RESOLVE(member, name)                                                  \
  functions.member = reinterpret_cast<decltype(functions.member)>(Find(handles, #name)); \
  complete = complete && functions.member;

}  // namespace

const MovieLibraries* LoadMovieLibraries() {
  static MovieLibraries functions{};
  static const bool loaded = [] {
    const bool complete = VOST_MOVIE_RESOLVE_ALL(VOST_MOVIE_FUNCTIONS);
    // Damaged movies are reported through results; the libraries' warnings stay quiet.
    if (complete) functions.avLogSetLevel(AV_LOG_ERROR);
    return complete;
  }();
  return loaded ? &functions : nullptr;
}

const MovieWriterLibraries* LoadMovieWriterLibraries() {
  static MovieWriterLibraries functions{};
  static const bool loaded = VOST_MOVIE_RESOLVE_ALL(VOST_MOVIE_WRITER_FUNCTIONS);
  return loaded ? &functions : nullptr;
}
#undef VOST_MOVIE_RESOLVE
#undef VOST_MOVIE_RESOLVE_ALL

}  // namespace vost::dshow
