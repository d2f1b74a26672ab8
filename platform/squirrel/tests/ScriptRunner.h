// Runs a script in a fresh VM and collects everything it prints.
#pragma once
#include "platform/squirrel/squirrel.h"
#include <string>

std::string& CapturedOutput();
void CapturePrint(HSQUIRRELVM v, const SQChar* fmt, ...);
// A fresh VM with the standard error printers, printing into CapturedOutput() (cleared).
HSQUIRRELVM OpenCapturingVm();
// Compiles and runs `source`, its instruction runs fused or not; returns the printed text (errors
// included, as the standard printers write them).
std::string RunScript(const std::string& source, const char* name = "test.nut", bool fused = true);
