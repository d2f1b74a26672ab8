# The macro check on a tree of its own: macros undefined in every form it accepts, beside two left
# defined (one continued over lines, one undefined only before it is defined again), and exactly
# those two reported.
#   cmake -DSOURCE=<source folder> -DBUILD=<scratch folder> -P MacroCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
set(tree ${BUILD}/macrocheck)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/platform/Kept.cpp [[
#define KEPT_PLAIN 1
  #  define KEPT_INDENTED(x) \
    (x) + \
    KEPT_PLAIN
int Use() { return KEPT_INDENTED(2); }
#undef KEPT_INDENTED
# undef KEPT_PLAIN
]])
file(WRITE ${tree}/sdk/part/Left.cpp [[
#define LEFT_CONTINUED(x) \
  int x() { return 0; }
LEFT_CONTINUED(One)
#define LEFT_AGAIN 1
#undef LEFT_AGAIN
#define LEFT_AGAIN 2
// #undef LEFT_CONTINUED: a comment undefines nothing
]])
file(WRITE ${tree}/game/Header.h [[
#define IN_A_HEADER 1
]])
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -P ${SOURCE}/cmake/MacroCheck.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX MATCHALL "[A-Za-z/]+\\.cpp:[0-9]+: [A-Z_]+" reported "${output}")
set(expected "sdk/part/Left.cpp:1: LEFT_CONTINUED;sdk/part/Left.cpp:6: LEFT_AGAIN")
list(SORT reported)
if(status EQUAL 0 OR NOT reported STREQUAL expected)
  message(FATAL_ERROR "expected exactly ${expected} reported, got (status ${status}):\n${output}")
endif()
message(STATUS "The macro check reports exactly the macros left defined")
