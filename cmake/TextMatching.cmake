# Texts of the build's scripts matched as written, whatever the checkout's path holds.

# `text` as itself inside a regular expression: a folder's path may hold `+`, `(` or `[`
# (`~/c++/Velmora`, `Velmora (copy)`), which a pattern would read as operators.
function(vost_literal_regex text result)
  string(REGEX REPLACE "([][+.*()^$?|\\\\{}])" "\\\\\\1" literal "${text}")
  set(${result} "${literal}" PARENT_SCOPE)
endfunction()

# The words of CMake's messages in `output`, each message on one line again: CMake breaks a
# message's lines at its width (where depends on the paths in it), indents every line after the
# first by two blanks and writes two blanks after a full stop, so a check's words are matched only
# once those breaks are gone.
function(vost_message_words output result)
  string(REPLACE "\n  " " " words "${output}")
  string(REGEX REPLACE "  +" " " words "${words}")
  set(${result} "${words}" PARENT_SCOPE)
endfunction()

# A tree check's own test: runs the check (a cmake -P script, with the arguments after `script`)
# and fails unless the check fails reporting exactly `expected`, a sorted list of the places
# `pattern` finds in its words. A semicolon the check quotes is read as a comma, so that it does not
# split the list.
function(vost_expect_reported pattern expected script)
  execute_process(COMMAND "${CMAKE_COMMAND}" ${ARGN} -P "${script}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  vost_message_words("${output}" words)
  string(REPLACE ";" "," words "${words}")
  string(REGEX MATCHALL "${pattern}" reported "${words}")
  list(SORT reported)
  if(status EQUAL 0 OR NOT reported STREQUAL expected)
    message(FATAL_ERROR "expected exactly ${expected} reported, got (status ${status}):\n${output}")
  endif()
endfunction()
