// KORVEL: converts Open Inventor models (.iv) into Wavefront OBJ files.
// With arguments it is the batch converter (`korvel [OPTIONS] INPUT...`, see
// batch/batch_program.h). Without, it is the console program: in a terminal
// it shows its 80 x 25 screen; otherwise it runs on plain streams for scripts
// and tests (keys from standard input, the final screen on standard output,
// failure reports on standard error).
#include "app/console_program.h"
#include "app/standard_descriptors.h"
#include "batch/batch_program.h"
#include "scene/read_scene.h"

int main(int argc, char** argv) {
  // Before anything is opened, so that no file lands on descriptor 0 to 2.
  const std::optional<ClosedDescriptors> closed = OpenClosedStandardDescriptors();
  if (!closed) return 1;
  // The batch converter installs its own signal handlers.
  if (argc > 1) return RunBatch(argc, argv, ReadScene, closed->output);
  return RunConsoleProgram();
}
