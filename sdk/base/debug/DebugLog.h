// Every failure message of the system is one DebugLog line: to the log file once it is switched
// on, and to the debug window while that is enabled.
#pragma once

// Formats into a 2048-byte line (longer lines are cut), drops one trailing line feed and hands
// the line to CDebugWindow::Output. Safe from any thread.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Like DebugLog, but only while the debug window is enabled.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
