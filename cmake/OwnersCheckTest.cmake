# The owners rule of the `style_owners` test (cmake/StyleCheck.cmake, PART=owners) on a tree of its
# own, with the compile commands it reads: the owners a design keeps, marked gsl::owner<>, pass
# (a factory's Release, a member, a std::unique_ptr's deleter, a hand-over through an owner), as do
# a delete in a comment or a string and one after a digit separator that is no character literal;
# a delete or a new through an unmarked pointer is reported, in a .cpp, in a .hpp it includes and
# in the sources no command compiles, exactly those. The tree lies in a folder whose path holds an
# apostrophe, blanks, Japanese and characters a pattern reads as operators, as a checkout's may.
#   cmake -DTIDY=<run-clang-tidy> -DSOURCE=<source folder> -DBUILD=<scratch folder> -P OwnersCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
set(tree "${BUILD}/owners check's 日本語 (c++)")
file(REMOVE_RECURSE "${tree}")
file(READ "${SOURCE}/platform/win32/Owner.h" owner)
file(WRITE "${tree}/platform/win32/Owner.h" "${owner}")
file(WRITE "${tree}/game/Kept.cpp" [[
#include "platform/win32/Owner.h"
#include "game/Drop.hpp"
#include <memory>
struct Task { virtual ~Task() = default; };
struct Factory {
  gsl::owner<Task*> Create() { return new Task; }
  void Release(gsl::owner<Task*> task) { delete task; }
};
struct Keeper {
  gsl::owner<Task*> m_pTask = new Task;
  ~Keeper() { delete m_pTask; }
};
struct Deleter { void operator()(gsl::owner<Task*> task) const { delete task; } };
std::unique_ptr<Task, Deleter> Held() { return std::unique_ptr<Task, Deleter>(new Task); }
void HandOver(Factory& factory) {
  const gsl::owner<Task*> task = new Task;
  factory.Release(task);
}
const char* kWords = "delete task; says a string";  // delete task; says a comment
]])
file(WRITE "${tree}/game/Drop.hpp" [[
#pragma once
inline void Drop(int* left) { delete left; }
]])
file(WRITE "${tree}/tools/Digits.cpp" [[
constexpr int kCount = 1'000;
void Drop(int* numbers, int count = 1'000) { delete[] numbers; }
int* Make() { int* made = new int[kCount]; return made; }
]])
# Two programs no command compiles (as a build without the benchmarks leaves them), parsed in one
# batch: a name at file scope in both, a standard header each, an unmarked delete and new each.
file(WRITE "${tree}/bench/First.cpp" [[
#include <memory>
namespace { constexpr int kSize = 4; }
std::unique_ptr<int[]> Kept() { return std::make_unique<int[]>(kSize); }
void Spill(int* left) { delete left; }
]])
file(WRITE "${tree}/bench/Second.cpp" [[
#include <vector>
namespace { constexpr int kSize = 8; }
std::vector<int> Kept() { return std::vector<int>(kSize); }
int* Make() { return new int[kSize]; }
]])
# Two programs' mains, compiled alone with one command, as the build's tools are.
foreach(program IN ITEMS One Two)
  file(WRITE "${tree}/tools/${program}/Main.cpp" "namespace { constexpr int kTimes = 2; }\n")
endforeach()
file(APPEND "${tree}/tools/One/Main.cpp" "void Spill(int* left) { delete left; }\nint main() { return kTimes; }\n")
file(APPEND "${tree}/tools/Two/Main.cpp" "int* Make() { return new int(kTimes); }\nint main() { return kTimes; }\n")
# A target the build compiles in two unity batches: the second batch's source is read too, though
# the tree's path holds characters CMake's JSON writer spells as escapes.
file(WRITE "${tree}/game/Batched/First.cpp" "int First() { return 1; }\n")
file(WRITE "${tree}/game/Batched/Second.cpp" "void Second(int* left) { delete left; }\n")
set(unity "${tree}/build/game/CMakeFiles/batched.dir/Unity")
file(WRITE "${unity}/unity_0_cxx.cxx" "#include \"${tree}/game/Batched/First.cpp\"\n")
file(WRITE "${unity}/unity_1_cxx.cxx" "#include \"${tree}/game/Batched/Second.cpp\"\n")
# The commands as the build writes them: one shell line each, paths quoted.
set(commands "")
foreach(batch IN ITEMS 0 1)
  string(APPEND commands "{\"directory\": \"${tree}/build\", \"file\": \"${unity}/unity_${batch}_cxx.cxx\", \"command\": "
                         "\"c++ -std=c++20 \\\"-I${tree}\\\" -o unity_${batch}.o -c \\\"${unity}/unity_${batch}_cxx.cxx\\\"\"},\n")
endforeach()
foreach(file IN ITEMS game/Kept.cpp tools/Digits.cpp tools/One/Main.cpp tools/Two/Main.cpp)
  string(APPEND commands "{\"directory\": \"${tree}/build\", \"file\": \"${tree}/${file}\", \"command\": "
                         "\"c++ -std=c++20 \\\"-I${tree}\\\" -o ${file}.o -c \\\"${tree}/${file}\\\"\"},\n")
endforeach()
string(REGEX REPLACE ",\n$" "\n" commands "${commands}")
file(WRITE "${tree}/build/compile_commands.json" "[\n${commands}]\n")
include("${SOURCE}/cmake/TextMatching.cmake")
vost_expect_reported("(bench|game|tools)(/[A-Za-z]+)+\\.(cpp|hpp):[0-9]+:[0-9]+: error"
                     "bench/First.cpp:4:25: error;bench/Second.cpp:4:15: error;game/Batched/Second.cpp:1:26: error;game/Drop.hpp:2:31: error;tools/Digits.cpp:2:46: error;tools/Digits.cpp:3:15: error;tools/One/Main.cpp:2:25: error;tools/Two/Main.cpp:2:15: error"
                     "${SOURCE}/cmake/StyleCheck.cmake" "-DPART=owners" "-DTIDY=${TIDY}" "-DSOURCE=${tree}"
                     "-DBUILD=${tree}/build")
file(REMOVE_RECURSE "${tree}")
message(STATUS "The owners rule reports exactly the deletes and news through unmarked pointers")
