// The console window of this process: GetConsoleProcessList, and a key
// read with ReadConsoleInputW.
#include "console_window_windows.h"

#include <windows.h>

unsigned consoleProcessCount() {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) return 0;
  // The count comes back whole even when it exceeds the list's room.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2);
}

void waitForConsoleKey() {
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  FlushConsoleInputBuffer(input);
  INPUT_RECORD record;
  DWORD read = 0;
  while (ReadConsoleInputW(input, &record, 1, &read) != 0 && read == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0) break;
  }
  CloseHandle(input);
}
