// What the tool says on its standard streams: progress on standard output,
// messages on standard error, and the failures that decide the exit status.
#ifndef D88CUT_TOOL_REPORT_H
#define D88CUT_TOOL_REPORT_H

// Writes a line of progress to standard output.
void say(const char* text);
void sayLine(const char* prefix, const char* name);

// Writes a message (a printf format) to standard error, standard output
// flushed first so that a log of both keeps their order.
void tell(const char* format, ...);
// The same, counted as a failure: the run ends with status 1.
void fail(const char* format, ...);

int failures();
void resetFailures();

// Flushes standard output at the end of a run; a write error there (from
// this flush or any before) is reported once and counted as a failure.
void finishOutput();

#endif  // D88CUT_TOOL_REPORT_H
