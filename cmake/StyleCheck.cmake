# The naming rule of docs/style.md (.clang-tidy, and sdk/.clang-tidy for the framework) over one part
# of the tree: the platform's own areas (PART=platform, the `style` test, which also runs the grep of
# cmake/ShiftJisStepCheck.cmake over the whole tree) or the framework (PART=sdk, the `style_sdk`
# test); or the owners rule (clang-tidy's cppcoreguidelines-owning-memory alone) over the game, its
# programs, tests, benchmarks and fuzz harnesses (PART=owners, the `style_owners` test):
#   cmake -DTIDY=<run-clang-tidy> -DBUILD=<build folder> -DSOURCE=<source folder> -DPART=<part> -P StyleCheck.cmake
cmake_minimum_required(VERSION 3.20)  # string(JSON), IN_LIST
include(${CMAKE_CURRENT_LIST_DIR}/TextMatching.cmake)

# The C++ sources (.cc, .cpp, .cxx) under the tree's top folders `roots` in the folders that
# `folders` (a regular expression from the tree's root) matches which no command of the build's
# database compiles, alone or through a unity batch: as paths from the tree's root, into `result`.
function(unbuilt_sources build source roots folders result)
  file(READ ${build}/compile_commands.json database)
  string(JSON count LENGTH "${database}")
  math(EXPR last "${count} - 1")
  set(compiled "")
  foreach(index RANGE ${last})
    string(JSON file GET "${database}" ${index} file)
    if(file MATCHES "/Unity/unity_[0-9]+_(cxx|c)\\.(cxx|c)$")
      file(READ "${file}" batch)
      string(REGEX MATCHALL "#include \"[^\n]*\"" included "${batch}")
      list(TRANSFORM included REPLACE "^#include \"(.*)\"$" "\\1")
      list(APPEND compiled ${included})
    else()
      list(APPEND compiled "${file}")
    endif()
  endforeach()
  # Listed by find from the tree's root: a glob would read the checkout's path as a pattern. Only
  # the part's own top folders: a build folder in the checkout changes while other tests run.
  set(present "")
  foreach(root IN LISTS roots)
    if(IS_DIRECTORY "${source}/${root}")
      list(APPEND present "./${root}")
    endif()
  endforeach()
  if(NOT present)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND find ${present} -type f ( -name *.cc -o -name *.cpp -o -name *.cxx )
                  WORKING_DIRECTORY "${source}" OUTPUT_VARIABLE found RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "find could not list the tree under ${source}")
  endif()
  string(REGEX MATCHALL "[^\n]+" found "${found}")
  set(unbuilt "")
  foreach(path IN LISTS found)
    string(REGEX REPLACE "^\\./" "" path "${path}")
    if(path MATCHES "^(${folders})/" AND NOT "${source}/${path}" IN_LIST compiled)
      list(APPEND unbuilt "${path}")
    endif()
  endforeach()
  list(SORT unbuilt)
  set(${result} "${unbuilt}" PARENT_SCOPE)
endfunction()
# The sources `files` (paths from the tree's root `source`), compiled with the compiler's
# `arguments`, as one file `name`.cxx under `work`, its path into `result`: one parse where each
# would read the same headers again. They are separate programs, whose file-scope names may meet,
# so each source's own includes come first, at file scope, then the source inside a namespace of
# its own, where its includes are read again as nothing. The includes are those the compiler
# reads, in its order: the include tree (-H) of a parse of the sources one after the other, each
# source's direct includes the lines one level under it. A source therefore defines no macro that
# a header it includes heeds: such a macro belongs in a header of its own, which then includes
# that header.
function(namespace_batch source files arguments work name result)
  find_program(clang_tidy NAMES clang-tidy clang-tidy-14 REQUIRED)
  set(plain "")
  foreach(path IN LISTS files)
    string(APPEND plain "#include <${path}>\n")
  endforeach()
  file(WRITE ${work}/${name}_in_turn.cxx "${plain}")
  # The parse fails where two sources' names meet; only its include tree and folders are read.
  execute_process(COMMAND ${clang_tidy} -quiet "-checks=-*,cppcoreguidelines-owning-memory" ${work}/${name}_in_turn.cxx
                          -- ${arguments} -fexec-charset=UTF-8 -Wno-everything -ferror-limit=0 -H -v
                  OUTPUT_QUIET ERROR_VARIABLE tree)
  # A file is named from the folder the compiler found it in, the tree's root or one of its own
  # (never from the batch's folder): only a header found in the compiler's own folders is a system
  # header, whose macros' expansions the checks leave alone.
  string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list" list "${tree}")
  string(REGEX MATCHALL "[^\n]+" folders "${CMAKE_MATCH_1}")
  list(TRANSFORM folders STRIP)
  list(SORT folders ORDER DESCENDING)
  list(REMOVE_ITEM folders "${source}")
  string(REGEX MATCHALL "[^\n]+" lines "${tree}")
  set(batch "")
  set(sources "")
  set(count 0)
  set(foreign OFF)
  list(TRANSFORM files PREPEND "${source}/" OUTPUT_VARIABLE expected)
  foreach(line IN LISTS lines)
    # The tree lists, at its top, the sources and any file the options name (a sanitizer's list).
    if(line MATCHES "^\\. (.+)$" AND NOT CMAKE_MATCH_1 IN_LIST expected)
      set(foreign ON)
    elseif(line MATCHES "^\\. (.+)$")
      set(foreign OFF)
      list(APPEND sources "${CMAKE_MATCH_1}")
      if(count GREATER 0)
        string(APPEND batch "namespace vost_batched_${count} {\n#include ${last}\n}\n")
      endif()
      math(EXPR count "${count} + 1")
      included_name("${CMAKE_MATCH_1}" "${source}" "${folders}" last)
    elseif(line MATCHES "^\\.\\. (.+)$" AND NOT foreign)
      included_name("${CMAKE_MATCH_1}" "${source}" "${folders}" header)
      string(APPEND batch "#include ${header}\n")
    endif()
  endforeach()
  if(NOT sources STREQUAL expected OR NOT folders)
    message(FATAL_ERROR "clang-tidy gave no include tree of the sources of ${work}/${name}_in_turn.cxx:\n${tree}")
  endif()
  string(APPEND batch "namespace vost_batched_${count} {\n#include ${last}\n}\n")
  file(WRITE ${work}/${name}.cxx "${batch}")
  set(${result} ${work}/${name}.cxx PARENT_SCOPE)
endfunction()

# The name by which an #include finds the file at `path`: <its path from the tree's root `source`
# or from the deepest of the compiler's `folders` that holds it>, into `result`.
function(included_name path source folders result)
  foreach(folder IN ITEMS "${source}" LISTS folders)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL "${folder}/")
      string(SUBSTRING "${path}" ${length} -1 name)
      set(${result} "<${name}>" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "\"${path}\"" PARENT_SCOPE)
endfunction()
# The sources of the list `variable` names (compile commands as JSON objects) that the build
# compiles alone, one command for many (the programs' mains): each such group becomes one entry, a
# namespace_batch under `work` (the owners rule reads no name across sources). The fuzz harnesses
# stay alone: each defines the fuzzer's entry point, one C function for all of them.
function(alone_batches source work variable)
  vost_literal_regex("${source}" source_pattern)
  vost_literal_regex("${work}" work_pattern)
  set(kept "")
  set(keys "")
  foreach(entry IN LISTS ${variable})
    string(JSON file GET "${entry}" file)
    string(JSON command ERROR_VARIABLE no_command GET "${entry}" command)
    string(REGEX REPLACE "^${source_pattern}/" "" path "${file}")
    if(no_command OR file MATCHES "^${work_pattern}/" OR path STREQUAL file OR path MATCHES "^fuzz/")
      list(APPEND kept "${entry}")
      continue()
    endif()
    # The command without its output and input: what the sources of a group share.
    separate_arguments(arguments UNIX_COMMAND "${command}")
    set(shared "")
    set(skip OFF)
    foreach(argument IN LISTS arguments)
      if(skip)
        set(skip OFF)
      elseif(argument STREQUAL "-o" OR argument STREQUAL "-c")
        set(skip ON)
      else()
        list(APPEND shared "${argument}")
      endif()
    endforeach()
    string(SHA1 key "${shared}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(arguments_${key} "${shared}")
      string(JSON directory_${key} GET "${entry}" directory)
    endif()
    list(APPEND files_${key} "${path}")
    list(APPEND entries_${key} "${entry}")
  endforeach()
  set(index 0)
  foreach(key IN LISTS keys)
    list(LENGTH files_${key} count)
    if(count EQUAL 1)
      list(APPEND kept ${entries_${key}})
      continue()
    endif()
    math(EXPR index "${index} + 1")
    set(compiler_arguments "${arguments_${key}}")
    list(REMOVE_AT compiler_arguments 0)
    namespace_batch(${source} "${files_${key}}" "${compiler_arguments}" ${work} alone_${index} batch)
    set(json "")
    foreach(argument IN LISTS arguments_${key} ITEMS -c "${batch}")
      string(REGEX REPLACE "([\\\"])" "\\\\\\1" argument "${argument}")
      list(APPEND json "\"${argument}\"")
    endforeach()
    list(JOIN json ", " json)
    string(REGEX REPLACE "([\\\"])" "\\\\\\1" directory "${directory_${key}}")
    string(REGEX REPLACE "([\\\"])" "\\\\\\1" file "${batch}")
    list(PREPEND kept "{\"directory\": \"${directory}\", \"file\": \"${file}\", \"arguments\": [${json}]}")
  endforeach()
  set(${variable} "${kept}" PARENT_SCOPE)
endfunction()
if(PART STREQUAL "platform")
  set(roots platform)
  set(folders "platform/(win32|ddraw|dsound|d3d8|dshow|squirrel)")
  set(headers "platform/(win32|ddraw|dsound|d3d8|dshow|squirrel|simd)/")
elseif(PART STREQUAL "sdk")
  set(roots sdk)
  set(folders "sdk/[a-z0-9]+")
  set(headers "sdk/")
elseif(PART STREQUAL "owners")
  set(roots game tools installer setup fuzz bench)
  list(JOIN roots "|" alternatives)
  set(folders "(${alternatives})(/[A-Za-z0-9_]+)*")
  vost_literal_regex("${SOURCE}" source_pattern)
  set(headers "^${source_pattern}/(game|tools|installer|setup|fuzz|bench)/")
  # Only the owners rule: a raw pointer that a delete frees, that a new initializes or that a
  # function returning new memory returns is a gsl::owner<> (platform/win32/Owner.h). The C
  # library's resources (malloc, fopen) are not held to it.
  set(options "{key: cppcoreguidelines-owning-memory.LegacyResourceProducers, value: ''}"
              "{key: cppcoreguidelines-owning-memory.LegacyResourceConsumers, value: ''}")
  list(JOIN options ", " options)
  set(rule "-config={Checks: '-*,cppcoreguidelines-owning-memory', WarningsAsErrors: '*', CheckOptions: [${options}]}")
else()
  message(FATAL_ERROR "PART is platform, sdk or owners")
endif()
# With the platform's part, the tree's walks over Shift-JIS: a grep, seconds before the parse.
if(PART STREQUAL "platform")
  include(${CMAKE_CURRENT_LIST_DIR}/ShiftJisStepCheck.cmake)
endif()
set(work ${BUILD}/style/${PART})
file(REMOVE_RECURSE ${work})
# One parse a target (cmake/TargetBatches.cmake): the sources of a target's batches are reported
# through the header filter like any included file.
include(${CMAKE_CURRENT_LIST_DIR}/TargetBatches.cmake)
target_batches(${BUILD} ${SOURCE} "${folders}" ${work} entries)
set(batch_note "")
if(PART STREQUAL "owners")
  alone_batches(${SOURCE} ${work} entries)
  set(batch_note "(the programs' mains are parsed together, in ${work}/alone_*.cxx)\n")
endif()
# The part's sources no command of this build compiles (the benchmarks of a build without them)
# are read too, as C++20 with the tree as their include folder, in one parse (namespace_batch).
unbuilt_sources(${BUILD} ${SOURCE} "${roots}" "${folders}" unbuilt)
if(unbuilt)
  namespace_batch(${SOURCE} "${unbuilt}" "-std=c++20;-I${SOURCE}" ${work} unbuilt batch)
  string(APPEND batch_note "(the sources this build does not compile are parsed together, in ${batch})\n")
  string(REGEX REPLACE "([\\\"])" "\\\\\\1" file "${batch}")
  string(REGEX REPLACE "([\\\"])" "\\\\\\1" root "${SOURCE}")
  # First: the longest parse, started last, would run on alone.
  list(PREPEND entries "{\"directory\": \"${root}\", \"file\": \"${file}\", \"arguments\": [\"c++\", \"-std=c++20\", \"-I${root}\", \"-c\", \"${file}\"]}")
endif()
list(JOIN entries ",\n" entries)
file(WRITE ${work}/compile_commands.json "[\n${entries}\n]\n")
# As many checks at once as this process may use cores (nproc heeds CPU affinity; run-clang-tidy's
# own default counts every core of the machine, and would crowd the tests running beside it).
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
# The rule is found beside the checked file or above it: a copy beside the build folder
# (CMakeLists.txt) serves the files written here. Each name is held to the rule of the folder that
# declares it (sdk/.clang-tidy for the framework's). Of the compiler's own warnings only the two of
# dead members are reported (.clang-tidy): a private field nothing reads, judged by clang only
# where every member function of its class is defined in the file parsed (a whole target's
# batches here), and a member function of a file's own class that nothing calls. The others are
# off (-Wno-everything), which spares their analysis of every function.
execute_process(
  COMMAND ${TIDY} -j ${cores} -p ${work} -quiet ${rule} -extra-arg=-fexec-charset=UTF-8 -extra-arg=-Wno-everything
          -extra-arg=-Wunused-private-field -extra-arg=-Wunused-member-function "-header-filter=${headers}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE errors)
# What it reports, without its colours (run-clang-tidy always asks for them) and without the count
# of warnings each parse writes apart, which would break into the lines it reports.
string(ASCII 27 escape)
string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" report "${report}")
string(REGEX REPLACE "[0-9]+ warnings? generated\\.\n" "" errors "${errors}")
if(failed)
  message(FATAL_ERROR "The ${PART} check of clang-tidy failed:\n${report}${errors}${batch_note}")
endif()
