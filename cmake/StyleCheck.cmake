# The naming rule of docs/style.md (.clang-tidy, and sdk/.clang-tidy for the framework) over one part
# of the tree: the platform's own areas (PART=platform, the `style` test) or the framework
# (PART=sdk, the `style_sdk` test):
#   cmake -DTIDY=<run-clang-tidy> -DBUILD=<build folder> -DSOURCE=<source folder> -DPART=<part> -P StyleCheck.cmake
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
# clang cannot read GCC's precompiled headers, so it reads a copy of the compile database without
# them (every source includes what it uses).
file(READ ${BUILD}/compile_commands.json commands)
string(REGEX REPLACE " -Winvalid-pch -include [^ ]*cmake_pch\\.hxx" "" commands "${commands}")
file(WRITE ${work}/compile_commands.json "${commands}")
# As many checks at once as this process may use cores (nproc heeds CPU affinity; run-clang-tidy's
# own default counts every core of the machine, and would crowd the tests running beside it).
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
# A unity build compiles batches (<build>/<folder>/CMakeFiles/<target>.dir/Unity/*.cxx, which
# include their sources): each batch is checked once, its sources reported through the header
# filter like any included file, so the headers they share are parsed once per batch, not once per
# source; sources compiled alone are checked one by one. The batches lie in the build folder, which
# finds the rule only when it lies inside the source tree: a copy beside them (CMakeLists.txt)
# finds it anywhere. Each name is held to the rule of the folder that declares it (sdk/.clang-tidy
# for the framework's). The compiler's own warnings are not reported here: -w spares their analysis
# of every function.
execute_process(
  COMMAND ${TIDY} -j ${cores} -p ${work} -quiet -extra-arg=-fexec-charset=UTF-8 -extra-arg=-w
          "-header-filter=${headers}" "^${SOURCE}/${folders}/"
          "^${BUILD}/${folders}/CMakeFiles/[^/]+/Unity/unity_[0-9]+_cxx\\.cxx$"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The naming check failed")
endif()
