/*
 * Checks the path and string helpers against fixed inputs and exact results, mostly in tables
 * whose failures print the input. Paths are raw Shift-JIS bytes, and many rows set a two-byte
 * character that ends in the backslash byte beside real separators, so a helper that looked at
 * single bytes would cut or change it. The last path test uses the real file system: a temporary
 * folder, reached as drive Z: and passed in through XDG_DATA_HOME.
 */
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// "表" (0x95 0x5C) and "ソ" (0x83 0x5C): two-byte characters whose second byte is the backslash.
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";

using Transform = std::string (*)(const std::string&);

TEST(PathUtil, NotationConversionsLeaveTwoByteCharactersWhole) {
  // The collapsing rows show one pass over pairs: three backslashes become two (a pair gives one,
  // the odd one stays), four become two, and the pair that opens a server path is kept. Of two
  // carriage returns in a row only one goes, so b\r\r\n becomes b\r\n.
  struct Case {
    Transform transform;
    std::string in, out;
  } cases[] = {
      {ToSlashPath, "C:\\" + kHyo + "\\a", "C:/" + kHyo + "/a"},
      {ToBackslashPath, "C:/" + kSo + "/a", "C:\\" + kSo + "\\a"},
      {ToUpperPath, "c:\\data\\" + kHyo + "x.bmp", "C:\\DATA\\" + kHyo + "X.BMP"},
      {ToLowerPath, "DIR\\\x82\x60.TXT", "dir\\\x82\x60.txt"},  // full-width A (0x82 0x60) stays
      {CollapseBackslashes, "C:\\\\\\dir", "C:\\\\dir"},
      {CollapseBackslashes, "C:\\\\dir", "C:\\dir"},
      {CollapseBackslashes, "C:\\\\\\\\dir", "C:\\\\dir"},
      {CollapseBackslashes, "\\\\server\\\\share", "\\\\server\\share"},
      {CollapseBackslashes, "a\\\\", "a\\"},
      {CollapseBackslashes, "C:\\" + kHyo + "\\x", "C:\\" + kHyo + "\\x"},
      {CollapseBackslashes, kSo + kSo + "\\\\x", kSo + kSo + "\\x"},
      {RemoveCarriageReturns, "a\r\nb\r\r\nc\r", "a\nb\r\nc"},
      {GetParentDirectory, "C:\\a\\b", "C:\\a"},
      {GetParentDirectory, "C:\\a\\b\\", "C:\\a"},
      {GetParentDirectory, "C:\\a", "C:"},
      {GetParentDirectory, "C:\\a\\", "C:"},
      {GetParentDirectory, "C:\\", "C:\\"},
      {GetParentDirectory, "file", "file"},
      {GetParentDirectory, "\\\\server\\share", "\\\\server"},
      {GetParentDirectory, "C:/a//b", "C:\\a"},
      {GetParentDirectory, "C:\\" + kHyo + "\\" + kSo, "C:\\" + kHyo},
      {GetParentDirectory, "C:\\dir" + kHyo, "C:"},
      {GetParentDirectory, kHyo + "\\dir", kHyo + "\\dir"},  // the leading run has not ended
  };
  for (const Case& c : cases) EXPECT_EQ(c.transform(c.in), c.out) << c.in;
}

TEST(PathUtil, AbsolutePathsAndSplitting) {
  // A drive letter with its colon is enough, even without a separator, and so are two leading
  // backslashes; a single leading slash of either kind is not.
  EXPECT_TRUE(IsAbsolutePath("a:"));
  EXPECT_TRUE(IsAbsolutePath("\\\\server"));
  EXPECT_FALSE(IsAbsolutePath("\\dir"));
  EXPECT_FALSE(IsAbsolutePath("/dir"));
  EXPECT_FALSE(IsAbsolutePath("C"));
  EXPECT_FALSE(IsAbsolutePath(""));

  struct Case {
    std::string path, folder, name, stem, extension;
  } cases[] = {
      {"C:\\f.txt", "C:", "f.txt", "f", "txt"},
      {"\\f.txt", "\\", "f.txt", "f", "txt"},
      {"f.txt", "", "f.txt", "f", "txt"},
      {"C:\\dir.d\\archive", "C:\\dir.d", "archive", "archive", ""},
      {"C:\\a\\b.tar.gz", "C:\\a", "b.tar.gz", "b.tar", "gz"},
      {"data\\" + kHyo + ".bmp", "data", kHyo + ".bmp", kHyo, "bmp"},
      {"data\\" + kSo, "data", kSo, kSo, ""},
  };
  for (const Case& c : cases) {
    std::string folder, name, stem, extension;
    SplitDirectoryAndName(c.path, folder, name);
    SplitExtension(c.path, stem, extension);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(stem, c.stem) << c.path;
    EXPECT_EQ(extension, c.extension) << c.path;
  }
  using Names = std::vector<std::string>;
  // Empty names are kept, so n separators give n + 1 names: a\\b/ has three and gives a, empty, b,
  // empty.
  struct NamesCase {
    std::string path;
    Names names;
  } namesCases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\\\\b/", {"a", "", "b", ""}},
      {"\\" + kSo + "\\a" + kHyo + "b/" + kHyo, {"", kSo, "a" + kHyo + "b", kHyo}},
      {"..\\" + kSo + "\\..", {"..", kSo, ".."}},
      {"\x81", {"\x81"}},  // a lead byte at the end is a character of its own
  };
  for (const NamesCase& c : namesCases) EXPECT_EQ(SplitPathNames(c.path), c.names) << c.path;
}

TEST(PathUtil, FullPathsModulePathAndFolders) {
  EXPECT_EQ(GetFullPath(""), "");
  EXPECT_EQ(GetFullPath("C:/a//b"), "C:\\a\\b");
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_EQ(GetFullPath("x\\..\\y.txt"), std::string(current) + "\\y.txt");
  std::string module = GetModulePath();
  EXPECT_EQ(module.rfind("Z:\\", 0), 0u);
  EXPECT_EQ(module.rfind(GetModuleDirectory() + "\\", 0), 0u);

  // An array, not a pointer to the literal, because mkdtemp writes the final name over the X's.
  char folder[] = "/tmp/vost-path-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  setenv("XDG_DATA_HOME", folder, 1);
  std::string base = GetSpecialFolderPath();
  EXPECT_EQ(base, "Z:" + ToBackslashPath(folder));
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), base);
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROGRAMS), base + "\\applications");
  EXPECT_EQ(GetSpecialFolderPath(0x7FFF), "");
  std::string deep = base + "\\Tolbin\\" + kHyo + "\\save\\";
  EXPECT_TRUE(CreateDirectoryRecursive(deep));
  EXPECT_TRUE(CreateDirectoryRecursive(deep));  // existing: still made
  // Asked for in another case than it was made in (Tolbin, save), so the lookup has to ignore
  // case.
  EXPECT_EQ(GetFileAttributesA((base + "\\tolbin\\" + kHyo + "\\SAVE").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(CreateDirectoryRecursive(""));
  // Later tests in this process must not inherit a folder that is about to be removed.
  unsetenv("XDG_DATA_HOME");
  std::system((std::string("rm -rf ") + folder).c_str());
}

TEST(StringUtil, NumbersFormattingAndTheVersionCode) {
  EXPECT_EQ(StringToInt("12abc"), 12);
  EXPECT_EQ(StringToInt("abc"), 0);
  EXPECT_EQ(StringToInt(""), 0);
  EXPECT_EQ(StringToInt("-7"), -7);
  EXPECT_FLOAT_EQ(StringToFloat("2.5x"), 2.5f);
  EXPECT_FLOAT_EQ(StringToFloat("x"), 0.0f);
  EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(FormatString("%s=%d%%\n", "a", 5), "a=5%");
  EXPECT_EQ(FormatString("two\n\n"), "two\n");
  // The start values lie outside the accepted ranges, so a field left unset fails the checks
  // below.
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
  ASSERT_TRUE(GetToday(year, month, day, hour, minute, second));
  EXPECT_GE(year, 2024);
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && minute >= 0 && second >= 0);
  int servicePack = -1;
  EXPECT_EQ(GetOSVersionCode(servicePack), 13);  // a modern NT system
  EXPECT_EQ(servicePack, 0);
  // The left and top edges belong to the rectangle, the right and bottom ones do not: x runs from
  // 10 to 29, y from 20 to 39.
  RECT rect{10, 20, 30, 40};
  EXPECT_TRUE(IsPointInRect(rect, POINT{10, 20}));
  EXPECT_FALSE(IsPointInRect(rect, POINT{30, 20}));
  EXPECT_FALSE(IsPointInRect(rect, POINT{10, 40}));
  EXPECT_FALSE(ShellExecuteOpen("print", "Z:\\tmp"));  // only "open" is known
}

}  // namespace
