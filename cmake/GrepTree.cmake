# For the tree checks (cmake -P scripts): the lines of the folders in `roots` under SOURCE whose
# files (grep's options pick which) match an extended regular expression, as a list of
# file:line:text, in one pass. A line continued by a backslash is one element, not two joined.
function(grep_tree pattern result)
  execute_process(COMMAND grep -rnE ${ARGN} "${pattern}" ${roots}
                  WORKING_DIRECTORY ${SOURCE} OUTPUT_VARIABLE found RESULT_VARIABLE status)
  if(status GREATER 1)
    message(FATAL_ERROR "grep could not read the tree under ${SOURCE}")
  endif()
  string(REPLACE "\\\n" "\n" found "${found}")
  string(REPLACE ";" "\\;" found "${found}")
  string(REPLACE "\n" ";" found "${found}")
  set(${result} "${found}" PARENT_SCOPE)
endfunction()
