// Win32 windows, messages, dialogs, message boxes, input, display modes.
// Windows belong to the thread that creates them; the windows themselves are shown by one
// internal display thread (see Display.h).
#pragma once

#include "platform/win32/WinTypes.h"

// For a message sent from another thread this runs on the receiving thread, inside HandleSent, and
// its return value becomes the sender's result.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};
typedef WNDCLASSEXA* LPWNDCLASSEXA;

// The fields are CreateWindowExA's arguments in reverse order, so height (cy) comes before width
// (cx) and y before x. Mind this when filling it by position. WM_NCCREATE and WM_CREATE carry a
// pointer to it in lParam.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// MessageQueue.cpp fills this by position, so the field order must stay. A null hwnd marks a
// message that belongs to the thread and not to a window, as with WM_QUIT.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Milliseconds that wrap around. Subtract as unsigned to get an interval: 5 - 0xFFFFFFFB gives
  // 10.
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// Where an input context's composition window goes (ImmSetCompositionWindow).
struct COMPOSITIONFORM {
  DWORD dwStyle;
  // Client coordinates, used with CFS_POINT and CFS_FORCE_POSITION.
  POINT ptCurrentPos;
  RECT rcArea;
};
typedef COMPOSITIONFORM* LPCOMPOSITIONFORM;
// COMPOSITIONFORM::dwStyle
#define CFS_DEFAULT 0x0000
#define CFS_POINT 0x0002
#define CFS_FORCE_POSITION 0x0020

// The display-mode record in its 156-byte layout; only the display fields are read.
struct DEVMODEA {
  BYTE dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  // DM_* bits naming the fields that count. Depth, width and height together are 0x001C0000.
  DWORD dmFields;
  // Raw bytes in place of the Win32 union of printer settings and display position; their size
  // keeps the later fields at their offsets.
  BYTE dmPrinterOrPosition[16];
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[32];
  WORD dmLogPixels;
  // Sits at offset 104 (102 bytes up to dmFormName's end, plus 2 for dmLogPixels), a multiple of
  // 4, so no padding comes before it.
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
// Fails the build when a changed type or field moves the layout: 104 bytes up to dmLogPixels plus
// 13 DWORDs of 4 bytes make 156.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA keeps its stored size");
typedef DEVMODEA* LPDEVMODEA;

// Window messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
// Not kept among the posted messages: TakePaint makes it from the window's paintPending flag once
// nothing else matches the filter.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Made by TakeQuit from a flag, after the posted messages that match, with the exit code in
// wParam.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
// Comes before WM_CREATE; WM_NCDESTROY likewise comes after WM_DESTROY and is the last message a
// window gets.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCMBUTTONUP 0x00A8
// Key messages are numbered together so that a filter can take them as a range: WM_KEYDOWN to
// WM_SYSCHAR leaves out the input method's messages from 0x010D on.
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
// Each button has down, up and double-click in a row, so the next button's number is 3 higher:
// 0x0201, 0x0204, 0x0207.
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// The signed turn is in the high word of wParam, and lParam holds screen coordinates, unlike the
// client coordinates of the other mouse messages here.
#define WM_MOUSEWHEEL 0x020A
#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
// From here up to WM_APP the meaning belongs to the window's class: WM_USER + 2 is PBM_SETPOS to a
// progress bar and may be something else to another window.
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_IME_COMPOSITION's lParam (and ImmGetCompositionStringA's index): what changed.
#define GCS_COMPSTR 0x0008
#define GCS_CURSORPOS 0x0080
#define GCS_RESULTSTR 0x0800
// WM_IME_SETCONTEXT's lParam: every window of the input method may be shown.
#define ISC_SHOWUIALL 0xC000000F
// WM_IME_NOTIFY's wParam
#define IMN_CLOSESTATUSWINDOW 0x0001
#define IMN_OPENSTATUSWINDOW 0x0002
#define IMN_CHANGECANDIDATE 0x0003
#define IMN_CLOSECANDIDATE 0x0004
#define IMN_OPENCANDIDATE 0x0005
// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// Mouse-message key flags
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// One wheel notch. A turn of -240 is two notches towards the user; finer wheels send less than 120
// at a time, to be added up.
#define WHEEL_DELTA 120

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// Window styles
#define WS_OVERLAPPED 0x00000000L
// The top bit of 32, which makes a signed 32-bit style negative; test it with & and not by its
// sign or size.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// WS_BORDER and WS_DLGFRAME together, so a title bar is there only when both bits are set; a
// nonzero & alone may mean just a border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// This bit and the next are also WS_GROUP and WS_TABSTOP: the meaning depends on whether the
// window is a top-level one or a control.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// WS_CAPTION, WS_SYSMENU, WS_THICKFRAME and both box bits added up.
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_APPWINDOW 0x00040000L
// The smallest int, -2147483648. Check for it before doing arithmetic on a position or size.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// Get/SetWindowLongA
#define GWL_WNDPROC (-4)
// The named slots are negative because indexes from 0 up address the cbWndExtra bytes of the
// window.
#define GWL_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
// The same value as the -1 that MessageQueue::Passes reads as "no window"; only the parameter it
// is given to tells them apart.
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

// AnimateWindow
#define AW_HIDE 0x00010000
#define AW_ACTIVATE 0x00020000
#define AW_BLEND 0x00080000

// GetSystemMetrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYMENU 15
// The client area of a maximized window, not the whole screen, which is SM_CXSCREEN by
// SM_CYSCREEN.
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_SWAPBUTTON 23

// PeekMessageA
#define PM_NOREMOVE 0x0000
// A peek without this bit leaves the message queued. PM_NOREMOVE is 0 and cannot be tested for.
#define PM_REMOVE 0x0001

// MessageBoxA
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Dialogs and their controls
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_BITMAP 0x0000000EL
// Static control types are numbers: SS_BITMAP (0x0E) contains the bit of SS_RIGHT (0x02), so mask
// first and then compare.
#define SS_TYPEMASK 0x0000001FL
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
// Arrives in the high word of WM_COMMAND's wParam, with the control's id in the low word; a click
// on IDOK is therefore wParam 1.
#define BN_CLICKED 0
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define PBS_SMOOTH 0x01
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_GETPOS (WM_USER + 8)
#define PROGRESS_CLASSA "msctls_progress32"
#define WC_DIALOG "#32770"
#define IMAGE_BITMAP 0
#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
// Unlike a window procedure, it answers nonzero for a message it handled and 0 to have the default
// handling done.
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// List box
#define LB_ADDSTRING 0x0180
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
// The length leaves out the terminating null, so a buffer for LB_GETTEXT needs one more byte.
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
// Also the answer of LB_GETCURSEL when nothing is selected; 0 is the first item, so compare with
// LB_ERR and not with 0.
#define LB_ERR (-1)
#define LBS_NOINTEGRALHEIGHT 0x0100L

// Display settings
#define CDS_UPDATEREGISTRY 0x00000001
#define CDS_TEST 0x00000002
#define CDS_FULLSCREEN 0x00000004
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFREQUENCY 0x00400000L
// The largest DWORD, out of the way of real mode numbers, which count up from 0.
#define ENUM_CURRENT_SETTINGS (static_cast<DWORD>(-1))

// Device capabilities answered for screen and window DCs
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define VREFRESH 116

// Resources: icons and cursors are the system's; menus from resources do not exist.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// An id in place of a string, with a pointer value below 0x10000: never read through it. IDC_ARROW
// has the same number, and the loading call decides between icon and cursor.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Virtual-key codes
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_KANA 0x15
#define VK_KANJI 0x19
#define VK_ESCAPE 0x1B
#define VK_CONVERT 0x1C
#define VK_NONCONVERT 0x1D
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The other keypad digits follow on, up to 0x69 for 9, just before VK_MULTIPLY.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key n is VK_F1 + n - 1, so F12 is 0x7B.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Key messages carry the plain VK_SHIFT, VK_CONTROL and VK_MENU; the sided codes are for asking
// about the key state.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2

// Classes
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// Windows
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// The parent of a child window, the owner of a top-level one.
HWND GetParent(HWND window);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// For a subclassing procedure to pass messages on to the one it replaced, as SetWindowLongA
// answered it for GWL_WNDPROC.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Pointer-sized values, so GWL_USERDATA and GWL_WNDPROC hold pointers of a 64-bit build.
LONG_PTR GetWindowLongA(HWND window, int index);
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
// Works in place: a client rectangle goes in, the window rectangle around it comes out.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
int GetSystemMetrics(int index);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR text, int size);
// Answers whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND window, int command);
BOOL AnimateWindow(HWND window, DWORD milliseconds, DWORD flags);
BOOL UpdateWindow(HWND window);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL IsIconic(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL BringWindowToTop(HWND window);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND GetFocus();
HWND SetFocus(HWND window);

// Menus: no menu resources exist, so LoadMenuA finds none.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
BOOL DestroyMenu(HMENU menu);
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
#define MF_BYCOMMAND 0x00000000L

// Messages
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Answers 0 for WM_QUIT, which ends the usual loop, and can be -1 on an error despite its BOOL
// type.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Returns without waiting for the message to be handled, while SendMessageA waits for the
// procedure's result.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Dialogs from the templates a program registered for its module (DialogTemplate.h); the name
// is MAKEINTRESOURCEA(id).
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param);
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Enter presses the default button (IDOK without one), Esc sends IDCANCEL, Tab moves the focus;
// every other message of the dialog and its controls is dispatched. FALSE: not the dialog's.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// Only bitmaps loaded from BMP files (LR_LOADFROMFILE), into a DIB section; null for a missing
// or malformed file.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
// The common controls are always there.
void InitCommonControls();

// Input state, answered from what the display has seen
BOOL GetKeyboardState(LPBYTE keyState);
// The top bit means the key is down, so the SHORT is negative; the lowest bit is the toggle state
// of keys such as VK_CAPITAL.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);

// Display modes: full screen is the desktop's full screen with the picture scaled into it.
LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags);
// Call it with modeNumber 0, 1, 2 and so on until it answers FALSE to list the modes.
BOOL EnumDisplaySettingsA(LPCSTR device, DWORD modeNumber, LPDEVMODEA mode);

// Device contexts of the screen and of windows, for their capabilities.
HDC GetDC(HWND window);
// Each GetDC is paired with one call of this, given the same window.
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
