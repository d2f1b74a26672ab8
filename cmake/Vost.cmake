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
  add_library(vost_test_pch OBJECT ${PROJECT_SOURCE_DIR}/testsupport/TestPrecompiled.cpp)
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

# The source every test program adds: its runtime folder of its own (a tree of the layer test's
# sets it empty).
if(NOT DEFINED VOST_TEST_RUNTIME_SOURCE)
  set(VOST_TEST_RUNTIME_SOURCE ${PROJECT_SOURCE_DIR}/testsupport/TestRuntimeFolder.cpp)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/TextMatching.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)
vost_read_layer_table()
vost_read_tree_sources()

# vost_library(NAME [DEPS lib...] [NO_UNITY file...] [SHARDS n])
# One library per folder, named after it: every source of the tree's list below the folder, except
# those of tests/ folders and of sub-folders with a CMakeLists.txt of their own. DEPS: the
# libraries its code uses, of the tree (each of a lower layer, cmake/Layers.txt) and from outside
# it. The tests of every tests/ folder below it, at any depth, become one test program,
# registered with CTest. NO_UNITY: the files, library's or tests', compiled on their own in a unity
# build. SHARDS: see vost_add_test_entries.
function(vost_library name)
  cmake_parse_arguments(V "" "SHARDS" "DEPS;NO_UNITY" ${ARGN})
  vost_folder_sources(sources tests "${V_NO_UNITY}")
  vost_add_library(${name} "${sources}" "${V_DEPS}")
  set_property(GLOBAL APPEND PROPERTY VOST_LIBRARIES ${name})
  vost_add_test_program(${name} "${tests}" "${V_SHARDS}")
  set(${name}_TEST_ENTRIES ${${name}_TEST_ENTRIES} PARENT_SCOPE)
endfunction()

# vost_layered_library(NAME [NO_UNITY file...] [SHARDS n])
# A folder whose sub-folders the layer table places in layers of their own (the game, the game
# library): one library per layer, NAME_<its folders' names>, of the sources of that layer's
# folders; the folder's CMakeLists.txt names what each links (target_link_libraries). NAME brings
# in every layer, for programs that use the whole; the tests of every layer form one test program,
# NAME_tests.
function(vost_layered_library name)
  cmake_parse_arguments(V "" "SHARDS" "NO_UNITY" ${ARGN})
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
  set(folders ${folder})
  foreach(layer IN LISTS layers)
    list(REMOVE_DUPLICATES layer_${layer}_folders)
    list(SORT layer_${layer}_folders)
    set(part ${name})
    foreach(owner IN LISTS layer_${layer}_folders)
      get_filename_component(leaf ${owner} NAME)
      string(APPEND part _${leaf})
    endforeach()
    vost_add_library(${part} "${layer_${layer}_sources}" "")
    vost_set_folders(${part} ${layer_${layer}_folders})
    list(APPEND parts ${part})
    list(APPEND folders ${layer_${layer}_folders})
  endforeach()
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${parts})
  set_property(GLOBAL APPEND PROPERTY VOST_LIBRARIES ${name})
  vost_add_test_program(${name} "${tests}" "${V_SHARDS}")
  vost_set_folders(${name}_tests ${folders})
  set(${name}_TEST_ENTRIES ${${name}_TEST_ENTRIES} PARENT_SCOPE)
endfunction()

# The folders of the table `target` (and its whole link, vost_link_check) lies in, where the folder
# that made it does not say (cmake/LayerTable.cmake, vost_target_place).
function(vost_set_folders target)
  foreach(made IN ITEMS ${target} ${target}_links)
    if(TARGET ${made})
      set_target_properties(${made} PROPERTIES VOST_FOLDER "${ARGN}")
    endif()
  endforeach()
endfunction()

# The sources (in `sources_out`) and tests (in `tests_out`) of the current folder, from the tree's
# list: every source below it, except those of sub-folders with a CMakeLists.txt of their own
# (which the table lists, or the configuration stops at their sources, compiled by nothing); tests
# are the sources of every tests/ folder below it. Sets the sources' compile properties: the named
# NO_UNITY files and the transitions' kernels are compiled on their own.
function(vost_folder_sources sources_out tests_out no_unity)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  vost_tree_sources_under("${dir}" sources)
  file(GLOB_RECURSE nested ${dir}/*/CMakeLists.txt)
  foreach(sub IN LISTS nested)
    get_filename_component(subdir ${sub} DIRECTORY)
    vost_literal_regex("${subdir}" subdir)
    list(FILTER sources EXCLUDE REGEX "^${subdir}/")
  endforeach()
  # The patterns look below the folder only: the checkout's own path may hold any folder name.
  vost_literal_regex("${dir}" root)
  set(tests ${sources})
  list(FILTER tests INCLUDE REGEX "^${root}/(.*/)?tests/")
  list(FILTER sources EXCLUDE REGEX "^${root}/(.*/)?tests/")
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

# Library NAME of `sources` (none: a folder with headers only so far), linking `links`.
function(vost_add_library name sources links)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${links} Threads::Threads)
    vost_unity_build(${name})
    vost_link_check(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${links} Threads::Threads)
  endif()
endfunction()

# The test program NAME_tests of `tests` (none: no program) for library NAME, with its CTest
# entries (vost_add_test_entries) named in NAME_TEST_ENTRIES. It is the test code of the
# library's folder (VOST_TEST_CODE, VOST_FOLDER: cmake/LayerTable.cmake).
function(vost_add_test_program name tests shards)
  if(NOT VOST_TESTS OR NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests} ${VOST_TEST_RUNTIME_SOURCE})
  target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest_main GTest::gmock)
  # googletest and the common standard headers are parsed once per build, not once a file.
  if(TARGET vost_test_pch)
    target_precompile_headers(${name}_tests REUSE_FROM vost_test_pch)
    target_compile_options(${name}_tests PRIVATE -fpch-preprocess ${VOST_TEST_OPTIMISATION})
  endif()
  vost_unity_build(${name}_tests)
  file(RELATIVE_PATH folder ${VOST_LAYER_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name}_tests PROPERTIES VOST_TEST_CODE 1 VOST_FOLDER "${folder}")
  vost_add_test_entries(${name} "${shards}"
    "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VOST_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests")
  set(${name}_TEST_ENTRIES ${${name}_TEST_ENTRIES} PARENT_SCOPE)
endfunction()

# vost_testing_library(NAME OF library SOURCES file... [DEPS lib...]): test fixtures of the folder
# of `library` (files of its tests/ folder) as a library of their own, linking DEPS, linked by name
# by the tests, tools and benchmarks of higher folders that use them, and by the folder's own test
# program in place of compiling them itself.
function(vost_testing_library name)
  cmake_parse_arguments(V "" "OF" "SOURCES;DEPS" ${ARGN})
  list(TRANSFORM V_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  vost_add_library(${name} "${V_SOURCES}" "${V_DEPS}")
  file(RELATIVE_PATH folder "${VOST_LAYER_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES VOST_TEST_CODE 1 VOST_FOLDER "${folder}")
  if(TARGET ${V_OF}_tests)
    get_target_property(tests ${V_OF}_tests SOURCES)
    list(REMOVE_ITEM tests ${V_SOURCES})
    set_target_properties(${V_OF}_tests PROPERTIES SOURCES "${tests}")
    target_link_libraries(${V_OF}_tests PRIVATE ${name})
  endif()
endfunction()

# With VOST_LINK_CHECKS, static library NAME is linked once whole into a program of its own
# (NAME_links) beside only the libraries it links: a call into a library it does not name is an
# undefined reference there, where a program that links every layer (the tests) would resolve it.
# The link's trace (vost_trace_link) shows what else it loaded, whatever the link line's spelling.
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
  target_link_options(${name}_links PRIVATE -Wl,--no-gc-sections -Wl,--strip-debug)
  vost_trace_link(${name}_links)
endfunction()

# With the tests, the link of program TARGET is run through layers/trace-link.sh of the build
# folder, which keeps the list of every file the linker loaded (its --trace) and the weak
# references left undefined, for the `layers` test.
function(vost_trace_link target)
  if(NOT VOST_TESTS)
    return()
  endif()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TraceLink.sh ${VOST_LAYER_WORK}/trace-link.sh COPYONLY)
  set_target_properties(${target} PROPERTIES RULE_LAUNCH_LINK "sh layers/trace-link.sh layers/links/${target}"
                                             VOST_LINK_TRACE "${VOST_LAYER_WORK}/links/${target}")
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
    get_target_property(all ${program}_tests SOURCES)
    list(REMOVE_ITEM all ${V_SOURCES})
    set_property(GLOBAL APPEND PROPERTY VOST_LEFT_OUT_SOURCES ${all})
    set_target_properties(${program}_tests PROPERTIES
      SOURCES "${V_SOURCES};${VOST_TEST_RUNTIME_SOURCE}")
  endif()
endfunction()

# vost_leave_out(file...): sources of the folder (relative to it) that this configuration knowingly
# does not compile, a program whose outside library is not installed: the configuration does not
# stop at them (vost_check_layers).
function(vost_leave_out)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY VOST_LEFT_OUT_SOURCES ${ARGN})
endfunction()

# vost_add_own_process_test(NAME PROGRAM FIXTURE): a CTest entry of its own that runs, headless,
# the TEST_F_IN_OWN_PROCESS tests of FIXTURE in test program PROGRAM_tests (testsupport/OwnProcessTest.h).
function(vost_add_own_process_test name program fixture)
  if(TARGET ${program}_tests)
    add_test(NAME ${name}
             COMMAND ${program}_tests --gtest_also_run_disabled_tests --gtest_filter=${fixture}.DISABLED_*)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 900)
  endif()
endfunction()

# vost_executable(NAME [DEPS lib...] [RUN_BY_TESTS]): every source of the tree's list in the folder
# but its tests, linking DEPS.
# A sanitized build makes by default only the programs its tests run: each program links every
# library it uses instrumented (about 300 MB a program), and the optimised build compiles the same
# sources. `cmake --build <dir> --target NAME` still makes any of them sanitized.
function(vost_executable name)
  cmake_parse_arguments(V "RUN_BY_TESTS" "" "DEPS" ${ARGN})
  vost_folder_sources(sources tests "")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${V_DEPS} Threads::Threads)
  vost_trace_link(${name})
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
# tree. The test programs make their own (testsupport/TestRuntimeFolder.cpp); the tools a test runs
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
