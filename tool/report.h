// What the tool says on its standard streams: progress on standard output,
// messages on standard error, each in the stream's encoding (console.h),
// and the failures that decide the exit status.
#ifndef D88CUT_TOOL_REPORT_H
#define D88CUT_TOOL_REPORT_H

#include "text.h"

// Writes a text of the table (a printf format, with its arguments) to
// standard output.
void say(Text text, ...);

// Writes a text to standard error, standard output flushed first so that a
// log of both keeps their order.
void tell(Text text, ...);
// The same, counted as a failure: the run ends with status 1.
void fail(Text text, ...);

// The failures so far; a failed write to standard error counts as one.
int failures();
void resetFailures();

// Whether a write to standard output has failed in this run.
bool outputFailed();

// Flushes standard output at the end of a run; a write error there (from
// this flush or any before) is reported once and counted as a failure.
void finishOutput();

#endif  // D88CUT_TOOL_REPORT_H
