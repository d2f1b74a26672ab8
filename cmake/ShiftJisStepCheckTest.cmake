# The grep of the usual spellings of a lead-byte test on a tree of its own: the one place and its
# test may test lead bytes; a walk that steps by its characters and a colour table whose numbers
# hold the digits pass; exactly the usual spellings elsewhere (hex literals, '\x..' escapes, the
# tests' names, in a .cpp and a .hpp) are reported.
#   cmake -DSOURCE=<source folder> -DBUILD=<scratch folder> -P ShiftJisStepCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
set(tree ${BUILD}/shiftjissteps)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/platform/win32/kernel/ShiftJis.h [[
constexpr bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
]])
file(WRITE ${tree}/platform/win32/tests/ShiftJisTest.cpp [[
TEST(ShiftJis, Leads) { EXPECT_TRUE(IsShiftJisLeadByte(0x81)); }
]])
file(WRITE ${tree}/sdk/part/Walk.cpp [[
for (const ShiftJisCharacter c : ShiftJisCharacters(text)) out += c.bytes;
if (lead >= 0xE0) return 3;  // a UTF-8 lead byte, no Shift-JIS range
constexpr unsigned kShades[] = {0x810000, 0x9F0000, 0xE0E0E0, 0xFCFCFC};
]])
file(WRITE ${tree}/tools/part/Step.cpp [[
bool Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xe0 && b <= 0xfc); }
if (vost::kernel::IsShiftJisLeadByte(byte)) ++i;
bool Escaped(char b) { return '\x81' <= b && b <= '\x9F'; }
]])
file(WRITE ${tree}/tools/part/Step.hpp [[
inline bool Lead(unsigned char b) { return IsDBCSLeadByte(b); }
]])
include(${SOURCE}/cmake/TextMatching.cmake)
vost_expect_reported("[A-Za-z/]+\\.(cpp|hpp|h):[0-9]+" "tools/part/Step.cpp:1;tools/part/Step.cpp:2;tools/part/Step.cpp:3;tools/part/Step.hpp:1"
                     ${SOURCE}/cmake/ShiftJisStepCheck.cmake -DSOURCE=${tree})
message(STATUS "The grep reports exactly the usual spellings of a lead-byte test")
