// The language of the user's messages as the system gives it: the one place
// where POSIX (user_language_posix.cpp) and Windows (user_language_windows.cpp)
// differ in this.
//
// POSIX: the names of LC_ALL, LC_MESSAGES, LANG and LANGUAGE decide
// (language.h). Windows: the user's UI language (GetUserDefaultUILanguage):
// Japanese as its primary language gives Japanese, any other English.
#ifndef D88CUT_TOOL_SYS_USER_LANGUAGE_H
#define D88CUT_TOOL_SYS_USER_LANGUAGE_H

#include "language.h"

// The language this user's messages are to be in when --language is not given.
Language userLanguage();

#endif  // D88CUT_TOOL_SYS_USER_LANGUAGE_H
