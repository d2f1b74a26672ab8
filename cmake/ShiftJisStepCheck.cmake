# Where a Shift-JIS character ends is said once, in platform/win32/kernel/ShiftJis.h
# (ShiftJisCharacters, ShiftJisCharacterAt, IsShiftJisLeadByte); a lead byte tested anywhere else
# is a second rule that drifts from it (a second byte 0x5C taken for a path separator). This is a
# grep of the usual spellings of such a test, no more: the names of lead-byte tests
# (IsShiftJisLeadByte, IsDBCSLeadByte, _ismbblead) and the edges of a lead-byte range as byte
# literals on one line (0x81 with 0x9F, 0xE0 with 0xFC, or the same as '\x..' escapes). A test
# written otherwise (over two lines, in decimal, as a subtraction) passes it; review holds those.
# A colour or a wider number that holds those digits (0xE0E0E0) is no byte literal and passes.
# Run by the `style` test; on its own:
#   cmake -DSOURCE=<source folder> -P ShiftJisStepCheck.cmake
# Fails naming each file:line of the tree outside ShiftJis.h and its test that holds such a spelling.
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
set(byte_81 "(0[xX]81|\\\\x81)")
set(byte_9f "(0[xX]9[fF]|\\\\x9[fF])")
set(byte_e0 "(0[xX][eE]0|\\\\x[eE]0)")
set(byte_fc "(0[xX][fF][cC]|\\\\x[fF][cC])")
grep_tree("\\b(IsShiftJisLeadByte|IsDBCSLeadByte|_ismbblead)\\b|${byte_81}\\b.*${byte_9f}\\b|${byte_e0}\\b.*${byte_fc}\\b" found
          --include=*.cpp --include=*.cc --include=*.c --include=*.h --include=*.hpp --include=*.inl --include=*.inc)
set(report "")
foreach(line IN LISTS found)
  if(NOT line MATCHES "^([^:]+):([0-9]+):")
    continue()
  endif()
  if(NOT CMAKE_MATCH_1 IN_LIST allowed)
    string(APPEND report "\n  ${CMAKE_MATCH_1}:${CMAKE_MATCH_2}: tests a lead byte (step by ShiftJisCharacters)")
  endif()
endforeach()
if(report)
  message(FATAL_ERROR "A grep of the usual spellings of a lead-byte test found them outside "
                      "platform/win32/kernel/ShiftJis.h:${report}")
endif()
message(STATUS "A grep of the usual spellings of a lead-byte test finds none outside "
               "platform/win32/kernel/ShiftJis.h (a test spelled otherwise passes it)")
