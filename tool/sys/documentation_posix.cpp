// POSIX: the manual page.
#include "documentation.h"

const char* documentationName() { return "d88cut(1)"; }
