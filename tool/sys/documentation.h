// Where the tool's full documentation is, as --help names it: the one place
// where POSIX (documentation_posix.cpp) and Windows
// (documentation_windows.cpp) differ in this. POSIX: the manual page
// d88cut(1); Windows, which has no manual pages: README-Windows.txt, which
// comes with the program.
#ifndef D88CUT_TOOL_SYS_DOCUMENTATION_H
#define D88CUT_TOOL_SYS_DOCUMENTATION_H

// The documentation's name, in ASCII.
const char* documentationName();

#endif  // D88CUT_TOOL_SYS_DOCUMENTATION_H
