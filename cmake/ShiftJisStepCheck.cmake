# No walk over Shift-JIS text steps by hand: where a character ends is said once, in
# platform/win32/kernel/ShiftJis.h (ShiftJisCharacters, ShiftJisCharacterAt), and a lead byte
# tested anywhere else is a second rule that drifts from it (a second byte 0x5C taken for a path
# separator). Run by the `style` test; on its own:
#   cmake -DSOURCE=<source folder> -P ShiftJisStepCheck.cmake
# Fails naming each file:line that tests a lead byte or writes the lead-byte ranges.
cmake_minimum_required(VERSION 3.25)
set(roots "")
foreach(root IN ITEMS platform sdk game tools installer setup fuzz bench)
  if(IS_DIRECTORY ${SOURCE}/${root})
    list(APPEND roots ${root})
  endif()
endforeach()
# The one place, and its own test, which holds the ranges to their edges.
set(allowed platform/win32/kernel/ShiftJis.h platform/win32/tests/ShiftJisTest.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/GrepTree.cmake)
grep_tree("IsShiftJisLeadByte|IsDBCSLeadByte|_ismbblead|0x81.*0x9[Ff]|0x[Ee]0.*0x[Ff][Cc]" found
          --include=*.cpp --include=*.h --include=*.inl)
set(report "")
foreach(line IN LISTS found)
  if(NOT line MATCHES "^([^:]+):([0-9]+):")
    continue()
  endif()
  if(NOT CMAKE_MATCH_1 IN_LIST allowed)
    string(APPEND report "\n  ${CMAKE_MATCH_1}:${CMAKE_MATCH_2}: steps through Shift-JIS by hand (use ShiftJisCharacters)")
  endif()
endforeach()
if(report)
  message(FATAL_ERROR "Shift-JIS stepped outside platform/win32/kernel/ShiftJis.h:${report}")
endif()
message(STATUS "Every walk over Shift-JIS steps by platform/win32/kernel/ShiftJis.h")
