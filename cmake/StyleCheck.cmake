# The naming rule of docs/style.md (.clang-tidy) over the platform's own sources:
#   cmake -DTIDY=<run-clang-tidy> -DBUILD=<build folder> -DSOURCE=<source folder> -P StyleCheck.cmake
# clang cannot read GCC's precompiled headers, so it reads a copy of the compile database without
# them (every source includes what it uses).
file(READ ${BUILD}/compile_commands.json commands)
string(REGEX REPLACE " -Winvalid-pch -include [^ ]*cmake_pch\\.hxx" "" commands "${commands}")
file(WRITE ${BUILD}/style/compile_commands.json "${commands}")
set(areas "win32|ddraw|dsound|d3d8|dshow|squirrel")
# A unity build compiles batches (<build>/platform/<area>/CMakeFiles/<target>.dir/Unity/*.cxx, which
# include their sources): each batch is checked once, its sources reported through the header
# filter like any included file, so the headers they share are parsed once per batch, not once per
# source. The batches lie in the build folder, which finds the rule only when it lies inside the
# source tree: a copy beside them finds it anywhere.
configure_file(${SOURCE}/.clang-tidy ${BUILD}/.clang-tidy COPYONLY)
# As many checks at once as this process may use cores (nproc heeds CPU affinity; run-clang-tidy's
# own default counts every core of the machine, and would crowd the tests running beside it).
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(
  COMMAND ${TIDY} -j ${cores} -p ${BUILD}/style -quiet -extra-arg=-fexec-charset=UTF-8
          "-header-filter=platform/(${areas}|simd)/" "^${SOURCE}/platform/(${areas})/"
          "^${BUILD}/platform/(${areas})/CMakeFiles/[^/]+/Unity/unity_[0-9]+_cxx\\.cxx$"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The naming check failed")
endif()
