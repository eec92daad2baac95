// The conversion run: the banner and the two file names, one cycle per input
// line, then the totals and the end of the program.
#include <string>

#include "conversion/conversion.h"
#include "conversion/obj_writer.h"
#include "runtime/number_text.h"

namespace {

constexpr int kTotalsRow = 24;

void ShowBanner(Conversion& c) {
  Console& console = c.console;
  Failures& f = c.failures;
  const std::string credit = "Software by Tamrisk " + std::string(kContactAddress);
  console.PrintLine(f, {" "});
  c.EndStatement(38);
  console.PrintLine(f, {credit});
  c.EndStatement(39);
  console.PrintLine(f, {"Input files and output files must be 8 character prefix and "});
  c.EndStatement(40);
  console.PrintLine(f, {"3 character suffix (DOS standard). "});
  c.EndStatement(41);
  console.PrintLine(f, {" Beta software use at your own risk."});
  c.EndStatement(42);
  console.PrintLine(f, {" "});
  c.EndStatement(43);
  console.PrintText(f, {}, true);
  c.EndStatement(45);
  console.PrintLine(f, {" Convert Inventor (.IV) file  to Wavefront Object file (.OBJ)."});
  c.EndStatement(46);
  console.PrintText(f, {}, true);
  c.EndStatement(47);
}

void AskForNames(Conversion& c) {
  Console& console = c.console;
  Failures& f = c.failures;
  console.PrintLine(f, {" ENTER Inventor (.IV) file: "});
  c.EndStatement(48);
  console.PrintText(f, "? ", false);
  console.ReadTypedLine(f, c.state.inputPath);
  c.EndStatement(49);
  console.PrintLine(f, {" ENTER Wavefront Object file (.OBJ): "});
  c.EndStatement(50);
  console.PrintText(f, "? ", false);
  console.ReadTypedLine(f, c.state.outputPath);
  c.EndStatement(51);
  console.PrintText(f, {}, true);
  c.EndStatement(52);
}

// Emptying the OBJ file when it is the Inventor file itself would destroy
// the model before it is read: that name is refused instead.
void OpenFiles(Conversion& c) {
  const std::string outputName = c.console.NameForFileSystem(c.state.outputPath);
  const std::string inputName = c.console.NameForFileSystem(c.state.inputPath);
  if (c.channels.NameSameExistingFile(outputName, inputName)) {
    c.failures.RaiseFailure(FailureCode::kBadFileName);
  } else {
    c.channels.OpenOutputChannel(c.failures, OUTPUT_CHANNEL, outputName);
  }
  c.EndStatement(54);
  c.channels.OpenInputChannel(c.failures, INPUT_CHANNEL, inputName);
  c.EndStatement(55);
}

void ResetCounts(Conversion& c) {
  ConversionState& s = c.state;
  s.pointCount = 0;
  c.EndStatement(57);
  s.facetCount = 0;
  c.EndStatement(58);
  s.inPointSection = 0;
  c.EndStatement(61);
  s.inIndexSection = 0;
  c.EndStatement(62);
  s.elementCount = 0;
  c.EndStatement(63);
}

// One cycle per line; the end test stands at the bottom, so the last line is
// handled whether or not it ends with a line end. A failed end test ends the
// cycle as if the input were exhausted.
void ConvertLines(Conversion& c) {
  for (;;) {
    c.EndStatement(69);
    c.channels.ReadLine(c.failures, INPUT_CHANNEL, c.state.currentLine);
    c.EndStatement(70);
    TrackSection(c);
    HandlePointLine(c);
    HandleFaceLine(c);
    if (c.Test(253, c.channels.AtEndOfInput(c.failures, INPUT_CHANNEL) != 0)) return;
  }
}

void ShowTotals(Conversion& c) {
  ConversionState& s = c.state;
  Console& console = c.console;
  Failures& f = c.failures;
  console.MoveCursor(f, kTotalsRow, 1);
  c.EndStatement(255);
  // The closing count is one below the triangles written; both the totals
  // and the element-count line carry it.
  s.facetCount = static_cast<int32_t>(static_cast<uint32_t>(s.facetCount) - 1u);
  c.EndStatement(256);
  console.PrintLine(f, {"Total number of points & facets:", Concat(Int32Text(s.pointCount), " "),
                        Concat(Int32Text(s.facetCount), " "), Concat(Int32Text(s.elementCount), " ")});
  c.EndStatement(257);
  WriteElementCountLine(f, c.channels, s.facetCount);
  c.EndStatement(259);
  c.channels.CloseChannel(OUTPUT_CHANNEL);
  c.EndStatement(262);
  c.channels.CloseChannel(INPUT_CHANNEL);
  c.EndStatement(263);
  console.PrintLine(f, {" "});
  c.EndStatement(264);
  console.PrintLine(f, {" Done!"});
  c.EndStatement(265);
}

}  // namespace

void RunConversion(Conversion& c) {
  ShowBanner(c);
  AskForNames(c);
  OpenFiles(c);
  ResetCounts(c);
  WriteHeaderLine(c.failures, c.channels);
  c.EndStatement(67);
  ConvertLines(c);
  ShowTotals(c);
  c.console.EndProgram();
}
