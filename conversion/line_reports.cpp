// The console reports of malformed section lines. They show the line as
// section tracking left it and its work copy as the splitting left it, all
// 80 columns each, so the user sees what was read and what was made of it.
#include "conversion/conversion.h"
#include "runtime/number_text.h"

void ShowLineAndWorkCopy(Conversion& c, uint32_t firstStatement) {
  ConversionState& s = c.state;
  c.console.PrintLine(c.failures, {s.currentLine.text()});
  c.EndStatement(firstStatement);
  c.console.PrintLine(c.failures, {s.parseLine.text()});
  c.EndStatement(firstStatement + 1);
}

void ReportNumberCount(Conversion& c, std::string_view message, uint32_t firstStatement) {
  c.console.PrintLine(c.failures, {message, Concat(Int16Text(c.state.numberCount), " ")});
  c.EndStatement(firstStatement);
  ShowLineAndWorkCopy(c, firstStatement + 1);
}
