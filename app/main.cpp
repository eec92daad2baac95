// KORVEL: converts an ASCII Open Inventor model (.iv) into a Wavefront OBJ
// file. In a terminal it shows its 80 x 25 screen; otherwise it runs on plain
// streams for scripts and tests (keys from standard input, the final screen
// on standard output, failure reports on standard error).
#include "app/console_program.h"

int main() { return RunConsoleProgram(); }
