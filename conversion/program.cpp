#include "conversion/program.h"

#include <memory>
#include <new>

#include "conversion/conversion.h"

namespace {

// Out of memory is critical; the title names where storage ran out.
constexpr int32_t kOutOfMemory = 257;         // anywhere while converting
constexpr int32_t kOutOfMemoryAtStart = 504;  // the program's values

// Sets up the conversion's values and runs it. Returns only by
// ProgramStopped.
void RunConversionWithValues(Failures& failures, Console& console, Channels& channels) {
  std::unique_ptr<Conversion> conversion;
  try {
    conversion.reset(new Conversion{failures, console, channels, {}});
  } catch (const std::bad_alloc&) {
    failures.RaiseFailure(kOutOfMemoryAtStart);  // critical: stops the program
  }
  try {
    RunConversion(*conversion);
  } catch (const std::bad_alloc&) {
    failures.RaiseFailure(kOutOfMemory);
  }
}

}  // namespace

void RunProgram(Console& console, FileSystem& fileSystem) {
  Failures failures(console, console);
  console.PostEventsTo(&failures);
  Channels channels(fileSystem);
  channels.InterruptReadsWhen(&console.stopFlag());
  try {
    RunConversionWithValues(failures, console, channels);
  } catch (const ProgramStopped&) {
  }
  channels.CloseAllChannels();
  console.PostEventsTo(nullptr);
  console.Finish();
}
