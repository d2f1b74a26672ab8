// A raw pointer that owns what it points to, where a design keeps one (docs/style.md names each
// and who deletes it): gsl::owner<T*> is T* itself, named so for the reader and for clang-tidy's
// cppcoreguidelines-owning-memory (the style_owners test), which refuses a delete through, a new
// into, and a function handing out new memory as, any pointer not so named. Written as the C++ Core
// Guidelines' support library writes it; that check knows the name only in namespace gsl.
#pragma once

#include <type_traits>

namespace gsl {

template <class T, class = std::enable_if_t<std::is_pointer_v<T>>>
using owner = T;

}  // namespace gsl
