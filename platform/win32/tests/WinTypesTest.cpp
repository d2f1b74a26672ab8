/*
 * Pins the bit layout of the word, colour and HRESULT macros, and GUID comparison down to the last
 * byte.
 */
#include "platform/win32/Windows.h"

#include <gtest/gtest.h>

TEST(WinTypes, WordAndColourPacking) {
  EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
  EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
  EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678u);
  COLORREF c = RGB(0x11, 0x22, 0x33);
  EXPECT_EQ(c, 0x332211u);
  EXPECT_EQ(GetRValue(c), 0x11);
  EXPECT_EQ(GetGValue(c), 0x22);
  EXPECT_EQ(GetBValue(c), 0x33);
}

TEST(WinTypes, HresultClassification) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  // Severity is bit 31, the facility starts at bit 16, and 2000 is 0x7D0.
  EXPECT_EQ(MAKE_HRESULT(1, 0x876, 2000), static_cast<HRESULT>(0x887607D0u));
}

TEST(WinTypes, GuidEquality) {
  GUID a{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  GUID b = a;
  EXPECT_TRUE(a == b);
  b.Data4[7] = 0;
  EXPECT_TRUE(a != b);
}
