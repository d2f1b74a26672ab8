# No hand `delete` in the game, its programs, tests and benchmarks but those the design keeps
# (docs/style.md, "COM objects and references"), listed in cmake/HandDeletes.txt: every other owner
# is a std::unique_ptr, which a thrown exception does not leak.
#   cmake -DSOURCE=<source folder> -P HandDeleteCheck.cmake
# Fails naming each file:line of a delete the table does not hold, and each row no longer met.
cmake_minimum_required(VERSION 3.25)
set(roots "")
foreach(root IN ITEMS game tools installer setup fuzz bench)
  if(IS_DIRECTORY "${SOURCE}/${root}")
    list(APPEND roots ${root})
  endif()
endforeach()
# Listed by find from the source folder: a glob would read the checkout's own path as a pattern.
execute_process(COMMAND find ${roots} -type f ( -name *.cpp -o -name *.h -o -name *.inl )
                WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE files RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "find could not list the tree under ${SOURCE}")
endif()
string(REGEX MATCHALL "[^\n]+" files "${files}")
list(SORT files)
execute_process(COMMAND awk -v "table=${SOURCE}/cmake/HandDeletes.txt" -f "${CMAKE_CURRENT_LIST_DIR}/HandDeleteCheck.awk" ${files}
                WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE report RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The hand-delete check could not read the tree under ${SOURCE}")
endif()
if(report)
  message(FATAL_ERROR "Hand deletes outside cmake/HandDeletes.txt:\n${report}")
endif()
list(LENGTH files count)
message(STATUS "Every hand delete of ${count} files is one the design keeps")
