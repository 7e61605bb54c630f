// The language of the messages, from the environment's locale names and
// --language.
#include "language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr Language ja = Language::kJapanese;
constexpr Language en = Language::kEnglish;

// Each row sets the four variables and states the language expected when no option is given. The
// first non-empty one of LC_ALL, LC_MESSAGES and LANG names the locale: with LC_ALL empty,
// LC_MESSAGES "ja_JP.UTF-8" beats LANG "en_US.UTF-8", so Japanese is expected.
TEST(Language, FromTheLocaleNamesAndLanguage) {
  // A null field stands for an unset variable and "" for one set to nothing; the rows expect both
  // to be passed over alike.
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
    Language expected;
  };
  // The near misses fix where a name ends: "ja", "ja_JP" and "ja@x" count as Japanese, "jam" does
  // not. "C.UTF-8" counts as the C locale, but "POSIX.UTF-8" does not. In LANGUAGE, empty entries
  // are skipped, so ":ja" gives Japanese and ":" falls back to the locale, while "jam:ja" gives
  // English because its first non-empty entry decides.
  const Case cases[] = {
      // Unset or the C locale: Japanese, as the command has always spoken,
      // and LANGUAGE is not looked at.
      {nullptr, nullptr, nullptr, nullptr, ja},
      {"", "", "", "en", ja},
      {nullptr, nullptr, "C", "en_US", ja},
      {nullptr, nullptr, "POSIX", "en", ja},
      {nullptr, nullptr, "C.UTF-8", "en", ja},
      {"C.utf8", nullptr, "en_US.UTF-8", nullptr, ja},
      {nullptr, "C", "en_US.UTF-8", nullptr, ja},
      // Another locale: its language, or LANGUAGE's first entry.
      {nullptr, nullptr, "en_US.UTF-8", nullptr, en},
      {nullptr, nullptr, "ja_JP.UTF-8", nullptr, ja},
      {nullptr, nullptr, "ja_JP.eucJP", nullptr, ja},
      {nullptr, nullptr, "ja", nullptr, ja},
      {nullptr, nullptr, "JA_jp", nullptr, ja},
      {nullptr, nullptr, "fr_FR.UTF-8", nullptr, en},
      {nullptr, nullptr, "Cyrillic", nullptr, en},
      {nullptr, nullptr, "POSIXLY", nullptr, en},
      {nullptr, nullptr, "jam", nullptr, en},
      {"en_US.UTF-8", nullptr, "ja_JP.UTF-8", nullptr, en},
      {"", "ja_JP.UTF-8", "en_US.UTF-8", nullptr, ja},
      {nullptr, nullptr, "en_US.UTF-8", "ja:en", ja},
      {nullptr, nullptr, "en_US.UTF-8", "ja_JP", ja},
      {nullptr, nullptr, "ja_JP.UTF-8", "en_GB:ja", en},
      {nullptr, nullptr, "ja_JP.UTF-8", "de", en},
      {nullptr, nullptr, "en_US.UTF-8", ":ja", ja},
      {nullptr, nullptr, "ja_JP.UTF-8", "", ja},
      {nullptr, nullptr, "ja_JP.UTF-8", ":", ja},
      {nullptr, nullptr, "POSIX.UTF-8", nullptr, en},
      {nullptr, nullptr, "ja@x", nullptr, ja},
      {"C", nullptr, "ja_JP.UTF-8", nullptr, ja},
      {nullptr, nullptr, "en_US.UTF-8", "jam:ja", en},
      {nullptr, nullptr, "ja_JP.UTF-8", "C", en},
  };
  for (const Case& c : cases) {
    LanguageEnvironment environment;
    environment.lcAll = c.lcAll;
    environment.lcMessages = c.lcMessages;
    environment.lang = c.lang;
    environment.language = c.language;
    // Quotes the value, so that a failure message tells an empty variable from an unset one.
    const auto show = [](const char* v) {
      return v == nullptr ? std::string("(unset)") : '"' + std::string(v) + '"';
    };
    // The null second argument means that no option was given. The message spells out the row,
    // since the loop would otherwise not show which one failed.
    EXPECT_EQ(chooseLanguage(environment, nullptr), c.expected)
        << "LC_ALL " << show(c.lcAll) << ", LC_MESSAGES " << show(c.lcMessages) << ", LANG "
        << show(c.lang) << ", LANGUAGE " << show(c.language);
  }
}

// A non-null second argument decides alone, whichever way the environment points: English over a
// Japanese or C locale, Japanese over an English one.
TEST(Language, TheOptionWins) {
  LanguageEnvironment japanese;
  japanese.lang = "ja_JP.UTF-8";
  LanguageEnvironment c;
  c.lcAll = "C";
  EXPECT_EQ(chooseLanguage(japanese, &en), en);
  EXPECT_EQ(chooseLanguage(c, &en), en);
  EXPECT_EQ(chooseLanguage(LanguageEnvironment{}, &ja), ja);
  LanguageEnvironment english;
  english.lang = "en_US.UTF-8";
  EXPECT_EQ(chooseLanguage(english, &ja), ja);
}

// The option takes just "ja" and "en", in either letter case. It is stricter than the locale
// names: "ja_JP" is refused here although it selects Japanese as a locale.
TEST(Language, OptionValues) {
  struct Case {
    const char* value;
    bool taken;
    // Compared only in rows that are taken; in the refused rows the value is a filler.
    Language expected;
  };
  const Case cases[] = {
      {"ja", true, ja},       {"en", true, en},     {"JA", true, ja},
      {"En", true, en},       {"jp", false, en},    {"", false, en},
      {"english", false, en}, {"ja_JP", false, en}, {nullptr, false, en},
  };
  for (const Case& c : cases) {
    // Starts as English, so a Japanese row passes only if the call really stores its result.
    Language out = en;
    EXPECT_EQ(languageFromOption(c.value, &out), c.taken)
        << (c.value != nullptr ? c.value : "(null)");
    if (c.taken) {
      EXPECT_EQ(out, c.expected) << c.value;
    }
  }
  // A refused value must leave the caller's variable alone. Starting from Japanese would reveal a
  // fallback to English being written.
  Language untouched = ja;
  EXPECT_FALSE(languageFromOption("xx", &untouched));
  EXPECT_EQ(untouched, ja);
}

}  // namespace
