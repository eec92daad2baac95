#include "conversion/program.h"

#include <memory>
#include <new>

#include "conversion/conversion.h"

namespace {

// Hands the failure service and the stop request to the console and the
// channels for one run, and withdraws them however the run ends (a return,
// ProgramStopped, any other exception), so that no signal handler or window
// thread can reach a failure service that no longer exists.
class RunWiring {
 public:
  RunWiring(Console& console, Failures& failures, Channels& channels) : console_(console), channels_(channels) {
    channels.InterruptWaitsWhen(&console.stopFlag());
    console.PostEventsTo(&failures);
  }
  ~RunWiring() {
    console_.PostEventsTo(nullptr);
    channels_.InterruptWaitsWhen(nullptr);
  }
  RunWiring(const RunWiring&) = delete;
  RunWiring& operator=(const RunWiring&) = delete;

 private:
  Console& console_;
  Channels& channels_;
};

// The conversion's values, or nothing when there is no memory for them.
std::unique_ptr<Conversion> CreateValues(Failures& failures, Console& console, Channels& channels) {
  try {
    return std::unique_ptr<Conversion>(new Conversion{failures, console, channels, {}});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Sets up the conversion's values and runs it. Returns by ProgramStopped;
// a critical failure ends in it too.
void RunConversionWithValues(Failures& failures, Console& console, Channels& channels) {
  const std::unique_ptr<Conversion> conversion = CreateValues(failures, console, channels);
  if (!conversion) {
    // Out of memory is critical: the report names the program's values as
    // the place where storage ran out.
    failures.RaiseFailure(FailureCode::kOutOfMemoryAtStart);
    return;
  }
  try {
    RunConversion(*conversion);
  } catch (const std::bad_alloc&) {
    failures.RaiseFailure(FailureCode::kOutOfMemory);
  }
}

}  // namespace

void RunProgram(Console& console, FileSystem& fileSystem) {
  Failures failures(console, console);
  Channels channels(fileSystem);
  {
    const RunWiring wiring(console, failures, channels);
    try {
      RunConversionWithValues(failures, console, channels);
    } catch (const ProgramStopped&) {
    }
  }
  channels.CloseAllChannels();
  console.Finish();
}
