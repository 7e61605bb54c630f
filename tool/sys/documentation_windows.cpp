// Windows: the text file beside the program in its zip.
#include "documentation.h"

const char* documentationName() { return "README-Windows.txt"; }
