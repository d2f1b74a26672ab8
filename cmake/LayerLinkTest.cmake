# The build's hold on the layer table, on a tree of its own built with the build's own functions
# (cmake/Vost.cmake) and checked by the `layers` test's script (cmake/LayerCheck.cmake):
# - the graph each folder's CMakeLists.txt names, printed; a .cc source and a test four folders
#   deep built, the test run; a call pointing down linked;
# - a call pointing up, declared by hand: the library's whole link fails;
# - a higher library reached by eight spellings of a link line that the configuration does not see
#   (an archive's path through `./`, `-L... -l...`, link options, a plain library of the higher
#   folder's source, an OBJECT library's objects, a linker script's INPUT, a generator expression,
#   the archive's path by $<TARGET_FILE>), an include of a higher header through a macro, a test's
#   include of a higher folder, a weak prototype of a higher layer's function, a library using one
#   it does not name (through one it names) and one naming a library it does not use: the build
#   passes, the `layers` check names each;
# - a library linking one of a later layer by name, a listed folder whose CMakeLists.txt makes
#   nothing and a sub-folder with a CMakeLists.txt of its own that nothing adds: the configuration
#   stops naming each; a folder the table does not name: the configuration stops.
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
spellings: spell/path spell/flags spell/options spell/plain spell/objects spell/script
           spell/expression spell/file
low: parts/low
high: parts/high
whole: parts
kit: kit
last: last
")
file(WRITE "${tree}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(LayerLink LANGUAGES CXX)
set(VOST_LAYER_ROOT \${PROJECT_SOURCE_DIR})
set(VOST_LINK_CHECKS ON)
set(VOST_TESTS ON)
set(VOST_TEST_RUNTIME_SOURCE \"\")
add_link_options(${LINK_OPTIONS})
include_directories(\${PROJECT_SOURCE_DIR})
foreach(language C CXX)
  set(CMAKE_\${language}_ARCHIVE_CREATE \"<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>\")
  set(CMAKE_\${language}_ARCHIVE_APPEND \"<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>\")
endforeach()
include([==[${SOURCE}/cmake/Vost.cmake]==])
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
enable_testing()
vost_add_layer_folders()
vost_check_layers()
")
function(tree_file path text)
  file(WRITE "${tree}/${path}" "${text}")
endfunction()
tree_file(bottom/CMakeLists.txt "vost_library(bottom)\n")
tree_file(bottom/More.cc "int More() { return 1; }\n")
tree_file(bottom/transition/noise/deep/tests/DeepTest.cpp "#include <gtest/gtest.h>\nTEST(DeepTest, Runs) { EXPECT_TRUE(true); }\n")
tree_file(parts/CMakeLists.txt [[
vost_layered_library(parts)
target_link_libraries(parts_low PUBLIC bottom)
target_link_libraries(parts_high PUBLIC parts_low)
if(CASE STREQUAL "named")
  target_link_libraries(parts_low PUBLIC parts_high)
endif()
]])
tree_file(parts/high/High.h "#pragma once\nint High();\n")
tree_file(kit/CMakeLists.txt [[
vost_library(kit DEPS bottom)
add_library(kit_objects OBJECT Objects.cpp)
]])
tree_file(kit/Kit.h "#pragma once\nint Kit();\n")
tree_file(kit/Kit.cpp "#include \"kit/Kit.h\"\nint Bottom();\nint Kit() { return Bottom() + 3; }\n")
tree_file(kit/Objects.cpp "int KitObjects() { return 4; }\n")
tree_file(last/CMakeLists.txt [[
if(NOT CASE STREQUAL "named")
  vost_executable(last DEPS kit)
endif()
]])
tree_file(last/Last.cpp "int Kit();\nint main() { return Kit() == 4 ? 0 : 1; }\n")
# Each spelling's library, calling the kit (`calls`) or not.
function(write_spellings calls)
  foreach(spelling IN ITEMS path flags options plain objects script expression file)
    tree_file(spell/${spelling}/Spell.cpp "int Kit();\nint KitObjects();\nint Spell_${spelling}() { return ${calls}; }\n")
  endforeach()
endfunction()
write_spellings(0)
tree_file(spell/path/CMakeLists.txt [[
vost_library(spell_path)
if(CASE STREQUAL "unseen")
  target_link_libraries(spell_path PUBLIC "${CMAKE_BINARY_DIR}/./kit/libkit.a" bottom)
endif()
]])
tree_file(spell/flags/CMakeLists.txt [[
vost_library(spell_flags)
if(CASE STREQUAL "unseen")
  target_link_libraries(spell_flags PUBLIC -Lkit -lkit bottom)
endif()
]])
tree_file(spell/options/CMakeLists.txt [[
vost_library(spell_options)
if(CASE STREQUAL "unseen")
  target_link_options(spell_options INTERFACE "${CMAKE_BINARY_DIR}/kit/libkit.a")
  target_link_libraries(spell_options PUBLIC bottom)
endif()
]])
tree_file(spell/plain/CMakeLists.txt [[
vost_library(spell_plain)
if(CASE STREQUAL "unseen")
  add_library(spell_plain_kit STATIC ../../kit/Kit.cpp ../../kit/Objects.cpp)
  target_link_libraries(spell_plain PUBLIC spell_plain_kit bottom)
endif()
]])
tree_file(spell/objects/CMakeLists.txt [[
vost_library(spell_objects)
if(CASE STREQUAL "unseen")
  target_sources(spell_objects PRIVATE $<TARGET_OBJECTS:kit_objects>)
  target_link_libraries(spell_objects PUBLIC "${CMAKE_BINARY_DIR}/kit/libkit.a" bottom)
endif()
]])
tree_file(spell/expression/CMakeLists.txt [[
vost_library(spell_expression)
if(CASE STREQUAL "unseen")
  target_link_libraries(spell_expression PUBLIC $<1:kit>)
endif()
]])
tree_file(spell/file/CMakeLists.txt [[
vost_library(spell_file)
if(CASE STREQUAL "unseen")
  target_link_libraries(spell_file PUBLIC $<TARGET_FILE:kit> bottom)
endif()
]])
tree_file(spell/script/CMakeLists.txt [[
vost_library(spell_script)
if(CASE STREQUAL "unseen")
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/kit.ld" "INPUT(\"${CMAKE_BINARY_DIR}/kit/libkit.a\")\n")
  target_link_libraries(spell_script PUBLIC "${CMAKE_CURRENT_BINARY_DIR}/kit.ld" bottom)
endif()
]])

# Bottom(), Low() and High(), Low calling Bottom or High and High calling Low.
function(write_calls bottom low high)
  tree_file(bottom/Bottom.cpp "int More();\n${bottom}\n")
  tree_file(parts/low/Low.cpp "${low}\n")
  tree_file(parts/high/High.cpp "${high}\n")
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

find_program(NINJA ninja REQUIRED)
set(configure "${CMAKE_COMMAND}" -S "${tree}" -B "${build}" -G Ninja "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_MAKE_PROGRAM=${NINJA}")
set(make "${CMAKE_COMMAND}" --build "${build}")
set(check "${CMAKE_COMMAND}" "-DSOURCE=${tree}" "-DBUILD=${build}" "-DNINJA=${NINJA}" -DLIBRARIES=ON
    -P "${SOURCE}/cmake/LayerCheck.cmake")
set(spell " [(]layer 2, spellings[)] links an object compiled from kit/Kit.cpp of kit [(]layer 6, kit[)]")
set(bottomCall "int Bottom() { return More() + 0; }")
set(upCall "int High();\nint Low() { return High() + 1; }")
set(downCall "int Bottom();\nint Low() { return Bottom(); }")
set(highCall "int Low();\nint High() { return Low() + 1; }")

write_calls("${bottomCall}" "${downCall}" "${highCall}")
step("The graph as written, configured and printed" OFF
     "3 low: parts/low: parts_low [[]bottom[]].*4 high: parts/high: parts_high [[]parts_low[]].*6 kit: kit: kit [[]bottom[]].*7 last: last: programs last"
     ${configure} -DCASE=none)
step("The call pointing down, built (a .cc source among the bottom's)" OFF "Linking CXX executable last/last" ${make})
step("The call pointing down, checked" OFF "" ${check})
step("The program run" OFF "" "${build}/last/last")
step("The test four folders deep, run" OFF "DeepTest[.]Runs.*PASSED" "${build}/bottom/bottom_tests")

write_calls("${bottomCall}" "${upCall}" "int High() { return 2; }")
step("The lower layer calling the upper one" ON "parts_low_links.*undefined[^\n]*High" ${make})

# What no link line names, which the linker and the compiler show.
write_calls("[[gnu::weak]] int Kit();\nint More();\nint Bottom() { return Kit ? 0 : More(); }"
            "#define LOW_UP \"parts/high/High.h\"\n#include LOW_UP\nint Bottom();\nint Low() { return Bottom(); }"
            "int Low();\nint Bottom();\nint High() { return Low() + Bottom(); }")
tree_file(bottom/tests/BottomTest.cpp "#include \"kit/Kit.h\"\n")
write_spellings("Kit() + KitObjects()")
step("Links, reads and a weak prototype the configuration does not see" OFF "" ${configure} -DCASE=unseen)
step("Links, reads and a weak prototype the configuration does not see, built" OFF "" ${make} --target kit)
step("Links, reads and a weak prototype the configuration does not see, built" OFF "" ${make})
step("Links, reads and a weak prototype the configuration does not see, checked" ON
     "spell_path_links: spell/path${spell};spell_flags_links: spell/flags${spell};spell_options_links: spell/options${spell};spell_plain_links: spell/plain${spell};spell_objects_links: spell/objects [(]layer 2, spellings[)] links an object compiled from kit/Objects.cpp of kit;spell_script_links: spell/script${spell};spell_expression_links: spell/expression${spell};spell_file_links: spell/file${spell};spell/plain/CMakeFiles/spell_plain_kit.dir/__/__/kit/Kit.cpp.o: spell/plain [(]layer 2, spellings[)] reads kit/Kit.cpp of kit;parts/CMakeFiles/parts_low.dir/low/Low.cpp.o: parts/low [(]layer 3, low[)] reads parts/high/High.h of parts/high [(]layer 4, high[)];bottom/CMakeFiles/bottom_tests.dir/tests/BottomTest.cpp.o: bottom [(]layer 1, bottom[)] reads kit/Kit.h of kit;bottom_links: refers weakly to Kit[(][)], which [^ ]*kit[^ ]* defines;parts_high: uses bottom [(]Bottom[(][)][)] without naming it among its links;spell_path: names bottom among its links, but its code uses nothing of it"
     ${check})
file(REMOVE "${tree}/bottom/tests/BottomTest.cpp")
write_spellings(0)
write_calls("${bottomCall}" "${downCall}" "${highCall}")

tree_file(bottom/extra/CMakeLists.txt "vost_library(extra)\n")
tree_file(bottom/extra/Extra.cpp "int Extra() { return 2; }\n")
step("A link up the table, a folder that makes nothing, a folder nothing adds" ON
     "parts_low of parts/low [(]layer 3, low[)] links parts_high of parts/high [(]layer 4, high[)], not a lower layer;last/Last.cpp: no target compiles it;bottom/extra/Extra.cpp: no target compiles it"
     ${configure} -DCASE=named)
file(REMOVE_RECURSE "${tree}/bottom/extra")
tree_file(parts/stray/Stray.cpp "int Stray() { return 3; }\n")
step("A folder the table does not name" ON "parts/stray/Stray.cpp: the table lists folders of parts but not the one holding it"
     ${configure} -DCASE=none)
file(REMOVE_RECURSE "${tree}")
