# The layer check on a tree of its own, parsed by clang's indexer from compile commands written
# here: an upward include in every form the preprocessor takes (through a macro, after a comment,
# as a digraph, over a continued line, from an `.inc` file, from a header no source reads), an
# upward declaration in every form the parser takes (over two lines, after a block comment, as a
# default template argument, made by a macro, with an attribute, a template, a namesake of a lower
# folder's class, an opaque enumeration, a prototype written by hand and called), a folder of the
# same layer, files and folders the table does not name; beside what it allows (a lower layer, a
# namesake in another namespace, a test's support layer, the sources of a unity batch), and a
# source the parse cannot read; exactly the broken ones reported. A table listing a folder twice.
#   cmake -DSOURCE=<source folder> -DBUILD=<scratch folder> -DINDEXER=<c-index-test> -P LayerCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/TextMatching.cmake)
# The tree lies in a folder whose path holds blanks and Japanese and is long enough for CMake to
# break its messages' lines, as a checkout's may.
set(tree "${BUILD}/layer check/日本語の 長い フォルダ名")
file(REMOVE_RECURSE ${tree})
function(tree_file path text)
  file(WRITE ${tree}/${path} "${text}")
endfunction()

tree_file(cmake/Layers.txt [[
# lowest first
low:          lib/low
mid:          mid mid/twin
              lib/mid
support kit:  kit
top:          top
]])

# The top layer: a class, a class template defined on one line, an enumeration, a function, and a
# namesake of a lower folder's class.
tree_file(top/Top.h [[
#pragma once
namespace top {
class TopThing {
 public:
  int value = 0;
};
template <class T> class Box { public: T held; };
enum class Mode { kOne, kTwo };
void TopCall(int times);
struct Shared {
  int top = 0;
};
}  // namespace top
]])
tree_file(top/Top.cpp [[
#include "top/Top.h"
#include "kit/Kit.h"
#include "mid/Mid.h"
namespace top {
void TopCall(int) {}
}  // namespace top
]])

# The lowest layer includes the top one in each form the preprocessor takes.
tree_file(lib/low/IncludeMacro.h [[
#define LOW_TOP_HEADER "top/Top.h"
#include LOW_TOP_HEADER
#undef LOW_TOP_HEADER
]])
tree_file(lib/low/IncludeComment.h [[
#include /* the top layer */ "top/Top.h"
]])
tree_file(lib/low/IncludeDigraph.h [[
%:include "top/Top.h"
]])
tree_file(lib/low/IncludeContinued.h [[
#\
include "top/Top.h"
]])
tree_file(lib/low/Table.inc [[
#include "top/Top.h"
]])
tree_file(lib/low/IncludeFragment.h [[
#include "Table.inc"
]])
tree_file(lib/low/Unread.h [[
#include "lib/low/Low.h"
#include "top/Top.h"
]])
tree_file(lib/low/Includes.cpp [[
#include "lib/low/IncludeMacro.h"
#include "lib/low/IncludeComment.h"
#include "lib/low/IncludeDigraph.h"
#include "lib/low/IncludeContinued.h"
#include "lib/low/IncludeFragment.h"
#include "lib/low/Low.h"
]])

# The lowest layer's own classes: a namesake of the top layer's `Shared` and of its `TopThing`, in
# namespaces of their own.
tree_file(lib/low/Low.h [[
#pragma once
namespace low {
struct Shared {
  int low = 0;
};
class TopThing {
 public:
  Shared shared;
};
}  // namespace low
namespace other {
class TopThing;
}  // namespace other
]])

# The lowest layer declares the top layer's entities, without an include, in each form the parser
# takes; beside namesakes of its own.
tree_file(lib/low/Names.h [=[
#pragma once
#include "lib/low/Low.h"
namespace top {
class
    TopThing;
/* the top layer's */ class TopThing;
}  // namespace top
namespace top {
template <class T = class TopThing> struct Holder {};
#define LOW_DECLARE(name) class name;
LOW_DECLARE(TopThing)
#undef LOW_DECLARE
class [[deprecated]] TopThing;
template <class T> class Box;
struct Shared;
enum class Mode;
void TopCall(int times);
}  // namespace top
namespace low {
inline void UseOwn(const Shared& shared, other::TopThing* elsewhere, TopThing* own) {
  (void)shared, (void)elsewhere, (void)own;
}
}  // namespace low
]=])
tree_file(lib/low/Names.cpp [[
#include "lib/low/Names.h"
namespace low {
void CallUp() {
  top::TopCall(2);
}
}  // namespace low
]])

# A test of the lowest layer uses the support layer; a test of the middle one the top layer.
tree_file(lib/low/tests/LowTest.cpp [[
#include "lib/low/Low.h"
#include "kit/Kit.h"
kit::KitThing thing;
]])
tree_file(mid/tests/MidTest.cpp [[
#include "kit/Kit.h"
#include "top/Top.h"
top::TopThing upper;
]])

# The middle layer: a folder that includes a sibling of its layer, and another that names one; two
# sources compiled as one unity batch.
tree_file(mid/Mid.h [[
#pragma once
#include "lib/low/Low.h"
namespace mid {
class MidThing {
 public:
  low::Shared shared;
};
}  // namespace mid
]])
tree_file(mid/Mid.cpp [[
#include "mid/Mid.h"
#include "mid/twin/Twin.h"
]])
tree_file(mid/Other.cpp [[
#include "mid/Mid.h"
namespace mid {
void Keep(class twin::TwinThing* twin);
}  // namespace mid
]])
tree_file(mid/twin/Twin.h [[
#pragma once
#include "lib/low/Low.h"
namespace twin {
struct TwinThing {
  low::TopThing low;
};
}  // namespace twin
]])
tree_file(mid/twin/Twin.cpp [[
#include "mid/twin/Twin.h"
]])
tree_file(lib/mid/Deep.cpp [[
#include "../low/Low.h"
#include "../../top/Top.h"
#include "lib/stray/Stray.h"
]])
tree_file(lib/stray/Stray.h [[
#pragma once
]])
tree_file(mid/newpart/New.cpp [[
#include "mid/Mid.h"
]])
tree_file(lib/low/Broken.cpp [[
#include "lib/low/Missing.h"
]])
tree_file(kit/Kit.h [[
#pragma once
#include "mid/Mid.h"
namespace kit {
struct KitThing {
  mid::MidThing mid;
};
}  // namespace kit
]])

# The build's compile commands: each source alone, and mid's two sources as one unity batch, each
# with the test programs' precompiled header, which clang cannot read (the check leaves it out).
set(build ${tree}/build)
set(batch ${build}/mid/CMakeFiles/mid.dir/Unity/unity_0_cxx.cxx)
file(WRITE ${batch} "#include \"${tree}/mid/Mid.cpp\"\n#include \"${tree}/mid/Other.cpp\"\n")
set(pch ${build}/CMakeFiles/tests.dir/cmake_pch.hxx)
file(WRITE ${pch} "#error the precompiled header was read\n")
set(commands "")
foreach(source IN ITEMS top/Top.cpp lib/low/Includes.cpp lib/low/Names.cpp lib/low/tests/LowTest.cpp
                        mid/tests/MidTest.cpp mid/twin/Twin.cpp lib/mid/Deep.cpp mid/newpart/New.cpp
                        lib/low/Broken.cpp ${batch})
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${tree})
  list(APPEND commands "{\"directory\": \"${build}\", \"file\": \"${source}\",
  \"command\": \"/usr/bin/c++ \\\"-I${tree}\\\" -std=c++20 -Winvalid-pch -include \\\"${pch}\\\" -o object.o -c \\\"${source}\\\"\"}")
endforeach()
list(JOIN commands ",\n" commands)
file(WRITE ${build}/compile_commands.json "[\n${commands}\n]\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -DBUILD=${build} -DINDEXER=${INDEXER}
                        -P ${SOURCE}/cmake/LayerCheck.cmake
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
vost_message_words("${output}" words)
set(low "lib/low (layer 1, low)")
set(mid "mid (layer 2, mid)")
set(top "top (layer 4, top)")
set(up "${top}, a higher layer")
set(expected
  "lib/low/IncludeMacro.h:2: includes top/Top.h: ${low} may not include ${up}"
  "lib/low/IncludeComment.h:1: includes top/Top.h: ${low} may not include ${up}"
  "lib/low/IncludeDigraph.h:1: includes top/Top.h: ${low} may not include ${up}"
  "lib/low/IncludeContinued.h:1: includes top/Top.h: ${low} may not include ${up}"
  "lib/low/Table.inc:1: includes top/Top.h: ${low} may not include ${up}"
  "lib/low/Unread.h:2: includes top/Top.h: ${low} may not include ${up}"
  "lib/low/Names.h:5: names top::TopThing of top: ${low} may not name ${up}"
  "lib/low/Names.h:6: names top::TopThing of top: ${low} may not name ${up}"
  "lib/low/Names.h:9: names top::TopThing of top: ${low} may not name ${up}"
  "lib/low/Names.h:11: names top::TopThing of top: ${low} may not name ${up}"
  "lib/low/Names.h:13: names top::TopThing of top: ${low} may not name ${up}"
  "lib/low/Names.h:14: names top::Box of top: ${low} may not name ${up}"
  "lib/low/Names.h:15: names top::Shared of top: ${low} may not name ${up}"
  "lib/low/Names.h:16: names top::Mode of top: ${low} may not name ${up}"
  "lib/low/Names.h:17: names top::TopCall of top: ${low} may not name ${up}"
  "lib/low/Names.cpp:4: names top::TopCall of top: ${low} may not name ${up}"
  "mid/Mid.cpp:2: includes mid/twin/Twin.h: ${mid} may not include mid/twin (layer 2, mid), a folder of its own layer"
  "mid/Other.cpp:3: names twin::TwinThing of mid/twin: ${mid} may not name mid/twin (layer 2, mid), a folder of its own layer"
  "mid/tests/MidTest.cpp:2: includes top/Top.h: ${mid} may not include ${up}"
  "mid/tests/MidTest.cpp:3: names top::TopThing of top: ${mid} may not name ${up}"
  "lib/mid/Deep.cpp:2: includes ../../top/Top.h: lib/mid (layer 2, mid) may not include ${up}"
  "lib/mid/Deep.cpp:3: includes lib/stray/Stray.h, which is in no folder of the layer table"
  "lib/stray/Stray.h: is in no folder of the layer table"
  "lib/low/Broken.cpp:1:10: fatal error: 'lib/low/Missing.h' file not found (the parse failed: the layer check cannot see this source)"
  "mid/newpart/: holds sources, but the layer table names it on no line (the other folders of mid are listed, each in its layer)")
string(REGEX MATCHALL "[^\n]*: [^\n]*(layer|table)[^\n]*" reported "${words}")
list(FILTER reported EXCLUDE REGEX "cross the layer table")
list(SORT reported)
list(SORT expected)
if(NOT failed OR NOT reported STREQUAL expected)
  string(REPLACE ";" "\n  " reported "${reported}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "The layer check reported (exit ${failed}):\n  ${reported}\nbut should have reported:\n  ${expected}\n${output}")
endif()

# A folder the table lists twice stops the check before any parse (the build reads the table with
# the same rows, and stops the same way).
file(WRITE ${tree}/Twice.txt "low: lib/low\ntop: top\n     lib/low\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -DBUILD=${build} -DINDEXER=${INDEXER}
                        -DTABLE=${tree}/Twice.txt -P ${SOURCE}/cmake/LayerCheck.cmake
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
vost_message_words("${output}" words)
if(NOT failed OR NOT words MATCHES "Twice\\.txt: lib/low is listed twice")
  message(FATAL_ERROR "A folder listed twice was not refused (exit ${failed}):\n${output}")
endif()
