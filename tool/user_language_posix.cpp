// The user's language on POSIX systems: from the locale variables' names.
#include <cstdlib>

#include "user_language.h"

Language userLanguage() {
  return languageFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                 std::getenv("LANG"), std::getenv("LANGUAGE"));
}
