/* The floor for the DISK B job: reads the same bytes as d88cut (the disk
 * header, the label, every catalogue sector) with pread at offsets known in
 * advance, and writes the same 23 files. What d88cut does beyond this is its
 * overhead. Built with FLOOR_SAFE_REPLACE, it writes each file as d88cut
 * does, under a temporary name it creates exclusively and renames over the
 * old one. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "floor_plan.h"

int main(int argc, char* argv[]) {
  static unsigned char header[688];
  static unsigned char buffer[PLAN_MAX_SECTORS * 256];
  if (argc != 2) return 1;
  int image = open(argv[1], O_RDONLY);
  if (image < 0) return 1;
  if (pread(image, header, sizeof header, 0) != (ssize_t)sizeof header) return 1;
  if (pread(image, buffer, 19, PLAN_LABEL_OFFSET) != 19) return 1;
  fputs("DISK B\n", stdout);
  for (int f = 0; f < PLAN_FILES; ++f) {
    for (int s = 0; s < kPlan[f].count; ++s) {
      if (pread(image, buffer + 256 * s, 256, kPlan[f].sectors[s]) != 256) return 1;
    }
    printf("cutting ... %s\n", kPlan[f].name);
#ifdef FLOOR_SAFE_REPLACE
    char name[64];
    snprintf(name, sizeof name, "%s.tmp", kPlan[f].name);
#else
    const char* name = kPlan[f].name;
#endif
#ifdef FLOOR_SAFE_REPLACE
    int out = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
#else
    int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
#endif
    if (out < 0) return 1;
    ssize_t length = 256 * kPlan[f].count;
    if (write(out, buffer, (size_t)length) != length || close(out) != 0) return 1;
#ifdef FLOOR_SAFE_REPLACE
    if (rename(name, kPlan[f].name) != 0) return 1;
#endif
  }
  return close(image) == 0 ? 0 : 1;
}
