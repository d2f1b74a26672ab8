# The tree against the layer table (cmake/Layers.txt, which says the rule), as the compiler sees it:
#   cmake -DSOURCE=<source folder> -DBUILD=<build folder> -DINDEXER=<c-index-test> [-DTABLE=<table>]
#         -P LayerCheck.cmake
# clang's indexer parses every source of the build's compile commands (cmake/TargetBatches.cmake:
# one parse a target) and reports each include the preprocessor ran and each declaration and
# naming of an entity by its fully qualified name; cmake/LayerCheck.awk holds them to the table
# (what it checks, and how, is said there and in docs/style.md). Fails naming each include or
# naming that crosses the table (file:line, what it names and both layers), each file of the tree
# that no folder of the table holds, each unlisted folder beside listed ones, and each source the
# parse could not read.
cmake_minimum_required(VERSION 3.25)
if(NOT INDEXER)
  message(FATAL_ERROR "clang's c-index-test was not found (Debian's clang-tools, which clang-tidy brings): "
                      "the layer check cannot parse the tree")
endif()
if(NOT TABLE)
  set(TABLE ${SOURCE}/cmake/Layers.txt)
endif()
set(work ${BUILD}/layers)
file(REMOVE_RECURSE ${work})

# The table: each listed folder with its layer's number and name, and whether tests may use it,
# one a line for the rules.
include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)
vost_layer_table_rows(${TABLE} rows)
set(roots "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "[/\t].*" "" root "${row}")
  list(APPEND roots ${root})
endforeach()
list(REMOVE_DUPLICATES roots)
list(JOIN rows "\n" folders)
file(WRITE ${work}/folders.txt "${folders}\n")

# Every C and C++ file of the folders the table reaches.
set(patterns "")
foreach(root IN LISTS roots)
  foreach(extension IN ITEMS h hh hpp hxx inl inc ipp c cc cpp cxx)
    list(APPEND patterns ${SOURCE}/${root}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE} ${patterns})
list(JOIN files "\n" files)
file(WRITE ${work}/files.txt "${files}\n")

# The build's commands, one parse a target, in as many shards as this process may use cores
# (nproc heeds CPU affinity), each shard parsed by one indexer: the headers its targets share have
# their function bodies parsed once a shard. clang cannot convert to Shift-JIS: the literals are
# read as UTF-8, which changes no declaration; the compiler's warnings are not wanted here.
include(${CMAKE_CURRENT_LIST_DIR}/TargetBatches.cmake)
list(JOIN roots "|" pattern)
target_batches(${BUILD} ${SOURCE} "(${pattern})[^ ]*" ${work} entries)
list(LENGTH entries count)
if(count EQUAL 0)
  message(FATAL_ERROR "${BUILD}/compile_commands.json has no command for the tree: nothing to check")
endif()
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
if(cores GREATER count)
  set(cores ${count})
endif()
set(index 0)
foreach(entry IN LISTS entries)
  math(EXPR shard "${index} % ${cores}")
  math(EXPR index "${index} + 1")
  string(REPLACE " -o " " -fexec-charset=UTF-8 -w -o " entry "${entry}")
  list(APPEND shard_${shard} "${entry}")
endforeach()
set(shards "")
set(outputs "")
math(EXPR last "${cores} - 1")
foreach(shard RANGE ${last})
  list(JOIN shard_${shard} ",\n" text)
  file(WRITE ${work}/shard${shard}/compile_commands.json "[\n${text}\n]\n")
  string(APPEND shards "${work}/shard${shard}/compile_commands.json\n")
  list(APPEND outputs ${work}/shard${shard}/compile_commands.json.reduced)
endforeach()
file(WRITE ${work}/shards.txt "${shards}")
# Each indexer's output, some hundred megabytes, is reduced as it is written (cmake/LayerCheck.awk).
# The shards' paths are read a line each and every path reaches the shell as an argument of its own,
# whatever blanks or quotes the checkout's folder holds.
set(rules -v source=${SOURCE} -v table=${work}/folders.txt -f ${CMAKE_CURRENT_LIST_DIR}/LayerCheck.awk)
execute_process(
  COMMAND xargs -d "\\n" -P ${cores} -n 1
          sh -c "\"$0\" -index-compile-db \"$4\" | awk -v reduce=1 -v source=\"$1\" -v table=\"$2\" -f \"$3\" > \"$4.reduced\""
          ${INDEXER} ${SOURCE} ${work}/folders.txt ${CMAKE_CURRENT_LIST_DIR}/LayerCheck.awk
  INPUT_FILE ${work}/shards.txt
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The indexer (${INDEXER}) or the reduction of its output failed")
endif()

execute_process(
  COMMAND awk -v files=${work}/files.txt -v parses=${count} ${rules} ${outputs}
  OUTPUT_VARIABLE faults RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The layer rules could not be applied")
endif()
file(REMOVE ${outputs})
string(REGEX MATCHALL "[^\n]+" faults "${faults}")
list(SORT faults)
list(LENGTH faults count)
if(count GREATER 0)
  list(JOIN faults "\n" faults)
  message("${faults}")
  message(FATAL_ERROR "${count} include(s), naming(s) or folder(s) cross the layer table ${TABLE}")
endif()
