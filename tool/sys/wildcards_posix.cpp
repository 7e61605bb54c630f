// POSIX: the shell expands wildcards; each argument is taken as it is.
#include "wildcards.h"

bool expandWildcards(const char* /*argument*/, std::vector<std::string>* /*files*/) {
  return false;
}
