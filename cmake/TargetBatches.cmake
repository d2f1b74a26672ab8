# For the checks that parse the tree with clang (cmake -P scripts): the build's compile commands
# (<build>/compile_commands.json) as clang reads them, one parse a target. clang cannot read GCC's
# precompiled headers, so the commands are read without them (every source includes what it uses).
# A unity build compiles a target in batches
# (<build>/<folder>/CMakeFiles/<target>.dir/Unity/unity_N_cxx.cxx, which include its sources): each
# target's batches become one file under `work`, in the build's order of batches so that the
# sources meet as they are compiled, and the headers they share are parsed once per target, not
# once per source or batch (a target's sources thus keep their file-scope names apart). Sources
# compiled alone keep their own command. `folders` (a regular expression) picks the folders of
# the tree whose targets and sources are read; `result` receives the commands as a list of JSON
# objects.
include(${CMAKE_CURRENT_LIST_DIR}/TextMatching.cmake)
function(target_batches build source folders work result)
  vost_literal_regex("${build}" build_pattern)
  vost_literal_regex("${source}" source_pattern)
  file(READ ${build}/compile_commands.json database)
  string(JSON count LENGTH "${database}")
  math(EXPR last "${count} - 1")
  set(entries "")
  set(targets "")
  foreach(index RANGE ${last})
    string(JSON entry GET "${database}" ${index})
    string(JSON file GET "${entry}" file)
    # The header's path is quoted (\"...\" in the JSON text) where the build folder holds a blank.
    string(REGEX REPLACE " -Winvalid-pch -include (\\\\\"[^\"]*|[^ ]*)cmake_pch\\.hxx(\\\\\")?" "" entry "${entry}")
    if(file MATCHES "^${build_pattern}/((${folders})/CMakeFiles/[^/]+)\\.dir/Unity/unity_[0-9]+_cxx\\.cxx$")
      set(whole ${work}/${CMAKE_MATCH_1}.cxx)
      string(MAKE_C_IDENTIFIER ${whole} batches)
      list(APPEND ${batches} ${file})
      if(whole IN_LIST targets)
        continue()
      endif()
      list(APPEND targets ${whole})
      # Field by field: the entry as CMake writes it again spells each character past ASCII as
      # an escape, which the batch's path, as read, never matches.
      string(JSON command GET "${entry}" command)
      string(REPLACE "${file}" "${whole}" command "${command}")
      foreach(field IN ITEMS command whole)
        string(REGEX REPLACE "([\\\"])" "\\\\\\1" ${field}_json "${${field}}")
      endforeach()
      string(JSON entry SET "${entry}" command "\"${command_json}\"")
      string(JSON entry SET "${entry}" file "\"${whole_json}\"")
    elseif(NOT file MATCHES "^${source_pattern}/(${folders})/")
      continue()
    endif()
    list(APPEND entries "${entry}")
  endforeach()
  foreach(whole IN LISTS targets)
    string(MAKE_C_IDENTIFIER ${whole} batches)
    list(SORT ${batches} COMPARE NATURAL)
    list(TRANSFORM ${batches} REPLACE "(.+)" "#include \"\\1\"\n")
    string(JOIN "" text ${${batches}})
    file(WRITE ${whole} "${text}")
  endforeach()
  set(${result} "${entries}" PARENT_SCOPE)
endfunction()
