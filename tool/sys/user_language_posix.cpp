// The user's language on POSIX systems: from the locale variables' names.
#include <cstdlib>

#include "user_language.h"

Language userLanguage() {
  LanguageEnvironment environment;
  environment.lcAll = std::getenv("LC_ALL");
  environment.lcMessages = std::getenv("LC_MESSAGES");
  environment.lang = std::getenv("LANG");
  environment.language = std::getenv("LANGUAGE");
  return chooseLanguage(environment, nullptr);
}
