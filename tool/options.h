// The command line, read the way GNU tools read theirs (getopt_long):
// options anywhere among the images unless "--" or POSIXLY_CORRECT ends
// them, values attached (-Cdir, --directory=DIR) or apart (-C DIR,
// --directory DIR), unambiguous abbreviations of long options (--dir),
// short options bundled (-lC dir). "-" alone is a file name.
#ifndef D88CUT_TOOL_OPTIONS_H
#define D88CUT_TOOL_OPTIONS_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "language.h"
#include "listing_output.h"
#include "report.h"
#include "text.h"

struct Options {
  enum class Action { kCut, kList, kExtract, kHelp, kVersion, kUsageError, kOptionError };
  Action action = Action::kCut;
  const char* directory = nullptr;  // -C DIR: write the files there (--extract: under it)
  int disk = 0;                     // --disk N: look at disk N (from 1) only; 0 if not given
  Encoding encoding = Encoding::kLocale;
  std::optional<Language> language;  // --language: the messages' language, over the user's
  ListingFormat format = ListingFormat::kText;  // --format: of the listing (--list only)
  std::vector<const char*> images;
  // The files the images' wildcards stood for (wildcards.h), which images
  // points into; shared, so that a copy of the options keeps them.
  std::shared_ptr<const std::vector<std::string>> expanded;
  // kOptionError: the message that gives the reason, one of three shapes:
  // the program's name; then errorArgument; then errorOption too.
  const Message<const char*>* error = nullptr;
  const Message<const char*, const char*>* errorOnArgument = nullptr;
  const Message<const char*, const char*, const char*>* errorOnOption = nullptr;
  std::string errorArgument;
  std::string errorOption;
};

// Writes the reason of a kOptionError to standard error, with `program`.
void tellOptionError(Reporter& out, const Options& options, const char* program);

// Reads argv[1..argc-1] (and may reorder them, as getopt_long does), the
// images' wildcards expanded where the system leaves that to the tool. The
// first of --help and --version met wins over what follows; an option
// error is reported as the first one met; --list with --extract is one. A
// wrong count of images (one to cut, one or more to list or extract) with no option given is a
// usage error (the one-line usage of old); with options, an option error.
Options parseOptions(int argc, char* argv[]);

#endif  // D88CUT_TOOL_OPTIONS_H
