# The build's check of its library graph against the layer table (vost_check_layer_graph,
# cmake/LayerTable.cmake, runs it as the target `layer_graph`): cmake/LayerGraph.awk reads the
# generated build.ninja, the unity batches it compiles and the symbols of each library's archive.
#   cmake -DBUILD=<build folder> -DSOURCE=<source folder> -DWORK=<folder of the graph's tables> -P LayerGraphCheck.cmake
# Fails naming each link, source and weak reference that crosses the table.
cmake_minimum_required(VERSION 3.25)
file(READ "${WORK}/targets.txt" targets)  # a path's bytes as they are, whatever its characters
string(REGEX MATCHALL "[^\n]+" targets "${targets}")
set(symbols "")
foreach(row IN LISTS targets)
  if(NOT row MATCHES "^library\t([^\t]+)\t.*\t([^\t]+)$")
    continue()
  endif()
  set(output "${WORK}/${CMAKE_MATCH_1}.symbols")
  execute_process(COMMAND nm -g -P "${CMAKE_MATCH_2}" OUTPUT_FILE "${output}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm could not read ${CMAKE_MATCH_2}")
  endif()
  list(APPEND symbols "${output}")
endforeach()
execute_process(
  COMMAND awk -v "build=${BUILD}" -v "source=${SOURCE}" -v "table=${WORK}/folders.txt" -v "targets=${WORK}/targets.txt"
          -f "${CMAKE_CURRENT_LIST_DIR}/LayerGraph.awk" "${BUILD}/build.ninja" ${symbols}
  OUTPUT_VARIABLE faults RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The layer rules could not be applied to ${BUILD}/build.ninja")
endif()
file(REMOVE ${symbols})
if(faults)
  # The weak references' symbols as C++ names.
  file(WRITE "${WORK}/faults.txt" "${faults}")
  execute_process(COMMAND c++filt INPUT_FILE "${WORK}/faults.txt" OUTPUT_VARIABLE readable RESULT_VARIABLE failed)
  if(NOT failed)
    set(faults "${readable}")
  endif()
  string(REGEX MATCHALL "[^\n]+" faults "${faults}")
  list(SORT faults)
  list(REMOVE_DUPLICATES faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "${count} link(s), source(s) or weak reference(s) of the build cross the layer table:\n  ${faults}")
endif()
file(TOUCH "${WORK}/checked")
