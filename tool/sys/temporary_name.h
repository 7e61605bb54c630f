// The name an output file is written under until it is complete:
// "NAME.d88cut-XXXXXXXX", beside the final name, with eight characters
// nobody can predict.
#ifndef D88CUT_TOOL_TEMPORARY_NAME_H
#define D88CUT_TOOL_TEMPORARY_NAME_H

#include <cstdint>

// Names tried before giving up when every one is taken.
constexpr int kTemporaryAttempts = 100;

// Writes the temporary name for `name` made from `random` into path (size
// bytes); false when it does not fit.
bool temporaryName(const char* name, std::uint64_t random, char* path, int size);

#endif  // D88CUT_TOOL_TEMPORARY_NAME_H
