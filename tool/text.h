// A text of the tool in both of the encodings it writes, made at build time
// from one table (messages.txt).
#ifndef D88CUT_TOOL_TEXT_H
#define D88CUT_TOOL_TEXT_H

struct Text {
  const char* shiftJis;  // code page 932: consoles of Japanese Windows, logs, pipes
  const char* utf8;      // a UTF-8 terminal
};

#endif  // D88CUT_TOOL_TEXT_H
