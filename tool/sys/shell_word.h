// A path as the user's shell takes it back unchanged when pasted, for the
// hints the tool prints: the one place where POSIX (shell_word_posix.cpp)
// and Windows (shell_word_windows.cpp) differ in this. A path of only
// letters, digits, bytes of 0x80 and above and the harmless punctuation of
// file names, not beginning with '~', '#' or '=', stays as it is.
//
// POSIX shells (sh, bash, zsh): otherwise in single quotes, a single quote
// as '\''.
// Windows: a path holding '%', '$' or '`' has no such form (cmd expands
// %VAR% inside double quotes, PowerShell $var and `); otherwise in double
// quotes, which no file name holds.
#ifndef D88CUT_TOOL_SYS_SHELL_WORD_H
#define D88CUT_TOOL_SYS_SHELL_WORD_H

#include <string>

// Sets *word to the form of `path` that pastes; false when it has none.
bool shellWord(const char* path, std::string* word);

#endif  // D88CUT_TOOL_SYS_SHELL_WORD_H
