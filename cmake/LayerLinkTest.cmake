# The build's hold on the layer table, on a tree of its own built with the build's own functions
# (cmake/Vost.cmake): a library at the bottom, two layers of a split folder above it, two libraries
# standing on the bottom one alone (`(on ...)`) and a program's folder listed last. The table alone
# builds each listed folder and links each library to those of the layers it stands on, and the
# configuration prints the graph; with the lower layer's library calling a function of the upper
# one (declared by hand, so that no include shows it) the build fails at the link; with the call
# pointing down it builds. The configuration stops at a library linking one of a later layer, a
# library naming one of the tree's among its outside libraries, a listed folder of sources that
# makes no target and a folder of sources the table does not name. The build's graph check
# (`layer_graph`) stops at each upward link the configuration cannot see (through an INTERFACE
# library no layer places, a generator expression, the archive's path: each to a library that does
# not stand on the linking one, as a cycle would stop CMake itself), a source of another folder and
# a weak prototype of a later layer's function, all in one build. The tree is built with Ninja,
# whose build the graph check reads, whatever the calling build's generator.
#   cmake -DSOURCE=<source folder> -DBUILD=<scratch folder> -DCXX=<compiler> [-DLINK_OPTIONS=<options>]
#         -P LayerLinkTest.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/TextMatching.cmake")
# In a folder whose path holds blanks and Japanese, and is long enough for CMake to break its
# messages' lines, as a checkout's may.
set(tree "${BUILD}/layer link/日本語の 長い フォルダ名")
set(build "${tree}/build")
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/cmake/Layers.txt" "bottom: bottom
low: parts/low
high: parts/high
whole: parts
side (on bottom): side
kit (on bottom): kit
last: last
")
file(WRITE "${tree}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(LayerLink LANGUAGES CXX)
set(VOST_LAYER_ROOT \${PROJECT_SOURCE_DIR})
set(VOST_LINK_CHECKS ON)
add_link_options(${LINK_OPTIONS})
include([==[${SOURCE}/cmake/Vost.cmake]==])
find_package(Threads REQUIRED)
vost_check_layer_folders()
vost_add_layer_folders()
vost_check_layer_links()
")
# Each case of the tree is one value of CASE.
file(WRITE "${tree}/parts/CMakeLists.txt" [[
vost_layered_library(parts)
if(CASE STREQUAL "link_up")
  target_link_libraries(parts_low PUBLIC parts_high)
elseif(CASE STREQUAL "unseen")
  add_library(unplaced INTERFACE)
  target_link_libraries(unplaced INTERFACE kit)
  target_link_libraries(parts_low PUBLIC unplaced)
  target_link_libraries(parts_high PUBLIC $<1:kit>)
  target_sources(parts_low PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/high/High.cpp)
endif()
]])
file(WRITE "${tree}/side/CMakeLists.txt" [[
vost_library(side)
if(CASE STREQUAL "unseen")
  target_link_libraries(side PUBLIC $<TARGET_FILE:kit>)
endif()
]])
file(WRITE "${tree}/side/Side.cpp" "int Side() { return 5; }\n")
file(WRITE "${tree}/kit/CMakeLists.txt" [[
if(CASE STREQUAL "named")
  vost_library(kit DEPS bottom)
else()
  vost_library(kit)
endif()
]])
file(WRITE "${tree}/bottom/CMakeLists.txt" "vost_library(bottom)\n")
file(WRITE "${tree}/kit/Kit.cpp" "int Bottom();\nint Kit() { return Bottom() + 3; }\n")
file(WRITE "${tree}/last/CMakeLists.txt" [[
if(NOT CASE STREQUAL "empty")
  vost_executable(last DEPS kit)
endif()
]])
file(WRITE "${tree}/last/Last.cpp" "int Kit();\nint main() { return Kit() == 4 ? 0 : 1; }\n")

# Bottom(), Low() and High(), Low calling Bottom or High and High calling Low.
function(write_calls bottom low high)
  file(WRITE "${tree}/bottom/Bottom.cpp" "${bottom}\n")
  file(WRITE "${tree}/parts/low/Low.cpp" "${low}\n")
  file(WRITE "${tree}/parts/high/High.cpp" "${high}\n")
endfunction()

# Runs a step of the tree's build; each of `expected` (regular expressions) must be in its output,
# read as one text however CMake wraps it, and `failing` says whether the step must fail.
function(step what failing expected)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  vost_message_words("${output}" text)
  set(missing "")
  foreach(pattern IN LISTS expected)
    if(NOT text MATCHES "${pattern}")
      list(APPEND missing "${pattern}")
    endif()
  endforeach()
  if(failing AND (result EQUAL 0 OR missing))
    message(FATAL_ERROR "${what}: should have failed naming ${missing} (exit ${result}):\n${output}")
  elseif(NOT failing AND (NOT result EQUAL 0 OR missing))
    message(FATAL_ERROR "${what}: should have succeeded naming ${missing} (exit ${result}):\n${output}")
  endif()
endfunction()

set(configure "${CMAKE_COMMAND}" -S "${tree}" -B "${build}" -G Ninja "-DCMAKE_CXX_COMPILER=${CXX}")
set(make "${CMAKE_COMMAND}" --build "${build}")
set(bottom "bottom of bottom [(]layer 1, bottom[)]")
set(low "parts_low of parts/low [(]layer 2, low[)]")
set(high "parts_high of parts/high [(]layer 3, high[)]")
set(side "side of side [(]layer 5, side[)]")
set(kit "kit of kit [(]layer 6, kit[)]")
set(bottomCall "int Bottom() { return 1; }")
set(upCall "int High();\nint Low() { return High() + 1; }")
set(downCall "int Bottom();\nint Low() { return Bottom(); }")
set(highCall "int Low();\nint High() { return Low() + 1; }")

write_calls("${bottomCall}" "${downCall}" "${highCall}")
step("The table's graph, configured and printed" OFF
     "2 low: parts/low: parts_low [[]bottom[]].*3 high: parts/high: parts_high [[]parts_low[]].*6 kit: kit: kit [[]bottom[]].*7 last: last: programs last"
     ${configure} -DCASE=none)
step("The call pointing down, built (kit linking the layer it stands on, last built from the table)" OFF
     "Linking CXX executable last/last" ${make})

write_calls("${bottomCall}" "${upCall}" "int High() { return 2; }")
step("The lower layer calling the upper one" ON "parts_low_links.*undefined[^\n]*High" ${make})

step("The lower layer's library linking the upper one's" ON "${low} links ${high}, a later layer"
     ${configure} -DCASE=link_up)

# What the configuration cannot see, which the build's graph check refuses.
write_calls("[[gnu::weak]] int Kit();\nint Bottom() { return Kit ? 0 : 1; }" "${downCall}" "${highCall}")
step("Links, a source and a weak prototype the configuration does not see" OFF "" ${configure} -DCASE=unseen)
step("Links, a source and a weak prototype the configuration does not see, built" ON
     "${low} links ${kit} once its links are resolved;${high} links ${kit} once its links are resolved;${side} links ${kit} once its links are resolved;${low} compiles parts/high/High.cpp, a source of parts/high [(]layer 3, high[)], outside its own folder;${bottom} refers weakly to Kit[(][)], which ${kit} defines"
     ${make})
write_calls("${bottomCall}" "${downCall}" "${highCall}")

step("A library naming one of the tree's among its outside libraries" ON
     "${kit} names bottom, a library of the tree, among those from outside it" ${configure} -DCASE=named)
step("A listed folder of sources that makes no target" ON "last [(]layer 7, last[)]: no target compiles its sources"
     ${configure} -DCASE=empty)
file(WRITE "${tree}/parts/stray/Stray.cpp" "int Stray() { return 3; }\n")
step("A folder the table does not name" ON "parts/stray: the table names folders of parts but not this one"
     ${configure} -DCASE=none)
file(REMOVE_RECURSE "${tree}")
