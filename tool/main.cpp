/*
 * Hands the arguments unchanged to runD88cut, whose result becomes the exit status.
 */
#include "d88cut.h"

int main(int argc, char* argv[]) { return runD88cut(argc, argv); }
