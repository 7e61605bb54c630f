// A text of the tool in the encodings it writes, and the typed message that
// carries it; made at build time from one table (messages.txt).
#ifndef D88CUT_TOOL_TEXT_H
#define D88CUT_TOOL_TEXT_H

struct Text {
  const char* shiftJis;  // code page 932: consoles of Japanese Windows, logs, pipes
  const char* utf8;      // a UTF-8 terminal
  const char* english;   // the English form in UTF-8; nullptr where the table has none
};

// A text whose printf conversions take arguments of types Args, in order
// (the generator derives them from the text), so that a call with other
// arguments does not build.
template <typename... Args>
struct Message {
  Text text;
};

#endif  // D88CUT_TOOL_TEXT_H
