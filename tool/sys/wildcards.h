// The image arguments' wildcards: the one place where POSIX
// (wildcards_posix.cpp) and Windows (wildcards_windows.cpp) differ in this.
//
// POSIX: the shell has expanded them before the tool starts; an argument is
// taken as it is, '*' and '?' included.
// Windows: neither cmd nor a wide-character program's start-up expands
// them, so the tool does, as a POSIX shell would: an argument holding '*'
// or '?' in its last part stands for the files of that folder whose names
// match it (in any case, '*' any run of characters, '?' any one), sorted
// by name. Folders are not among them. A pattern that matches no file is
// taken as it is, so that opening it names it.
#ifndef D88CUT_TOOL_SYS_WILDCARDS_H
#define D88CUT_TOOL_SYS_WILDCARDS_H

#include <string>
#include <vector>

// Appends to *files the paths `argument` (UTF-8) stands for, as the folder
// part of the argument gives them; false, *files left as it is, when it is
// to be taken as it is.
bool expandWildcards(const char* argument, std::vector<std::string>* files);

#endif  // D88CUT_TOOL_SYS_WILDCARDS_H
