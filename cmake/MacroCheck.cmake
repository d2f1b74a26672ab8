# Every macro a source file defines is undefined before the file ends: a unity build compiles
# several sources as one, and a macro left defined would reach the next file of its batch.
#   cmake -DSOURCE=<source folder> -DBUILD=<build folder> -P MacroCheck.cmake
# The preprocessor decides, not the text: each source that mentions `define` is preprocessed with
# its compile command from <build>/compile_commands.json (a batched source with its batch's), its
# directives only (-fdirectives-only), keeping them (-dD), so an #undef the preprocessor skips (under
# `#if 0`) undefines nothing and one an included file makes counts. A source no command compiles
# (a benchmark of another build) is preprocessed with the build's first command's compiler and the
# tree as its include folder. Each command runs with its arguments as a list, never through a
# shell, so a checkout's path may hold any character. Fails naming each file:line whose macro is
# still defined at its end, and each source that cannot be preprocessed.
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

# The arguments of a compile command (a list) without its output, its precompiled header and the
# file it compiles (`file`): what preprocesses another source as that file's was compiled.
function(preprocessing_arguments arguments file result)
  set(kept "")
  set(skip "")
  foreach(argument IN LISTS arguments)
    if(skip STREQUAL "output")
      set(skip "")
    elseif(skip STREQUAL "include" AND argument MATCHES "cmake_pch\\.hxx$")
      set(skip "")
    elseif(argument STREQUAL "-o")
      set(skip "output")
    elseif(argument STREQUAL "-include")
      set(skip "include")
    else()
      if(skip STREQUAL "include")
        list(APPEND kept "-include")
      endif()
      set(skip "")
      if(NOT argument MATCHES "^(-c|-Winvalid-pch)$" AND NOT argument STREQUAL file)
        list(APPEND kept "${argument}")
      endif()
    endif()
  endforeach()
  set(${result} "${kept}" PARENT_SCOPE)
endfunction()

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

# Each compiled file's command, as a list of its arguments (CMake quotes them for a shell, which
# separate_arguments undoes): a unity batch's stands for each source it includes. No shell reads
# them again, so the checkout's path may hold any character.
file(READ "${BUILD}/compile_commands.json" database)
string(JSON count LENGTH "${database}")
math(EXPR last "${count} - 1")
set(fallback "")
foreach(index RANGE ${last})
  string(JSON entry GET "${database}" ${index})
  string(JSON file GET "${entry}" file)
  string(JSON command GET "${entry}" command)
  string(JSON directory GET "${entry}" directory)
  separate_arguments(arguments UNIX_COMMAND "${command}")
  if(NOT fallback)
    list(GET arguments 0 compiler)
    set(fallback "${compiler};-std=c++20;-I${SOURCE}")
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
      preprocessing_arguments("${arguments}" "${file}" command_${id})
      set(directory_${id} "${directory}")
    endif()
  endforeach()
endforeach()

# Each source preprocessed in its command's folder, its arguments handed over as they are.
set(unread "")
foreach(relative IN LISTS candidates)
  string(MAKE_C_IDENTIFIER "${relative}" id)
  set(command "${command_${id}}")
  set(directory "${directory_${id}}")
  if(NOT command)
    set(command "${fallback}")
    set(directory "${SOURCE}")
  endif()
  execute_process(COMMAND ${command} -E -dD -fdirectives-only -w "${SOURCE}/${relative}" -o "${work}/${id}.i"
                  WORKING_DIRECTORY "${directory}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    list(APPEND unread "${relative}: cannot be preprocessed")
    file(REMOVE "${work}/${id}.i")
  endif()
endforeach()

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
