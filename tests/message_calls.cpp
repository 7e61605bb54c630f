// Calls of say, tell and fail checked by the compiler: CASE 0 holds right
// calls and must build; each other CASE holds one wrong call and must not.
// Case 0 is a target of the build; message_calls.cmake compiles each case.
#include <string>

#include "messages.h"
#include "report.h"

void calls() {
#if CASE == 0
  say(kDiskBMessage);
  say(kCuttingMessage, "NAME");
  tell(kShortRunMessage, "NAME", 1, 2);
  fail(kCreateErrorMessage, "NAME", "reason");
  const std::string name = "NAME";
  tell(kNotFoundMessage, name.c_str(), 3);
#elif CASE == 1
  tell(kShortRunMessage, "NAME", 1);  // an argument too few
#elif CASE == 2
  say(kDiskBMessage, "NAME");  // an argument too many
#elif CASE == 3
  tell(kNotFoundMessage, "IMAGE", "3");  // a string for %d
#elif CASE == 4
  say(kCuttingMessage, std::string("NAME"));  // a std::string for %s
#elif CASE == 5
  fail(kCreateErrorMessage, "NAME", 5);  // an int for %s
#endif
}
