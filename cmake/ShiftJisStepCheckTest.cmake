# The Shift-JIS step check on a tree of its own: the one place and its test may test lead bytes,
# a walk that steps by its characters passes, and exactly the hand-written steps elsewhere are
# reported.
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
]])
file(WRITE ${tree}/tools/part/Step.cpp [[
bool Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xe0 && b <= 0xfc); }
if (vost::kernel::IsShiftJisLeadByte(byte)) ++i;
]])
include(${SOURCE}/cmake/TextMatching.cmake)
vost_expect_reported("[A-Za-z/]+\\.(cpp|h):[0-9]+" "tools/part/Step.cpp:1;tools/part/Step.cpp:2"
                     ${SOURCE}/cmake/ShiftJisStepCheck.cmake -DSOURCE=${tree})
message(STATUS "The Shift-JIS step check reports exactly the steps written by hand")
