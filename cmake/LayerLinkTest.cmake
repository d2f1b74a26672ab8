# The build's hold on the layer table, on a two-layer tree of its own built with the build's own
# functions (cmake/Vost.cmake): with the lower layer's library calling a function of the upper one
# (declared by hand, so that no include shows it) the build fails at the link; with the call
# pointing down it builds; a library linking one of a later layer, and a folder of sources the
# table does not name, stop the configuration naming both ends.
#   cmake -DSOURCE=<source folder> -DBUILD=<scratch folder> -DGENERATOR=<generator>
#         -DCXX=<compiler> [-DLINK_OPTIONS=<options>] -P LayerLinkTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/TextMatching.cmake)
# In a folder whose path holds blanks and Japanese, and is long enough for CMake to break its
# messages' lines, as a checkout's may.
set(tree "${BUILD}/layer link/日本語の 長い フォルダ名")
set(build ${tree}/build)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/cmake/Layers.txt "low: parts/low\nhigh: parts/high\nwhole: parts\n")
file(WRITE ${tree}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(LayerLink LANGUAGES CXX)
set(VOST_LAYER_ROOT \${PROJECT_SOURCE_DIR})
set(VOST_LINK_CHECKS ON)
add_link_options(${LINK_OPTIONS})
include([==[${SOURCE}/cmake/Vost.cmake]==])
find_package(Threads REQUIRED)
vost_check_layer_folders()
add_subdirectory(parts)
vost_check_layer_links()
")
file(WRITE ${tree}/parts/CMakeLists.txt "vost_layered_library(parts)
if(LINK_UP)
  target_link_libraries(parts_low PUBLIC parts_high)
endif()
")

# Low() and High(), one of them calling the other.
function(write_calls low high)
  file(WRITE ${tree}/parts/low/Low.cpp "${low}\n")
  file(WRITE ${tree}/parts/high/High.cpp "${high}\n")
endfunction()

# Runs a step of the tree's build; `expected` (a regular expression) must be in its output if it
# is to fail, and `failing` says whether it must.
function(step what failing expected)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  vost_message_words("${output}" words)
  if(failing AND (result EQUAL 0 OR NOT words MATCHES "${expected}"))
    message(FATAL_ERROR "${what}: should have failed naming ${expected} (exit ${result}):\n${output}")
  elseif(NOT failing AND NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: should have succeeded (exit ${result}):\n${output}")
  endif()
endfunction()

set(configure ${CMAKE_COMMAND} -S ${tree} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX})
set(make ${CMAKE_COMMAND} --build ${build})

write_calls("int Low() { return 1; }" "int Low();\nint High() { return Low() + 1; }")
step("The call pointing down, configured" OFF "" ${configure})
step("The call pointing down, built" OFF "" ${make})

write_calls("int High();\nint Low() { return High() + 1; }" "int High() { return 2; }")
step("The lower layer calling the upper one" ON "parts_low_links.*undefined[^\n]*High" ${make})

step("The lower layer's library linking the upper one's" ON
     "parts_low of parts/low \\(layer 1, low\\) links parts_high of parts/high \\(layer 2, high\\), a later layer"
     ${configure} -DLINK_UP=ON)

file(WRITE ${tree}/parts/stray/Stray.cpp "int Stray() { return 3; }\n")
step("A folder the table does not name" ON "parts/stray: the table names folders of parts but not this one"
     ${configure} -DLINK_UP=OFF)
file(REMOVE_RECURSE ${tree})
