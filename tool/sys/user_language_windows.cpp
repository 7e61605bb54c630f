// The user's language on Windows: the language of the user's interface,
// as the system's own programs speak it.
#include <windows.h>

#include "user_language.h"

Language userLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                    : Language::kEnglish;
}
