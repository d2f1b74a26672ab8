# Read by ctest before it runs any test of the address-sanitizer build (the top folder's
# TEST_INCLUDE_FILES): the leak suppressions reach every test and every program a test starts.
# The path is quoted: the sanitizer splits its options at blanks and colons.
set(options "suppressions=\"${CMAKE_CURRENT_LIST_DIR}/lsan.supp\"")
if(DEFINED ENV{LSAN_OPTIONS} AND NOT "$ENV{LSAN_OPTIONS}" STREQUAL "")
  set(options "$ENV{LSAN_OPTIONS}:${options}")
endif()
set(ENV{LSAN_OPTIONS} "${options}")
