# Headers precompiled for every test program. <chrono> cannot be among them: it does not compile
# with the Shift-JIS execution character set.
set(VOST_TEST_PRECOMPILED
  <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream> <functional>
  <memory> <string> <vector>)

# Under the sanitizers the test programs' own sources are built unoptimised: the code they test is
# in the libraries, still optimised, and the tests' bodies compile in a third of the time. Every
# access is still checked. In an optimised build they are built at -Og, in 55 % of -O1's time
# (as fast as unoptimised): the libraries they test keep the build's own optimisation. The shared
# precompiled header must be built the same way to be used.
if(VOST_SANITIZE)
  set(VOST_TEST_OPTIMISATION -O0)
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(VOST_TEST_OPTIMISATION -Og)
endif()

# One precompiled header shared by every test program: all are compiled with the same options, and
# one header of about 100 MB a build is parsed once instead of once per program.
function(vost_test_precompiled_header)
  add_library(vost_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/TestPrecompiled.cpp)
  target_link_libraries(vost_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
  target_precompile_headers(vost_test_pch PRIVATE ${VOST_TEST_PRECOMPILED})
  target_compile_options(vost_test_pch PRIVATE -fpch-preprocess ${VOST_TEST_OPTIMISATION})
endfunction()

# Each library and test program is compiled in batches of VOST_UNITY_BATCH sources, one compiler
# run a batch: the headers a batch shares are parsed once. A file that cannot share its batch
# (names of its own at file scope that another file of the folder also uses) is named in its
# folder's vost_library(... NO_UNITY file...), relative to the folder. Batches of 16 take a seventh
# less processor time than batches of 8 (the headers parsed half as often); a build on two cores is
# not held back by their fewer, longer compiler runs.
set(VOST_UNITY_BATCH 16 CACHE STRING "Sources a unity batch holds at most (0: a whole target in one, to check the NO_UNITY lists)")
function(vost_unity_build target)
  if(VOST_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VOST_UNITY_BATCH})
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TextMatching.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)
vost_read_layer_table()

# vost_library(NAME [DEPS lib...] [NO_UNITY file...] [SHARDS n])
# One library per folder, named after it: every .cpp below the folder, except tests/ folders and
# sub-folders that are libraries of their own. It links the libraries of the layers its own stands
# on (cmake/Layers.txt, vost_layer_links); DEPS: libraries from outside the tree only. Tests in any
# tests/ folder below it become one test program, registered with CTest. NO_UNITY: the files,
# library's or tests', compiled on their own in a unity build. SHARDS: see vost_add_test_entries.
function(vost_library name)
  cmake_parse_arguments(V "" "SHARDS" "DEPS;NO_UNITY" ${ARGN})
  vost_folder_sources(sources tests "${V_NO_UNITY}")
  file(RELATIVE_PATH folder "${VOST_LAYER_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  vost_layer_of("${folder}" layer)
  vost_layer_links("${layer}" below)
  vost_add_library(${name} library "${folder}" "${sources}" "${below}" "${V_DEPS}")
  set_property(GLOBAL APPEND PROPERTY VOST_LIBRARIES ${name})
  vost_add_test_program(${name} "${tests}" "${V_SHARDS}")
  set(${name}_TEST_ENTRIES ${${name}_TEST_ENTRIES} PARENT_SCOPE)
endfunction()

# vost_layered_library(NAME [DEPS lib...] [NO_UNITY file...] [SHARDS n])
# A folder whose sub-folders the layer table places in layers of their own (the game, the game
# library): one library per layer, NAME_<its folders' names>, of the sources of that layer's
# folders, linking the libraries of the layers it stands on (vost_layer_links; DEPS: libraries
# from outside the tree), so that the linker refuses a call into a later layer (vost_link_check).
# NAME brings in every layer, for programs that use the whole; the tests of every layer form one
# test program, NAME_tests.
function(vost_layered_library name)
  cmake_parse_arguments(V "" "SHARDS" "DEPS;NO_UNITY" ${ARGN})
  vost_folder_sources(sources tests "${V_NO_UNITY}")
  file(RELATIVE_PATH folder ${VOST_LAYER_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  # Each source to its layer; the folder's own layer (the whole-game tests') has no library.
  set(layers "")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH path ${VOST_LAYER_ROOT} ${source})
    vost_layer_owner("${path}" owner)
    if(owner STREQUAL folder)
      message(FATAL_ERROR "${name}: ${path} lies in no layer of its own below ${folder}")
    endif()
    get_property(layer GLOBAL PROPERTY VOST_LAYER_OF_${owner})
    list(APPEND layers ${layer})
    list(APPEND layer_${layer}_sources ${source})
    list(APPEND layer_${layer}_folders ${owner})
  endforeach()
  list(REMOVE_DUPLICATES layers)
  list(SORT layers COMPARE NATURAL)
  set(parts "")
  foreach(layer IN LISTS layers)
    list(REMOVE_DUPLICATES layer_${layer}_folders)
    list(SORT layer_${layer}_folders)
    set(part ${name})
    foreach(owner IN LISTS layer_${layer}_folders)
      get_filename_component(leaf ${owner} NAME)
      string(APPEND part _${leaf})
    endforeach()
    vost_layer_links(${layer} below)
    vost_add_library(${part} library "${layer_${layer}_folders}" "${layer_${layer}_sources}" "${below}" "${V_DEPS}")
    list(APPEND parts ${part})
  endforeach()
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${parts})
  vost_place_in_layer(${name} aggregate ${folder} ${parts})
  set_property(GLOBAL APPEND PROPERTY VOST_LIBRARIES ${name})
  vost_add_test_program(${name} "${tests}" "${V_SHARDS}")
  set(${name}_TEST_ENTRIES ${${name}_TEST_ENTRIES} PARENT_SCOPE)
endfunction()

# The sources (in `sources_out`) and tests (in `tests_out`) of the current folder: every .cpp and
# .c below it, except those of sub-folders with a CMakeLists.txt of their own; tests are the files
# of tests/ folders. Sets the sources' compile properties: the named NO_UNITY files and the
# transitions' kernels are compiled on their own.
function(vost_folder_sources sources_out tests_out no_unity)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp ${dir}/*/tests/*.cpp ${dir}/*/*/tests/*.cpp)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  # The patterns look below the folder only: the checkout's own path may hold any folder name.
  vost_literal_regex("${dir}" root)
  list(FILTER sources EXCLUDE REGEX "^${root}/(.*/)?tests/")
  foreach(sub IN LISTS nested)
    get_filename_component(subdir ${sub} DIRECTORY)
    vost_literal_regex("${subdir}" subdir)
    list(FILTER sources EXCLUDE REGEX "^${subdir}/")
    list(FILTER tests EXCLUDE REGEX "^${subdir}/")
  endforeach()
  # The transitions' pixel kernels have hundreds of walks a file. Under ThreadSanitizer, as they run
  # on the calling thread alone, they are built uninstrumented: instrumenting them takes minutes a
  # file and checks no thread. Under either sanitizer they are built unoptimised: every access is
  # still checked, and they compile in about half the time. Their tests instantiate no walk and are
  # compiled like any other test, in a batch with the precompiled header; an uninstrumented test
  # would hide threads besides: the linker keeps one copy of each inline function for the whole
  # program, and an uninstrumented file's copies (shared_ptr's counts among them) would hide every
  # thread's use of them, so that freeing an object looks like a race.
  set(kernels ${sources})
  list(FILTER kernels INCLUDE REGEX "^${root}/(.*/)?transition/.*Kernels\\.cpp$")
  # Options of their own would make a batch's options theirs; they are compiled alone.
  set_source_files_properties(${kernels} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  foreach(file IN LISTS no_unity)
    if(NOT EXISTS ${dir}/${file})
      message(FATAL_ERROR "NO_UNITY names ${file}, which is not in ${dir}")
    endif()
    set_source_files_properties(${dir}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  if(VOST_SANITIZE)
    set_source_files_properties(${kernels} PROPERTIES COMPILE_OPTIONS -O0)
  endif()
  if(VOST_SANITIZE STREQUAL "thread")
    set_property(SOURCE ${kernels} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=thread)
  endif()
  set(${sources_out} ${sources} PARENT_SCOPE)
  set(${tests_out} ${tests} PARENT_SCOPE)
endfunction()

# Library NAME of `sources` (none: a folder with headers only so far) in the layer of `folders`
# (the first's; a layer's library of a split folder has several), linking the tree's libraries
# `below` and the outside libraries `outside`, checked against the table (vost_check_layer_links,
# vost_link_check, vost_check_layer_graph). KIND as vost_place_in_layer takes it.
function(vost_add_library name kind folders sources below outside)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${below} ${outside} Threads::Threads)
    vost_unity_build(${name})
    vost_link_check(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${below} ${outside} Threads::Threads)
  endif()
  list(GET folders 0 folder)
  vost_place_in_layer(${name} ${kind} "${folder}")
  set_target_properties(${name} PROPERTIES VOST_OWN_FOLDERS "${folders}" VOST_OUTSIDE_LINKS "${outside}")
endfunction()

# The test program NAME_tests of `tests` (none: no program) for library NAME, with its CTest
# entries (vost_add_test_entries) named in NAME_TEST_ENTRIES.
function(vost_add_test_program name tests shards)
  if(NOT VOST_TESTS OR NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests} ${PROJECT_SOURCE_DIR}/cmake/TestRuntimeFolder.cpp)
  target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest_main GTest::gmock)
  # googletest and the common standard headers are parsed once per build, not once a file.
  target_precompile_headers(${name}_tests REUSE_FROM vost_test_pch)
  target_compile_options(${name}_tests PRIVATE -fpch-preprocess ${VOST_TEST_OPTIMISATION})
  vost_unity_build(${name}_tests)
  get_target_property(folder ${name} VOST_FOLDER)
  vost_place_in_layer(${name}_tests tests ${folder} ${name})
  vost_add_test_entries(${name} "${shards}"
    "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VOST_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests")
  set(${name}_TEST_ENTRIES ${${name}_TEST_ENTRIES} PARENT_SCOPE)
endfunction()

# vost_testing_library(NAME OF library SOURCES file... [DEPS lib...]): test fixtures of the folder
# of `library` (files of its tests/ folder) as a library of their own, linked by name by the tests,
# tools and benchmarks of higher folders that use them, and by the folder's own test program in
# place of compiling them itself.
function(vost_testing_library name)
  cmake_parse_arguments(V "" "OF" "SOURCES;DEPS" ${ARGN})
  list(TRANSFORM V_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  file(RELATIVE_PATH folder "${VOST_LAYER_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  vost_add_library(${name} tests "${folder}" "${V_SOURCES}" "${V_OF}" "${V_DEPS}")
  if(TARGET ${V_OF}_tests)
    get_target_property(tests ${V_OF}_tests SOURCES)
    list(REMOVE_ITEM tests ${V_SOURCES})
    set_target_properties(${V_OF}_tests PROPERTIES SOURCES "${tests}")
    target_link_libraries(${V_OF}_tests PRIVATE ${name})
  endif()
endfunction()

# With VOST_LINK_CHECKS, static library NAME is linked once whole into a program of its own
# (NAME_links) beside only the libraries it links: a call into a library it does not link, as
# one of a later layer, is an undefined reference there, where a program that links every layer
# (the tests) would resolve it. Without its debug information the link takes about a second.
function(vost_link_check name)
  if(NOT VOST_LINK_CHECKS)
    return()
  endif()
  if(NOT TARGET vost_link_check_main)
    set(main ${CMAKE_BINARY_DIR}/VostLinkCheck.cpp)
    file(CONFIGURE OUTPUT ${main} CONTENT "// A library linked whole: its references must all resolve.\nint main() { return 0; }\n")
    add_library(vost_link_check_main OBJECT ${main})
  endif()
  add_executable(${name}_links $<TARGET_OBJECTS:vost_link_check_main>)
  target_link_libraries(${name}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  target_link_options(${name}_links PRIVATE -Wl,--no-gc-sections -Wl,--strip-all)
endfunction()

# The CTest entries of test program NAME_tests, each labelled NAME, named in NAME_TEST_ENTRIES.
# One entry runs the whole program; with SHARDS n above 1, entries NAME_1 .. NAME_n each run one
# GoogleTest shard (every test in exactly one of them), so that a long program spreads over the
# cores ctest is given instead of being the one entry a run waits for.
function(vost_add_test_entries name shards environment)
  if(NOT shards OR shards LESS 2)
    add_test(NAME ${name} COMMAND ${name}_tests)
    set(entries ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  else()
    set(entries "")
    foreach(shard RANGE 1 ${shards})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${name}_${shard} COMMAND ${name}_tests)
      set_tests_properties(${name}_${shard} PROPERTIES
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      list(APPEND entries ${name}_${shard})
    endforeach()
  endif()
  set_tests_properties(${entries} PROPERTIES LABELS ${name} TIMEOUT 900)
  set(${name}_TEST_ENTRIES ${entries} PARENT_SCOPE)
endfunction()

# vost_threaded_tests(PROGRAM [ENTRIES entry...] [SKIP test...] [SOURCES file...]): test program
# PROGRAM_tests starts threads (its own, or the platform's: the display thread, the raster workers,
# sound and movie threads, see docs/threads.md), so `./build.sh test` runs it again under
# ThreadSanitizer: its CTest entries (ENTRIES, by default every entry of vost_library's) carry the
# label `threads`, and the target `threaded_tests` builds the program. Called beside the entries, in
# the folder that makes them. Under ThreadSanitizer, where the program's time goes mostly to tests
# that meet no thread:
# SKIP: GoogleTest patterns of tests the entries leave out there, tests whose work runs on the
#   calling thread alone (each still runs in the other builds);
# SOURCES: the test files (relative to the folder) the program is built of there, those of the
#   tests the entries run (their filter), in place of all of them.
function(vost_threaded_tests program)
  cmake_parse_arguments(V "" "" "ENTRIES;SKIP;SOURCES" ${ARGN})
  if(NOT TARGET ${program}_tests)
    return()
  endif()
  if(NOT V_ENTRIES)
    set(V_ENTRIES ${${program}_TEST_ENTRIES})
  endif()
  set_property(TEST ${V_ENTRIES} APPEND PROPERTY LABELS threads)
  add_dependencies(threaded_tests ${program}_tests)
  if(NOT VOST_SANITIZE STREQUAL "thread")
    return()
  endif()
  if(V_SKIP)
    list(JOIN V_SKIP : skipped)
    set_property(TEST ${V_ENTRIES} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${skipped}")
  endif()
  if(V_SOURCES)
    list(TRANSFORM V_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_target_properties(${program}_tests PROPERTIES
      SOURCES "${V_SOURCES};${PROJECT_SOURCE_DIR}/cmake/TestRuntimeFolder.cpp")
  endif()
endfunction()

# vost_add_own_process_test(NAME PROGRAM FIXTURE): a CTest entry of its own that runs, headless,
# the TEST_F_IN_OWN_PROCESS tests of FIXTURE in test program PROGRAM_tests (cmake/OwnProcessTest.h).
function(vost_add_own_process_test name program fixture)
  if(TARGET ${program}_tests)
    add_test(NAME ${name}
             COMMAND ${program}_tests --gtest_also_run_disabled_tests --gtest_filter=${fixture}.DISABLED_*)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 900)
  endif()
endfunction()

# vost_executable(NAME [DEPS lib...] [RUN_BY_TESTS]): every .cpp of the folder but its tests.
# A sanitized build makes by default only the programs its tests run: each program links every
# library it uses instrumented (about 300 MB a program), and the optimised build compiles the same
# sources. `cmake --build <dir> --target NAME` still makes any of them sanitized.
function(vost_executable name)
  cmake_parse_arguments(V "RUN_BY_TESTS" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vost_literal_regex("${CMAKE_CURRENT_SOURCE_DIR}" root)
  list(FILTER sources EXCLUDE REGEX "^${root}/(.*/)?tests/")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${V_DEPS} Threads::Threads)
  file(RELATIVE_PATH folder ${VOST_LAYER_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  vost_place_in_layer(${name} program ${folder})
  if(VOST_SANITIZE AND NOT V_RUN_BY_TESTS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

# The demo data makedemodata draws once a test run, with no --base (tools/demodata), for the test
# entries that only read it: vost_copies_drawn_demo_data(TEST...) has them wait for the drawing and
# names its folder to them in VOST_DRAWN_DEMO_DATA, so they copy it instead of drawing it again.
set(VOST_DRAWN_DEMO_DATA ${CMAKE_BINARY_DIR}/drawn-demo-data)
function(vost_copies_drawn_demo_data)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED drawn_demo_data)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "VOST_DRAWN_DEMO_DATA=${VOST_DRAWN_DEMO_DATA}")
endfunction()

# Gives every test entry the calling folder has made so far a runtime folder of its own in the build
# tree. The test programs make their own (cmake/TestRuntimeFolder.cpp); the tools a test runs
# directly would otherwise fall back, without $XDG_RUNTIME_DIR, to the one folder this user's
# programs share in /tmp, where the single-instance locks of two suites running at once meet.
# Called at the end of each folder's list file that adds such tests.
function(vost_private_test_runtime)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set(folder ${CMAKE_BINARY_DIR}/test-runtime/${test})
    file(MAKE_DIRECTORY ${folder})
    file(CHMOD ${folder} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "XDG_RUNTIME_DIR=${folder}")
  endforeach()
endfunction()
