# The hand-delete check on a tree of its own: deletes that are no code (in comments, strings, raw
# strings, a deleted function, an `operator delete`) and the table's own rows pass; a new delete
# (one continued over lines, one an array's, one after a listed one's count is used up) and a row
# no longer met are reported, exactly those.
#   cmake -DSOURCE=<source folder> -DBUILD=<scratch folder> -P HandDeleteCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
set(tree "${BUILD}/handdeletecheck")
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/cmake/HandDeletes.txt" [[
# A comment row.
game/Kept.cpp   delete m_pOwned;
game/Kept.cpp   delete   task;
tools/Gone.cpp  delete m_pGone;
]])
file(WRITE "${tree}/game/Kept.cpp" [[
struct Kept {
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) =
      delete;
  static void operator delete(void* p) { ::operator delete(p); }
  ~Kept() { delete m_pOwned; }
  void Release(int* task) { delete task; }
  // delete m_pOther; says a comment
  /* a block comment
     delete m_pOther; */
  const char* words = "delete m_pOther;";
  const char* raw = R"x(delete m_pOther; )" still )x";
  char c = '"'; int* m_pOwned; int* m_pOther;
  void Again(int* task) { delete task; }
};
]])
file(WRITE "${tree}/tools/New.cpp" [[
void Drop(int* p, int* list) {
  delete
      p;
  delete[] list;
}
]])
file(WRITE "${tree}/tools/Gone.cpp" "int gone;\n")
include("${SOURCE}/cmake/TextMatching.cmake")
vost_expect_reported("[A-Za-z/]+\\.cpp(:[0-9]+)?: (the table's )?`[^`]+`"
                     "game/Kept.cpp:14: `delete task,`;tools/Gone.cpp: the table's `delete m_pGone,`;tools/New.cpp:2: `delete p,`;tools/New.cpp:4: `delete[] list,`"
                     "${SOURCE}/cmake/HandDeleteCheck.cmake" "-DSOURCE=${tree}")
file(REMOVE_RECURSE "${tree}")
message(STATUS "The hand-delete check reports exactly the deletes no design keeps")
