// The naming check's parser (clang 14) lacks the builtin that the standard library's
// <source_location> is made of, which leaves every declaration using it unread; the check alone
// includes this stand-in first. The compilers that build the tree never see it.
#pragma once
#if defined(__clang__) && !__has_builtin(__builtin_source_location)
namespace std {
struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           unsigned line = __builtin_LINE(), unsigned column = __builtin_COLUMN()) noexcept {
    source_location here;
    here.m_File = file;
    here.m_Function = function;
    here.m_Line = line;
    here.m_Column = column;
    return here;
  }
  constexpr const char* file_name() const noexcept { return m_File; }
  constexpr const char* function_name() const noexcept { return m_Function; }
  constexpr unsigned line() const noexcept { return m_Line; }
  constexpr unsigned column() const noexcept { return m_Column; }

 private:
  const char* m_File = "";
  const char* m_Function = "";
  unsigned m_Line = 0;
  unsigned m_Column = 0;
};
}  // namespace std
#endif
