// The messages' language from the locale variables' names: a table of the
// rule's cases, each the four variables as the environment would hold them.
#include "language.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageFromEnvironment, TheFirstLocaleSetAndThenLanguageDecide) {
  constexpr Language ja = Language::kJapanese;
  constexpr Language en = Language::kEnglish;
  const struct Case {
    const char* what;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
    Language expected;
  } cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, nullptr, ja},
      {"every variable empty", "", "", "", "", ja},
      {"C", nullptr, nullptr, "C", nullptr, ja},
      {"POSIX", nullptr, nullptr, "POSIX", nullptr, ja},
      {"C.UTF-8", nullptr, nullptr, "C.UTF-8", nullptr, ja},
      {"C.utf8 in LC_ALL", "C.utf8", nullptr, nullptr, nullptr, ja},
      {"C ignores LANGUAGE", "C", nullptr, nullptr, "en", ja},
      {"unset ignores LANGUAGE", nullptr, nullptr, nullptr, "en_US:en", ja},
      {"en_US.UTF-8", nullptr, nullptr, "en_US.UTF-8", nullptr, en},
      {"ja_JP.UTF-8", nullptr, nullptr, "ja_JP.UTF-8", nullptr, ja},
      {"ja_JP.eucJP", nullptr, nullptr, "ja_JP.eucJP", nullptr, ja},
      {"ja alone", nullptr, nullptr, "ja", nullptr, ja},
      {"ja with a modifier", nullptr, nullptr, "ja@x", nullptr, ja},
      {"JA_JP in upper case", nullptr, nullptr, "JA_JP", nullptr, ja},
      {"de_DE.UTF-8", nullptr, nullptr, "de_DE.UTF-8", nullptr, en},
      {"a locale not installed", nullptr, nullptr, "xx_YY.UTF-8", nullptr, en},
      {"a longer code that begins with ja", nullptr, nullptr, "jam_JM", nullptr, en},
      {"Cy is not C", nullptr, nullptr, "Cy_GB", nullptr, en},
      {"POSIX.UTF-8 is not POSIX", nullptr, nullptr, "POSIX.UTF-8", nullptr, en},
      {"LC_ALL over LC_MESSAGES and LANG", "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", nullptr,
       en},
      {"LC_MESSAGES over LANG", nullptr, "ja_JP.UTF-8", "en_US.UTF-8", nullptr, ja},
      {"an empty LC_ALL is unset", "", "en_GB.UTF-8", "ja_JP.UTF-8", nullptr, en},
      {"C in LC_ALL over a Japanese LANG", "C", nullptr, "ja_JP.UTF-8", nullptr, ja},
      {"C in LC_MESSAGES over an English LANG", nullptr, "C", "en_US.UTF-8", "en", ja},
      {"LANGUAGE over the locale", nullptr, nullptr, "ja_JP.UTF-8", "en_US:ja", en},
      {"LANGUAGE's first entry", nullptr, nullptr, "en_US.UTF-8", "ja:en", ja},
      {"LANGUAGE of one entry", nullptr, nullptr, "en_US.UTF-8", "ja_JP", ja},
      {"LANGUAGE's empty entries passed over", nullptr, nullptr, "en_US.UTF-8", "::ja:en", ja},
      {"LANGUAGE of empty entries only", nullptr, nullptr, "ja_JP.UTF-8", ":", ja},
      {"an empty LANGUAGE is unset", nullptr, nullptr, "ja_JP.UTF-8", "", ja},
      {"LANGUAGE C past a Japanese locale", nullptr, nullptr, "ja_JP.UTF-8", "C", en},
      {"LANGUAGE's entry ends at its colon", nullptr, nullptr, "en_US.UTF-8", "jam:ja", en},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(languageFromEnvironment(c.lcAll, c.lcMessages, c.lang, c.language), c.expected)
        << c.what;
  }
}

}  // namespace
