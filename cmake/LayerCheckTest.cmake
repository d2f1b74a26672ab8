# The layer check on a tree of its own: each rule of the table broken once, beside includes it
# allows, in every include form (quoted, angled, relative to the including file), and by classes
# named in every form (a declaration of its own, a friend, a member, a parameter) beside namings it
# allows (its own layer's, a test's of a support layer, template parameters, enumerations,
# comments, strings), and exactly the broken ones reported.
#   cmake -DSOURCE=<source folder> -DBUILD=<scratch folder> -P LayerCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
set(tree ${BUILD}/layercheck)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/cmake/Layers.txt [[
# lowest first
low:          lib/low
mid:          mid mid/twin
              lib/mid
support kit:  kit
top:          top
]])
# file, then the lines it holds, "|" between lines and "%" for a semicolon (a list cannot hold one)
set(files
  "lib/low/Low.h|#pragma once|#include <top/Top.h>|#include <vector>|class TopThing%|struct Shared%|class Outside%|struct Shared {}%|class LowThing final : public Shared {|  friend class TopThing%|}%"
  "lib/low/Forms.h|struct Holder { class TopThing* top%  struct Shared* low% }%|void Use(class TopThing& top)%|struct Pair { class KitThing* kit% class TopThing* top% }%|template <class TopThing> struct Box {}%|template <typename T, class TopThing = T> void Pass(T)%|enum class TopThing { kOne }%|// a class TopThing in a comment|const char* kText = \"class TopThing\"%|/* class TopThing|   * class TopThing in a block comment */|struct Outer : Shared { struct TopThing* Find()% }%"
  "lib/low/tests/LowTest.cpp|#include \"lib/low/Low.h\"|#include \"kit/Kit.h\""
  "lib/mid/Mid.h|#include \"lib/low/Low.h\"|#include \"top/Top.h\""
  "lib/mid/Deep.cpp|#include \"../../top/Top.h\"|#include \"Mid.h\"|#include \"../low/Low.h\"|#include \"../../../outside/Far.h\""
  "lib/stray/Stray.h|#include \"lib/low/Low.h\""
  "mid/Mid.cpp|#include \"mid/Mid.h\"|#include \"mid/twin/Twin.h\"|#include \"kit/Kit.h\"|class TwinThing%"
  "mid/Mid.h|  #  include \"lib/low/Low.h\"|#include <vector>|#include \"Local.h\"|class LowThing%"
  "mid/twin/Twin.h|#include \"lib/mid/Mid.h\"|struct TwinThing {}%"
  "mid/tests/MidTest.cpp|#include \"kit/Kit.h\"|#include \"top/Top.h\"|#include \"lib/stray/Stray.h\"|class KitThing%|  struct TopThing%|void Use(struct KitThing* kit)%"
  "kit/Kit.h|#include \"mid/Mid.h\"|struct KitThing final : Base {}%"
  "top/Top.h|#include \"kit/Kit.h\"|#include \"mid/Mid.h\"|class TopThing|{}%|struct Shared {}%")
foreach(entry IN LISTS files)
  string(REPLACE "|" ";" parts "${entry}")
  list(POP_FRONT parts path)
  string(REPLACE ";" "\n" text "${parts}")
  string(REPLACE "%" ";" text "${text}")
  file(WRITE ${tree}/${path} "${text}\n")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -P ${SOURCE}/cmake/LayerCheck.cmake
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
set(expected
  "lib/low/Low.h:2: includes top/Top.h: lib/low (layer 1, low) may not include top (layer 4, top), a higher layer"
  "lib/low/Low.h:4: names TopThing of top: lib/low (layer 1, low) may not name top (layer 4, top), a higher layer"
  "lib/low/Low.h:9: names TopThing of top: lib/low (layer 1, low) may not name top (layer 4, top), a higher layer"
  "lib/low/Forms.h:1: names TopThing of top: lib/low (layer 1, low) may not name top (layer 4, top), a higher layer"
  "lib/low/Forms.h:2: names TopThing of top: lib/low (layer 1, low) may not name top (layer 4, top), a higher layer"
  "lib/low/Forms.h:3: names KitThing of kit: lib/low (layer 1, low) may not name kit (layer 3, support kit), a higher layer"
  "lib/low/Forms.h:3: names TopThing of top: lib/low (layer 1, low) may not name top (layer 4, top), a higher layer"
  "lib/low/Forms.h:11: names TopThing of top: lib/low (layer 1, low) may not name top (layer 4, top), a higher layer"
  "lib/mid/Deep.cpp:1: includes ../../top/Top.h: lib/mid (layer 2, mid) may not include top (layer 4, top), a higher layer"
  "lib/mid/Mid.h:2: includes top/Top.h: lib/mid (layer 2, mid) may not include top (layer 4, top), a higher layer"
  "lib/stray/Stray.h:1: lib/stray/Stray.h is in no folder of the layer table"
  "mid/Mid.cpp:2: includes mid/twin/Twin.h: mid (layer 2, mid) may not include mid/twin (layer 2, mid), a folder of its own layer"
  "mid/Mid.cpp:3: includes kit/Kit.h: mid (layer 2, mid) may not include kit (layer 3, support kit), a higher layer"
  "mid/Mid.cpp:4: names TwinThing of mid/twin: mid (layer 2, mid) may not name mid/twin (layer 2, mid), a folder of its own layer"
  "mid/tests/MidTest.cpp:2: includes top/Top.h: mid (layer 2, mid) may not include top (layer 4, top), a higher layer"
  "mid/tests/MidTest.cpp:3: includes lib/stray/Stray.h, which is in no folder of the layer table"
  "mid/tests/MidTest.cpp:5: names TopThing of top: mid (layer 2, mid) may not name top (layer 4, top), a higher layer"
  "mid/twin/Twin.h:1: includes lib/mid/Mid.h: mid/twin (layer 2, mid) may not include lib/mid (layer 2, mid), a folder of its own layer")
string(REGEX MATCHALL "[^\n]*: [^\n]*(layer|table)[^\n]*" reported "${output}")
list(FILTER reported EXCLUDE REGEX "naming\\(s\\) of classes cross")
list(SORT reported)
list(SORT expected)
if(NOT failed OR NOT reported STREQUAL expected)
  string(REPLACE ";" "\n  " reported "${reported}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "The layer check reported (exit ${failed}):\n  ${reported}\nbut should have reported:\n  ${expected}")
endif()
