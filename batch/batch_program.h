// batch/batch_program.h - the batch converter as a whole: command line in,
// exit status out.
#pragma once

#include "batch/convert_file.h"

// Runs `korvel [OPTIONS] INPUT...` (argv[0] is the program's name) with
// `read` as the scene reader, and returns the exit status: 0 every input
// converted, 1 some input failed, 2 a usage error, 128 + N stopped by
// signal N. Help and version go to standard output, everything else said
// goes to standard error. `standardOutputClosed` says that descriptor 1 was
// closed when the process started (and now leads nowhere): an OBJ or a help
// text meant for it is then a failure, not a silent loss.
int RunBatch(int argc, char** argv, ReadSceneFunction read, bool standardOutputClosed = false);
