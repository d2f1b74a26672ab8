# Every macro a source file defines is undefined before the file ends: a unity build compiles
# several sources as one, and a macro left defined would reach the next file of its batch.
#   cmake -DSOURCE=<source folder> -DBUILD=<build folder> -P MacroCheck.cmake
# The preprocessor decides, not the text: each source that mentions `define` is preprocessed with
# its compile command from <build>/compile_commands.json (a batched source with its batch's), its
# directives only (-fdirectives-only), keeping them (-dD), so an #undef the preprocessor skips (under
# `#if 0`) undefines nothing and one an included file makes counts. A source no command compiles
# (a benchmark of another build) is preprocessed with the build's first command's compiler and the
# tree as its include folder. Fails naming each file:line whose macro is still defined at its end,
# and each source that cannot be preprocessed.
cmake_minimum_required(VERSION 3.25)
set(roots "")
foreach(root IN ITEMS platform sdk game tools installer setup fuzz bench)
  if(IS_DIRECTORY "${SOURCE}/${root}")
    list(APPEND roots ${root})
  endif()
endforeach()
set(work "${BUILD}/macros")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

# The sources that may define a macro (a word `define` in their text): only these are preprocessed.
execute_process(COMMAND grep -rlw --include=*.cpp --include=*.c define ${roots}
                WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE candidates RESULT_VARIABLE status)
if(status GREATER 1)
  message(FATAL_ERROR "grep could not read the tree under ${SOURCE}")
endif()
string(REGEX MATCHALL "[^\n]+" candidates "${candidates}")
if(NOT candidates)
  message(STATUS "No source defines a macro")
  return()
endif()

# Each compiled file's command: a unity batch's stands for each source it includes.
file(READ "${BUILD}/compile_commands.json" database)
string(JSON count LENGTH "${database}")
math(EXPR last "${count} - 1")
set(fallback "")
foreach(index RANGE ${last})
  string(JSON entry GET "${database}" ${index})
  string(JSON file GET "${entry}" file)
  string(JSON command GET "${entry}" command)
  string(JSON directory GET "${entry}" directory)
  if(NOT fallback AND command MATCHES "^([^ ]+) ")
    set(fallback "${CMAKE_MATCH_1} -std=c++20 -I'${SOURCE}'")
  endif()
  set(sources "${file}")
  if(file MATCHES "/Unity/unity_[0-9]+_(cxx|c)\\.(cxx|c)$")
    file(READ "${file}" batch)  # the paths' bytes as they are, whatever their characters
    string(REGEX MATCHALL "#include \"[^\n]*\"" sources "${batch}")
    list(TRANSFORM sources REPLACE "^#include \"(.*)\"$" "\\1")
  endif()
  foreach(source IN LISTS sources)
    string(FIND "${source}" "${SOURCE}/" at)
    if(at EQUAL 0)
      string(LENGTH "${SOURCE}/" skip)
      string(SUBSTRING "${source}" ${skip} -1 relative)
      string(MAKE_C_IDENTIFIER "${relative}" id)
      # The command without its output, its precompiled header or its file.
      string(REGEX REPLACE " -Winvalid-pch -include (\"[^\"]*cmake_pch\\.hxx\"|[^ ]*cmake_pch\\.hxx)| -o .*$" "" bare "${command}")
      set(command_${id} "cd '${directory}' && ${bare}")
    endif()
  endforeach()
endforeach()

# One preprocessing a source, as many at once as this process may use cores.
set(jobs "")
set(outputs "")
foreach(relative IN LISTS candidates)
  string(MAKE_C_IDENTIFIER "${relative}" id)
  set(command "${command_${id}}")
  if(NOT command)
    set(command "${fallback}")
  endif()
  set(output "${work}/${id}.i")
  string(APPEND jobs "${command} -E -dD -fdirectives-only -w '${SOURCE}/${relative}' -o '${output}' || echo '${relative}: cannot be preprocessed' >&2\n")
  list(APPEND outputs "${output}")
endforeach()
file(WRITE "${work}/jobs.txt" "${jobs}")
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND xargs -d "\n" -P ${cores} -n 1 sh -c "eval \"$0\"" INPUT_FILE "${work}/jobs.txt"
                ERROR_VARIABLE unread)
string(REGEX MATCHALL "[^\n]*: cannot be preprocessed" unread "${unread}")

# What each source leaves defined: a #define in the source itself that no #undef follows.
set(report "")
foreach(relative IN LISTS candidates)
  string(MAKE_C_IDENTIFIER "${relative}" id)
  if(NOT EXISTS "${work}/${id}.i")
    continue()
  endif()
  execute_process(COMMAND awk -v "main=${SOURCE}/${relative}" -v "name=${relative}" [[
    /^# [0-9]+ "/ {
      line = $2 - 1
      file = $0
      sub(/^# [0-9]+ "/, "", file)
      sub(/"( [0-9]+)*$/, "", file)
      next
    }
    { line++ }
    /^#define / && file == main {
      macro = $2
      sub(/\(.*/, "", macro)
      open[macro] = name ":" line ": " macro
      next
    }
    /^#undef / { delete open[$2] }
    END { for (macro in open) print open[macro] }
  ]] "${work}/${id}.i" OUTPUT_VARIABLE left)
  string(APPEND report "${left}")
endforeach()
file(REMOVE_RECURSE "${work}")
string(REGEX MATCHALL "[^\n]+" report "${report}")
list(SORT report)
set(faults "")
foreach(place IN LISTS report)
  string(APPEND faults "\n  ${place} is still defined at the end of its file (#undef it there)")
endforeach()
foreach(source IN LISTS unread)
  string(APPEND faults "\n  ${source}")
endforeach()
if(faults)
  message(FATAL_ERROR "Macros left defined past their source file:${faults}")
endif()
message(STATUS "Every macro a source defines is undefined before it ends")
