// Basic types, handles and COM conventions shared by every area of the platform layer.
// Widths are those of 32-bit Windows data (DWORD is 32 bits), while handles and
// message parameters are pointer-sized as on 64-bit Windows.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
// A fixed 32-bit type, since a plain long is 64 bits wide on 64-bit Unix compilers.
typedef int32_t LONG;
// Stored files and structures keep 32-bit Windows' widths.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4);
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int INT;
typedef unsigned int UINT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
// Takes the compiler's own width: 16 bits on Windows, usually 32 on Linux, so it does not suit
// stored data.
typedef wchar_t WCHAR;
typedef float FLOAT;
typedef void VOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
// Pointer-sized, so a message can carry an address; putting one through a DWORD would cut it to 32
// bits.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// Signed on purpose: the top bit marks failure, so SUCCEEDED and FAILED need only test the sign.
typedef int32_t HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE

#ifndef TRUE
// BOOL is an int and any nonzero value counts as true, so test results against FALSE rather than
// TRUE.
#define TRUE 1
#define FALSE 0
#endif
#define MAX_PATH 260

// Handles are distinct opaque pointer types so that overloads and mistakes show.
#define VOST_DECLARE_HANDLE(name) \
  struct name##__ { int unused; }; \
  typedef struct name##__* name
// Plain void*, so unlike the declared handle types below it accepts any object pointer without a
// cast.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
VOST_DECLARE_HANDLE(HWND);
VOST_DECLARE_HANDLE(HINSTANCE);
VOST_DECLARE_HANDLE(HDC);
VOST_DECLARE_HANDLE(HGDIOBJ_);
VOST_DECLARE_HANDLE(HBITMAP);
VOST_DECLARE_HANDLE(HFONT);
VOST_DECLARE_HANDLE(HBRUSH);
VOST_DECLARE_HANDLE(HPEN);
VOST_DECLARE_HANDLE(HICON);
VOST_DECLARE_HANDLE(HMENU);
VOST_DECLARE_HANDLE(HMONITOR);
VOST_DECLARE_HANDLE(HKEY);
VOST_DECLARE_HANDLE(HIMC);
VOST_DECLARE_HANDLE(HHOOK);
VOST_DECLARE_HANDLE(HPALETTE);
VOST_DECLARE_HANDLE(HRGN);
// The same type as HINSTANCE, so a function cannot be overloaded on the two.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
// Being void*, it takes an HBITMAP, HFONT or HBRUSH without a cast; going back needs an explicit
// one.
typedef void* HGDIOBJ;

// All bits set, not null, so a null test does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

struct RECT { LONG left; LONG top; LONG right; LONG bottom; };
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
struct POINT { LONG x; LONG y; };
typedef POINT* LPPOINT;
struct SIZE { LONG cx; LONG cy; };
typedef SIZE* LPSIZE;

// Both views share the same eight bytes, and LowPart comes first to suit little-endian machines:
// QuadPart 0x100000002 reads as HighPart 1 and LowPart 2.
union LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; };
  LONGLONG QuadPart;
};
static_assert(sizeof(RECT) == 16 && sizeof(LARGE_INTEGER) == 8);
union ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; };
  ULONGLONG QuadPart;
};

struct FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; };
struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

inline constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
// The mask drops what a 64-bit value holds above bit 31: 0x12345678 gives 0x1234.
inline constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
// Takes bits 8 to 15, not the top byte of a wider value: 0x12345678 gives 0x56.
inline constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The high word is widened before the shift, so a set top bit never lands in the sign of an int.
inline constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
// The unsigned 32-bit value is zero-extended: a high word of 0xFFFF gives 0xFFFF0000, not a
// negative number.
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x563412.
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return DWORD(r) | (DWORD(g) << 8) | (DWORD(b) << 16); }
inline constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// COM
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// Holds for S_FALSE too, so success does not mean S_OK.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// For example, severity 1, facility 4 and code 0x154 give 0x80040154.
#define MAKE_HRESULT(sev, fac, code) \
  static_cast<HRESULT>((static_cast<DWORD>(sev) << 31) | (static_cast<DWORD>(fac) << 16) | static_cast<DWORD>(code))

#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_ABORT static_cast<HRESULT>(0x80004004u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFu)
#define E_ACCESSDENIED static_cast<HRESULT>(0x80070005u)
#define E_HANDLE static_cast<HRESULT>(0x80070006u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)

// The order of these three methods fixes the first vtable slots of every interface derived from
// it.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
 protected:
  // Protected and not virtual, so nobody can delete through an IUnknown pointer; an object's life
  // ends through Release.
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
