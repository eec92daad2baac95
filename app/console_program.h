// app/console_program.h - the console program: the 80 x 25 screen and its
// two prompts, run when korvel is started without arguments.
#pragma once

// Prepares the process (signals, floating-point model, memory for the worst
// case), opens the terminal console or, without a terminal, the stream
// console, runs the conversion and returns the exit status: 0 however the
// run ended, 1 when there was no screen to run on (a terminal that cannot
// show 80 x 25 cells, or no memory to start).
int RunConsoleProgram();
