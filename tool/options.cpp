#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ascii.h"
#include "console.h"
#include "messages.h"
#include "printable.h"
#include "report.h"
#include "wildcards.h"

namespace {

// The values of the long options that have no short form.
enum : int { kDiskOption = 256, kEncodingOption, kFormatOption, kLanguageOption };

const option kLongOptions[] = {
    {"directory", required_argument, nullptr, 'C'},
    {"disk", required_argument, nullptr, kDiskOption},
    {"encoding", required_argument, nullptr, kEncodingOption},
    {"extract", no_argument, nullptr, 'x'},
    {"format", required_argument, nullptr, kFormatOption},
    {"help", no_argument, nullptr, 'h'},
    {"language", required_argument, nullptr, kLanguageOption},
    {"list", no_argument, nullptr, 'l'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The leading ':' makes a missing value its own result, apart from an
// unknown option.
constexpr char kShortOptions[] = ":C:hlVx";

const option* optionOf(int value) {
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (o->val == value) return o;
  }
  return nullptr;
}

// How many long options the name of `argument` ("--NAME[=VALUE]") is an
// abbreviation of; 1 if it names one exactly.
int matchesOf(const char* argument) {
  const char* name = argument + 2;
  const std::size_t length = std::strcspn(name, "=");
  int matches = 0;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name, length) == 0) {
      if (std::strlen(o->name) == length) return 1;
      ++matches;
    }
  }
  return matches;
}

bool isLong(const char* argument) { return std::strncmp(argument, "--", 2) == 0; }

void setError(Options* options, const Message<const char*>& message) {
  options->action = Options::Action::kOptionError;
  options->error = &message;
}

void setError(Options* options, const Message<const char*, const char*>& message,
              std::string argument) {
  options->action = Options::Action::kOptionError;
  options->errorOnArgument = &message;
  options->errorArgument = std::move(argument);
}

void setError(Options* options, const Message<const char*, const char*, const char*>& message,
              std::string argument, std::string option) {
  options->action = Options::Action::kOptionError;
  options->errorOnOption = &message;
  options->errorArgument = std::move(argument);
  options->errorOption = std::move(option);
}

// "utf-8", "shift_jis" and their aliases, in any case.
bool encodingNamed(const char* name, Encoding* encoding) {
  std::string plain;
  for (const char* c = name; *c != '\0'; ++c) plain += asciiLower(*c);
  if (plain == "utf-8" || plain == "utf8") {
    *encoding = Encoding::kUtf8;
    return true;
  }
  if (plain == "shift_jis" || plain == "sjis" || plain == "cp932") {
    *encoding = Encoding::kShiftJis;
    return true;
  }
  return false;
}

// The listing's format: "text" or "json", as written.
bool formatNamed(const char* name, ListingFormat* format) {
  if (std::strcmp(name, "text") == 0) {
    *format = ListingFormat::kText;
    return true;
  }
  if (std::strcmp(name, "json") == 0) {
    *format = ListingFormat::kJson;
    return true;
  }
  return false;
}

// A disk number: decimal digits only, from 1.
bool diskNumber(const char* text, int* disk) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || value < 1 || value > INT_MAX) return false;
  *disk = static_cast<int>(value);
  return true;
}

// The option error getopt_long reported with `result` ('?' or ':'), in the
// words GNU tools use. `argument` is the last argument it stepped past: the
// option in error whenever that is a long option or ends its argument.
void optionError(Options* options, int result, const char* argument) {
  const char letter[2] = {static_cast<char>(optopt), '\0'};
  const option* known = optopt != 0 ? optionOf(optopt) : nullptr;
  if (known == nullptr) {
    // getopt_long gives no option character for a long option it cannot
    // match; for a short one, the character.
    if (optopt != 0) {
      setError(options, kInvalidOptionMessage, letter);
    } else if (matchesOf(argument) > 1) {
      setError(options, kAmbiguousOptionMessage,
               std::string(argument, std::strcspn(argument, "=")));
    } else {
      setError(options, kUnrecognizedOptionMessage, argument);
    }
    return;
  }
  const std::string name = std::string("--") + known->name;
  if (isLong(argument) && std::strchr(argument, '=') != nullptr && known->has_arg == no_argument) {
    setError(options, kNeedlessArgumentMessage, name);
  } else if (isLong(argument)) {
    setError(options, kLongArgumentMissingMessage, name);
  } else {
    setError(options, result == ':' ? kShortArgumentMissingMessage : kInvalidOptionMessage, letter);
  }
}

// The images of the command line, each pattern in place of the files it
// stands for.
void addImages(int count, char* const arguments[], Options* options) {
  std::vector<std::string> files;
  std::vector<std::pair<int, std::size_t>> patterns;  // an argument and its files' end in files
  for (int i = 0; i < count; ++i) {
    if (expandWildcards(arguments[i], &files)) patterns.emplace_back(i, files.size());
  }
  if (patterns.empty()) {
    options->images.assign(arguments, arguments + count);
    return;
  }
  // Pointers are taken once the files no longer grow, into the options' own
  // copy of them.
  auto expanded = std::make_shared<const std::vector<std::string>>(std::move(files));
  std::size_t next = 0;  // the first file of the next pattern
  auto pattern = patterns.begin();
  for (int i = 0; i < count; ++i) {
    if (pattern == patterns.end() || pattern->first != i) {
      options->images.push_back(arguments[i]);
      continue;
    }
    for (; next < pattern->second; ++next) options->images.push_back((*expanded)[next].c_str());
    ++pattern;
  }
  options->expanded = std::move(expanded);
}

}  // namespace

Options parseOptions(int argc, char* argv[]) {
  Options options;
  bool anyOption = false;
  bool list = false;
  bool extract = false;
  bool formatGiven = false;
  opterr = 0;  // the errors are told in the tool's own way
  optind = 0;  // a new command line: getopt_long starts afresh (and looks at POSIXLY_CORRECT)
  for (;;) {
    const int result = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (result == -1) break;
    anyOption = true;
    switch (result) {
      case 'h':
        options.action = Options::Action::kHelp;
        return options;
      case 'V':
        options.action = Options::Action::kVersion;
        return options;
      case 'l':
        list = true;
        break;
      case 'x':
        extract = true;
        break;
      case 'C':
        if (*optarg == '\0') {
          setError(&options, kInvalidArgumentMessage, optarg, "--directory");
          return options;
        }
        options.directory = optarg;
        break;
      case kDiskOption:
        if (!diskNumber(optarg, &options.disk)) {
          setError(&options, kInvalidArgumentMessage, optarg, "--disk");
          return options;
        }
        break;
      case kEncodingOption:
        if (!encodingNamed(optarg, &options.encoding)) {
          setError(&options, kInvalidArgumentMessage, optarg, "--encoding");
          return options;
        }
        break;
      case kFormatOption:
        if (!formatNamed(optarg, &options.format)) {
          setError(&options, kInvalidArgumentMessage, optarg, "--format");
          return options;
        }
        formatGiven = true;
        break;
      case kLanguageOption: {
        Language language = Language::kJapanese;
        if (!languageFromOption(optarg, &language)) {
          setError(&options, kInvalidArgumentMessage, optarg, "--language");
          return options;
        }
        options.language = language;
        break;
      }
      default:  // '?' or ':'
        optionError(&options, result, argv[optind - 1]);
        return options;
    }
  }
  addImages(argc - optind, argv + optind, &options);
  if (list && extract) {
    setError(&options, kListAndExtractMessage);
    return options;
  }
  if (formatGiven && !list) {
    // A format is the listing's: a cut with one is a mistake, not a cut.
    setError(&options, kFormatWithoutListMessage, "--format");
    return options;
  }
  const std::size_t wanted = list || extract ? options.images.size() : 1;
  if (options.images.empty() || options.images.size() != wanted) {
    if (!anyOption) {
      options.action = Options::Action::kUsageError;
    } else if (options.images.empty()) {
      setError(&options, kMissingOperandMessage);
    } else {
      setError(&options, kExtraOperandMessage, options.images[1]);
    }
    return options;
  }
  options.action = list      ? Options::Action::kList
                   : extract ? Options::Action::kExtract
                             : Options::Action::kCut;
  return options;
}

void tellOptionError(Reporter& out, const Options& options, const char* program) {
  // The option's argument is the user's bytes: shown escaped, as a path is.
  const std::string argument = printablePath(options.errorArgument.c_str(), out.argumentsAreUtf8());
  if (options.errorOnOption != nullptr) {
    out.tell(*options.errorOnOption, program, argument.c_str(), options.errorOption.c_str());
  } else if (options.errorOnArgument != nullptr) {
    out.tell(*options.errorOnArgument, program, argument.c_str());
  } else if (options.error != nullptr) {
    out.tell(*options.error, program);
  }
}
