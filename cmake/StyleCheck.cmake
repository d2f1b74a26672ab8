# The naming rule of docs/style.md (.clang-tidy, and sdk/.clang-tidy for the framework) over one part
# of the tree: the platform's own areas (PART=platform, the `style` test, which also holds the whole
# tree to one Shift-JIS step, cmake/ShiftJisStepCheck.cmake) or the framework (PART=sdk, the
# `style_sdk` test):
#   cmake -DTIDY=<run-clang-tidy> -DBUILD=<build folder> -DSOURCE=<source folder> -DPART=<part> -P StyleCheck.cmake
cmake_minimum_required(VERSION 3.20)  # string(JSON), IN_LIST
if(PART STREQUAL "platform")
  set(folders "platform/(win32|ddraw|dsound|d3d8|dshow|squirrel)")
  set(headers "platform/(win32|ddraw|dsound|d3d8|dshow|squirrel|simd)/")
elseif(PART STREQUAL "sdk")
  set(folders "sdk/[a-z0-9]+")
  set(headers "sdk/")
else()
  message(FATAL_ERROR "PART is platform or sdk")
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
  COMMAND ${TIDY} -j ${cores} -p ${work} -quiet -extra-arg=-fexec-charset=UTF-8 -extra-arg=-Wno-everything
          -extra-arg=-Wunused-private-field -extra-arg=-Wunused-member-function "-header-filter=${headers}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The naming check failed")
endif()
