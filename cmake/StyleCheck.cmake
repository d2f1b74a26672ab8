# The naming rule of docs/style.md (.clang-tidy) over the platform's own sources:
#   cmake -DTIDY=<run-clang-tidy> -DBUILD=<build folder> -DSOURCE=<source folder> -P StyleCheck.cmake
# clang cannot read GCC's precompiled headers, so it reads a copy of the compile database without
# them (every source includes what it uses).
file(READ ${BUILD}/compile_commands.json commands)
string(REGEX REPLACE " -Winvalid-pch -include [^ ]*cmake_pch\\.hxx" "" commands "${commands}")
# A unity build compiles batches (Unity/unity_<n>_cxx.cxx, which include their sources): each
# source is checked on its own, with its batch's command.
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(sources "")
foreach(i RANGE ${last})
  string(JSON entry GET "${commands}" ${i})
  string(JSON file GET "${entry}" file)
  if(file MATCHES "/Unity/unity_[0-9]+_cxx\\.cxx$")
    file(STRINGS ${file} batch REGEX "^#include \"")
    foreach(line IN LISTS batch)
      string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${line}")
      string(REPLACE "${file}" "${source}" one "${entry}")
      string(APPEND sources ",${one}")
    endforeach()
  else()
    string(APPEND sources ",${entry}")
  endif()
endforeach()
string(SUBSTRING "${sources}" 1 -1 sources)
file(WRITE ${BUILD}/style/compile_commands.json "[${sources}]")
set(areas "win32|ddraw|dsound|d3d8|dshow|squirrel")
# As many checks at once as this process may use cores (nproc heeds CPU affinity; run-clang-tidy's
# own default counts every core of the machine, and would crowd the tests running beside it).
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(
  COMMAND ${TIDY} -j ${cores} -p ${BUILD}/style -quiet -extra-arg=-fexec-charset=UTF-8
          "-header-filter=platform/(${areas}|simd)/" "${SOURCE}/platform/(${areas})/"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The naming check failed")
endif()
