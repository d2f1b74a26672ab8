# The naming rule of docs/style.md (.clang-tidy, and sdk/.clang-tidy for the framework) over one part
# of the tree: the platform's own areas (PART=platform, the `style` test, which also runs the grep of
# cmake/ShiftJisStepCheck.cmake over the whole tree) or the framework (PART=sdk, the `style_sdk`
# test); or the owners rule (clang-tidy's cppcoreguidelines-owning-memory alone) over the game, its
# programs, tests, benchmarks and fuzz harnesses (PART=owners, the `style_owners` test):
#   cmake -DTIDY=<run-clang-tidy> -DBUILD=<build folder> -DSOURCE=<source folder> -DPART=<part> -P StyleCheck.cmake
cmake_minimum_required(VERSION 3.20)  # string(JSON), IN_LIST
include(${CMAKE_CURRENT_LIST_DIR}/TextMatching.cmake)

# The C++ sources (.cc, .cpp, .cxx) under the tree's top folders `roots` in the folders that
# `folders` (a regular expression from the tree's root) matches which no command of the build's
# database compiles, alone or through a unity batch: as paths from the tree's root, into `result`.
function(unbuilt_sources build source roots folders result)
  file(READ ${build}/compile_commands.json database)
  string(JSON count LENGTH "${database}")
  math(EXPR last "${count} - 1")
  set(compiled "")
  foreach(index RANGE ${last})
    string(JSON file GET "${database}" ${index} file)
    if(file MATCHES "/Unity/unity_[0-9]+_(cxx|c)\\.(cxx|c)$")
      file(READ "${file}" batch)
      string(REGEX MATCHALL "#include \"[^\n]*\"" included "${batch}")
      list(TRANSFORM included REPLACE "^#include \"(.*)\"$" "\\1")
      list(APPEND compiled ${included})
    else()
      list(APPEND compiled "${file}")
    endif()
  endforeach()
  # Listed by find from the tree's root: a glob would read the checkout's path as a pattern. Only
  # the part's own top folders: a build folder in the checkout changes while other tests run.
  set(present "")
  foreach(root IN LISTS roots)
    if(IS_DIRECTORY "${source}/${root}")
      list(APPEND present "./${root}")
    endif()
  endforeach()
  if(NOT present)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND find ${present} -type f ( -name *.cc -o -name *.cpp -o -name *.cxx )
                  WORKING_DIRECTORY "${source}" OUTPUT_VARIABLE found RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "find could not list the tree under ${source}")
  endif()
  string(REGEX MATCHALL "[^\n]+" found "${found}")
  set(unbuilt "")
  foreach(path IN LISTS found)
    string(REGEX REPLACE "^\\./" "" path "${path}")
    if(path MATCHES "^(${folders})/" AND NOT "${source}/${path}" IN_LIST compiled)
      list(APPEND unbuilt "${path}")
    endif()
  endforeach()
  list(SORT unbuilt)
  set(${result} "${unbuilt}" PARENT_SCOPE)
endfunction()
if(PART STREQUAL "platform")
  set(roots platform)
  set(folders "platform/(win32|ddraw|dsound|d3d8|dshow|squirrel)")
  set(headers "platform/(win32|ddraw|dsound|d3d8|dshow|squirrel|simd)/")
elseif(PART STREQUAL "sdk")
  set(roots sdk)
  set(folders "sdk/[a-z0-9]+")
  set(headers "sdk/")
elseif(PART STREQUAL "owners")
  set(roots game tools installer setup fuzz bench)
  list(JOIN roots "|" alternatives)
  set(folders "(${alternatives})(/[A-Za-z0-9_]+)*")
  vost_literal_regex("${SOURCE}" source_pattern)
  set(headers "^${source_pattern}/(game|tools|installer|setup|fuzz|bench)/")
  # Only the owners rule: a raw pointer that a delete frees, that a new initializes or that a
  # function returning new memory returns is a gsl::owner<> (platform/win32/Owner.h). The C
  # library's resources (malloc, fopen) are not held to it.
  set(options "{key: cppcoreguidelines-owning-memory.LegacyResourceProducers, value: ''}"
              "{key: cppcoreguidelines-owning-memory.LegacyResourceConsumers, value: ''}")
  list(JOIN options ", " options)
  set(rule "-config={Checks: '-*,cppcoreguidelines-owning-memory', WarningsAsErrors: '*', CheckOptions: [${options}]}")
else()
  message(FATAL_ERROR "PART is platform, sdk or owners")
endif()
# With the platform's part, the tree's walks over Shift-JIS: a grep, seconds before the parse.
if(PART STREQUAL "platform")
  include(${CMAKE_CURRENT_LIST_DIR}/ShiftJisStepCheck.cmake)
endif()
set(work ${BUILD}/style/${PART})
file(REMOVE_RECURSE ${work})
# One parse a target (cmake/TargetBatches.cmake): the sources of a target's batches are reported
# through the header filter like any included file.
include(${CMAKE_CURRENT_LIST_DIR}/TargetBatches.cmake)
target_batches(${BUILD} ${SOURCE} "${folders}" ${work} entries)
# The part's sources no command of this build compiles (the benchmarks of a build without them)
# are read too, as C++20 with the tree as their include folder.
unbuilt_sources(${BUILD} ${SOURCE} "${roots}" "${folders}" unbuilt)
foreach(source IN LISTS unbuilt)
  string(REGEX REPLACE "([\\\"])" "\\\\\\1" file "${SOURCE}/${source}")
  string(REGEX REPLACE "([\\\"])" "\\\\\\1" root "${SOURCE}")
  list(APPEND entries "{\"directory\": \"${root}\", \"file\": \"${file}\", \"arguments\": [\"c++\", \"-std=c++20\", \"-I${root}\", \"-c\", \"${file}\"]}")
endforeach()
list(JOIN entries ",\n" entries)
file(WRITE ${work}/compile_commands.json "[\n${entries}\n]\n")
# As many checks at once as this process may use cores (nproc heeds CPU affinity; run-clang-tidy's
# own default counts every core of the machine, and would crowd the tests running beside it).
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
# The rule is found beside the checked file or above it: a copy beside the build folder
# (CMakeLists.txt) serves the files written here. Each name is held to the rule of the folder that
# declares it (sdk/.clang-tidy for the framework's). Of the compiler's own warnings only the two of
# dead members are reported (.clang-tidy): a private field nothing reads, judged by clang only
# where every member function of its class is defined in the file parsed (a whole target's
# batches here), and a member function of a file's own class that nothing calls. The others are
# off (-Wno-everything), which spares their analysis of every function.
execute_process(
  COMMAND ${TIDY} -j ${cores} -p ${work} -quiet ${rule} -extra-arg=-fexec-charset=UTF-8 -extra-arg=-Wno-everything
          -extra-arg=-Wunused-private-field -extra-arg=-Wunused-member-function "-header-filter=${headers}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE errors)
# What it reports, without its colours (run-clang-tidy always asks for them) and without the count
# of warnings each parse writes apart, which would break into the lines it reports.
string(ASCII 27 escape)
string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" report "${report}")
string(REGEX REPLACE "[0-9]+ warnings? generated\\.\n" "" errors "${errors}")
if(failed)
  message(FATAL_ERROR "The ${PART} check of clang-tidy failed:\n${report}${errors}")
endif()
