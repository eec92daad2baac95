#include "conversion/program.h"

#include <new>

#include "conversion/conversion.h"

namespace {

constexpr int32_t kOutOfMemory = 257;

}  // namespace

void RunProgram(Console& console, FileSystem& fileSystem) {
  Failures failures(console, console);
  console.PostEventsTo(&failures);
  Channels channels(fileSystem);
  channels.InterruptReadsWhen(&console.stopFlag());
  try {
    Conversion conversion{failures, console, channels, {}};
    RunConversion(conversion);
  } catch (const ProgramStopped&) {
  } catch (const std::bad_alloc&) {
    try {
      failures.RaiseFailure(kOutOfMemory);
    } catch (const ProgramStopped&) {
    }
  }
  channels.CloseAllChannels();
  console.PostEventsTo(nullptr);
  console.Finish();
}
