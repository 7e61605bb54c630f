// The d88cut command: recognises DISK A, B or C of the set in a D88 file and
// cuts the catalogue of DISK B and DISK C into the current directory (or
// the one -C names); with --list, describes images and writes nothing;
// with --extract, writes the files of the disks' file systems.
#ifndef D88CUT_TOOL_D88CUT_H
#define D88CUT_TOOL_D88CUT_H

// The whole run for a command line (argv[0] the program's name): returns
// the exit status (0, 1 or 2: d88cut(1), EXIT STATUS). The image is closed
// when it returns. With `sayDirectory`, a cut that made or used its -C
// directory says so last. Each call starts afresh (the locale looked at, no
// failure counted, no image known), so a process may run it again, as the
// in-process tests do.
int runD88cut(int argc, char* argv[], bool sayDirectory = false);

#endif  // D88CUT_TOOL_D88CUT_H
