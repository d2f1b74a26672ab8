/*
 * Turns a system error code into text by way of errno: the table pairs the two, the C library
 * describes the errno value, and the result is converted and given a line end. FormatMessageA
 * copies that text into the caller's buffer or into a block from LocalAlloc, which the caller
 * gives back through LocalFree. Both allocation calls rest on malloc and free.
 */
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vost::kernel;

namespace {

struct ErrorMeaning {
  DWORD error;
  int errnoValue;
};

// The C library error that says what each system error code means.
constexpr ErrorMeaning kMeanings[] = {
    {ERROR_SUCCESS, 0},
    {ERROR_INVALID_FUNCTION, ENOSYS},
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOTDIR},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_INVALID_DRIVE, ENODEV},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_HANDLE_EOF, ENODATA},
    {ERROR_NOT_SUPPORTED, ENOTSUP},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_INSUFFICIENT_BUFFER, ENOBUFS},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_BAD_PATHNAME, EINVAL},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_NOT_OWNER, EPERM},
    {ERROR_STOPPED_ON_SYMLINK, ELOOP},
    {ERROR_MOD_NOT_FOUND, ENOENT},
    {ERROR_PROC_NOT_FOUND, ENOSYS},
    {ERROR_FILE_INVALID, ESTALE},
    {ERROR_CANCELLED, ECANCELED},
    {ERROR_TIMEOUT, ETIMEDOUT},
};

// False for a code the table lacks, which FormatMessageA reports as ERROR_MR_MID_NOT_FOUND.
bool TextOfError(DWORD error, std::string& text) {
  for (const ErrorMeaning& meaning : kMeanings) {
    if (meaning.error != error) continue;
    char buffer[256];
    // The GNU form answers the text, in `buffer` or a static string.
    const char* described = strerror_r(meaning.errnoValue, buffer, sizeof buffer);
    text = Utf8ToCp932OrRaw(described) + "\r\n";
    return true;
  }
  return false;
}

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*) {
  std::string text;
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !TextOfError(messageId, text))
    return Fail(ERROR_MR_MID_NOT_FOUND, DWORD(0));
  if (!buffer) return Fail(ERROR_INVALID_PARAMETER, DWORD(0));
  // Here `buffer` is really the address of a pointer that receives the new block, and `size` is
  // not looked at.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, text.size() + 1));
    if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY, DWORD(0));
    std::memcpy(block, text.c_str(), text.size() + 1);
    *reinterpret_cast<LPSTR*>(buffer) = block;
    return static_cast<DWORD>(text.size());
  }
  // The terminator needs room too: a text of 20 characters needs a size of at least 21, and 20 is
  // returned.
  if (size <= text.size()) return Fail(ERROR_INSUFFICIENT_BUFFER, DWORD(0));
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  // A request for zero bytes takes one, so a null result means failure and nothing else.
  void* block = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  return block ? block : Fail(ERROR_NOT_ENOUGH_MEMORY, HLOCAL(nullptr));
}

// Null is accepted, as free ignores it, and the result is null in every case.
HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
