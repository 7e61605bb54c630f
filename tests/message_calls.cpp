// Calls of a Reporter's say, tell and fail checked by the compiler: CASE 0
// holds right calls and must build; each other CASE holds one wrong call
// and must not.
// Case 0 is a target of the build; message_calls.cmake compiles each case.
#include <string>

#include "messages.h"
#include "report.h"

void calls(Reporter& out) {
#if CASE == 0
  out.say(kDiskBMessage);
  out.say(kCuttingMessage, "NAME");
  out.tell(kShortRunMessage, "NAME", 1, 2);
  out.fail(kCreateErrorMessage, "NAME", "reason");
  const std::string name = "NAME";
  out.tell(kNotFoundMessage, name.c_str(), 3);
#elif CASE == 1
  out.tell(kShortRunMessage, "NAME", 1);  // an argument too few
#elif CASE == 2
  out.say(kDiskBMessage, "NAME");  // an argument too many
#elif CASE == 3
  out.tell(kNotFoundMessage, "IMAGE", "3");  // a string for %d
#elif CASE == 4
  out.say(kCuttingMessage, std::string("NAME"));  // a std::string for %s
#elif CASE == 5
  out.fail(kCreateErrorMessage, "NAME", 5);  // an int for %s
#endif
}
