// Win32 console control events: the end of the session or of the program's terminal, and Ctrl-C
// in it, reach a Linux program as a signal (SIGTERM at shutdown and logout, SIGHUP when its
// terminal goes, SIGINT for Ctrl-C);
// handlers hear them as the control events Windows sends at those moments. Outside Windows.h:
// only the programs that listen include it.
#pragma once

#include "platform/win32/WinTypes.h"

#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6

typedef BOOL (*PHANDLER_ROUTINE)(DWORD ctrlType);

// Adds or removes a handler; the last added is asked first, the next only when one returns
// FALSE. SIGTERM arrives as CTRL_SHUTDOWN_EVENT, SIGHUP as CTRL_CLOSE_EVENT and SIGINT as
// CTRL_C_EVENT, on a thread of the
// platform's own, never inside the signal. When no handler returns TRUE the signal ends the
// program as it would have without handlers; unlike Windows, a program whose handler returned
// TRUE lives on and ends itself. A null handler is refused (ERROR_INVALID_PARAMETER).
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
// Passes a control event on to a program started by CreateProcessA, as the signal that carries
// it: where Windows reaches every program of the console, a signal reaches only the program it
// was sent to, so a launcher that waits hands its own on. CTRL_C_EVENT, CTRL_CLOSE_EVENT and
// CTRL_SHUTDOWN_EVENT, and CTRL_BREAK_EVENT as SIGQUIT, only (ERROR_INVALID_PARAMETER); a program
// that has ended is not reached (ERROR_ACCESS_DENIED).
BOOL VostPassConsoleEvent(HANDLE process, DWORD event);

// From now on every other signal sent to end a program reaches the handlers too, as the event
// nearest to it: SIGQUIT (Ctrl-\ in a terminal) as CTRL_BREAK_EVENT; SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT and the real-time signals as
// CTRL_SHUTDOWN_EVENT. Unheard, each still ends the program with its own status (no core image).
// Faults of the program itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) and
// SIGKILL are never heard. For the whole process.
BOOL VostHearEveryEndingSignal();

// Output to a pipe or socket whose reader has gone fails with an error, as on Windows, instead of
// ending the program (SIGPIPE): `Velmora | head` plays on. For the whole process.
void VostIgnoreClosedOutput();
