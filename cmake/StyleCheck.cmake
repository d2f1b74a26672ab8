# The naming rule of docs/style.md (.clang-tidy, and sdk/.clang-tidy for the framework) over one part
# of the tree: the platform's own areas (PART=platform, the `style` test) or the framework
# (PART=sdk, the `style_sdk` test):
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
set(work ${BUILD}/style/${PART})
file(REMOVE_RECURSE ${work})
# clang cannot read GCC's precompiled headers, so the check reads commands without them (every
# source includes what it uses). A unity build compiles a target in batches
# (<build>/<folder>/CMakeFiles/<target>.dir/Unity/unity_N_cxx.cxx, which include its sources): the
# check reads each target's batches as one file, its sources reported through the header filter
# like any included file, so the headers they share are parsed once per target, not once per
# source or batch (a target's sources thus keep their file-scope names apart). Sources compiled
# alone are checked one by one.
file(READ ${BUILD}/compile_commands.json database)
string(JSON count LENGTH "${database}")
math(EXPR last "${count} - 1")
set(entries "")
set(targets "")
foreach(index RANGE ${last})
  string(JSON entry GET "${database}" ${index})
  string(JSON source GET "${entry}" file)
  string(REGEX REPLACE " -Winvalid-pch -include [^ ]*cmake_pch\\.hxx" "" entry "${entry}")
  if(source MATCHES "^${BUILD}/(${folders}/CMakeFiles/[^/]+)\\.dir/Unity/unity_[0-9]+_cxx\\.cxx$")
    set(whole ${work}/${CMAKE_MATCH_1}.cxx)
    string(MAKE_C_IDENTIFIER ${whole} batches)
    list(APPEND ${batches} ${source})
    if(whole IN_LIST targets)
      continue()
    endif()
    list(APPEND targets ${whole})
    string(REPLACE "${source}" "${whole}" entry "${entry}")
  elseif(NOT source MATCHES "^${SOURCE}/${folders}/")
    continue()
  endif()
  list(APPEND entries "${entry}")
endforeach()
# In the build's order of batches, so that the sources meet as they are compiled.
foreach(whole IN LISTS targets)
  string(MAKE_C_IDENTIFIER ${whole} batches)
  list(SORT ${batches} COMPARE NATURAL)
  list(TRANSFORM ${batches} REPLACE "(.+)" "#include \"\\1\"\n")
  string(JOIN "" text ${${batches}})
  file(WRITE ${whole} "${text}")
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
  COMMAND ${TIDY} -j ${cores} -p ${work} -quiet -extra-arg=-fexec-charset=UTF-8 -extra-arg=-Wno-everything
          -extra-arg=-Wunused-private-field -extra-arg=-Wunused-member-function "-header-filter=${headers}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The naming check failed")
endif()
