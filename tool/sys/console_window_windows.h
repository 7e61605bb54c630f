// The console window of this process, as Windows tells it (the real calls
// behind ConsoleWindow, console_window.h). Windows only.
#ifndef D88CUT_TOOL_SYS_CONSOLE_WINDOW_WINDOWS_H
#define D88CUT_TOOL_SYS_CONSOLE_WINDOW_WINDOWS_H

#include "console_window.h"

// GetConsoleProcessList's count for the console standard output shows in;
// 0 when standard output is redirected (no one is looking at a window),
// whatever console the process has.
unsigned consoleProcessCount();

// Waits on the console's input (CONIN$) for a key to go down, keys typed
// before dropped; returns at once when there is no console to read.
void waitForConsoleKey();

// The two as a ConsoleWindow.
inline ConsoleWindow systemConsoleWindow() { return {consoleProcessCount, waitForConsoleKey}; }

#endif  // D88CUT_TOOL_SYS_CONSOLE_WINDOW_WINDOWS_H
