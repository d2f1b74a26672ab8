# The `layers` test: the build against the layer table (cmake/Layers.txt) as the compiler and the
# linker saw it, after the build:
#   cmake -DBUILD=<build folder> -DSOURCE=<source folder> -DNINJA=<ninja> [-DLIBRARIES=ON]
#         -P LayerCheck.cmake
# - every file each object's compiler read (its dependency file, `ninja -t deps`: every header and
#   source, however the include was spelt) lies in a folder the object's folder may use;
# - every object each traced link loaded (the libraries' whole links and the programs',
#   cmake/TraceLink.sh: however the link line was spelt) was compiled from such folders;
# - no weak reference a traced link left undefined is to a symbol an object of the tree defines (a
#   weak prototype links without its definition, and would take a higher layer's function unseen);
# - with LIBRARIES, each library names exactly the libraries of the tree whose symbols its own
#   objects refer to.
# The configuration wrote the table's folders and the build's targets (cmake/LayerTable.cmake);
# cmake/LayerCheck.awk applies the rules. Fails naming each crossing.
cmake_minimum_required(VERSION 3.25)
set(work "${BUILD}/layers")
execute_process(COMMAND "${NINJA}" -C "${BUILD}" -t deps OUTPUT_FILE "${work}/deps.txt" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ninja could not list the build's dependencies (a Ninja build is needed)")
endif()
file(GLOB traces LIST_DIRECTORIES false "${work}/links/*.loaded")
file(GLOB weak LIST_DIRECTORIES false "${work}/links/*.weak")
# The symbols of the tree's objects that a traced link refers to weakly.
file(WRITE "${work}/defined.txt" "")
if(weak)
  execute_process(COMMAND sort -u ${weak} OUTPUT_FILE "${work}/weak.txt")
  file(SIZE "${work}/weak.txt" size)
  if(size GREATER 0)
    execute_process(COMMAND sed -n "s/[.]o: #deps .*/.o/p" "${work}/deps.txt"
                    COMMAND xargs -d "\\n" nm -A -P -g --defined-only
                    COMMAND grep -F -w -f "${work}/weak.txt"
                    WORKING_DIRECTORY "${BUILD}" OUTPUT_FILE "${work}/defined.txt")
  endif()
endif()
# With LIBRARIES, the symbols each library of the tree defines and refers to. One build holds each
# library's named links to them (the address-sanitizer test build): what an object refers to
# depends on what its compiler inlined.
set(libraries "")
if(LIBRARIES)
  execute_process(COMMAND cut -f1 "${work}/libraries.txt"
                  COMMAND xargs -d "\\n" nm -A -P -g
                  OUTPUT_FILE "${work}/symbols.txt" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm could not read the libraries of ${work}/libraries.txt")
  endif()
  set(libraries "${work}/libraries.txt" "${work}/symbols.txt")
endif()
execute_process(
  COMMAND awk -v "source=${SOURCE}" -v "build=${BUILD}" -v "table=${work}/folders.txt" -v "targets=${work}/targets.txt"
          -f "${CMAKE_CURRENT_LIST_DIR}/LayerCheck.awk" "${work}/deps.txt" ${traces} ${weak} "${work}/defined.txt"
          ${libraries}
  OUTPUT_VARIABLE faults RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The layer rules could not be applied to ${BUILD}")
endif()
if(faults)
  file(WRITE "${work}/faults.txt" "${faults}")
  execute_process(COMMAND c++filt INPUT_FILE "${work}/faults.txt" OUTPUT_VARIABLE readable RESULT_VARIABLE failed)
  if(NOT failed)
    set(faults "${readable}")
  endif()
  string(REGEX MATCHALL "[^\n]+" faults "${faults}")
  list(SORT faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "${count} read(s), link(s) or weak reference(s) of the build cross the layer table:\n  ${faults}")
endif()
