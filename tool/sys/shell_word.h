// A path as the user's shell takes it back unchanged when pasted, for the
// hints the tool prints: the one place where POSIX (shell_word_posix.cpp)
// and Windows (shell_word_windows.cpp) differ in this. A path of only
// letters, digits and the harmless punctuation of file names stays as it is.
//
// POSIX shells: in single quotes, a single quote as '\''.
// Windows (cmd and PowerShell): in double quotes, which no file name holds.
#ifndef D88CUT_TOOL_SHELL_WORD_H
#define D88CUT_TOOL_SHELL_WORD_H

#include <string>

std::string shellWord(const char* path);

#endif  // D88CUT_TOOL_SHELL_WORD_H
