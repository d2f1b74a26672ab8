# The naming rule of docs/style.md (.clang-tidy) over the platform's own sources:
#   cmake -DTIDY=<run-clang-tidy> -DBUILD=<build folder> -DSOURCE=<source folder> -P StyleCheck.cmake
# clang cannot read GCC's precompiled headers, so it reads a copy of the compile database without
# them (every source includes what it uses).
file(READ ${BUILD}/compile_commands.json commands)
string(REGEX REPLACE " -Winvalid-pch -include [^ ]*cmake_pch\\.hxx" "" commands "${commands}")
file(WRITE ${BUILD}/style/compile_commands.json "${commands}")
set(areas "win32|ddraw|dsound|d3d8|dshow|squirrel")
execute_process(
  COMMAND ${TIDY} -p ${BUILD}/style -quiet -extra-arg=-fexec-charset=UTF-8
          "-header-filter=platform/(${areas}|simd)/" "${SOURCE}/platform/(${areas})/"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The naming check failed")
endif()
