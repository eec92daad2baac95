// Point lines: each line of a coordinate section becomes one vertex line.
//
// A line without exactly three numbers is reported and still gives a vertex
// line, with the coordinates held from before, so that the n-th line of the
// section stays vertex n of the OBJ file.
#include "conversion/conversion.h"
#include "conversion/obj_writer.h"
#include "runtime/number_text.h"

namespace {

constexpr int kPointCountRow = 22;

}  // namespace

void HandlePointLine(Conversion& c) {
  ConversionState& s = c.state;
  if (!c.Test(112, s.inPointSection == 1)) return;
  Assign(s.parseLine, s.currentLine.text());
  c.EndStatement(113);
  SplitNumbers(c);
  c.EndStatement(114);
  if (c.Test(116, s.numberCount == 3)) {
    s.vertexX = s.numbers[1];
    c.EndStatement(117);
    s.vertexY = s.numbers[2];
    c.EndStatement(118);
    s.vertexZ = s.numbers[3];
    c.EndStatement(119);
  } else {
    ReportNumberCount(c, " ERROR POINTS LINE <> 3. ", 121);
  }
  Increment(s.pointCount);
  c.EndStatement(126);
  if (c.Test(127, s.pointCount % 10 == 0)) {
    c.console.MoveCursor(c.failures, kPointCountRow, 1);
    c.EndStatement(128);
    c.console.PrintLine(c.failures, {"Number of points:", Concat(Int32Text(s.pointCount), " ")});
    c.EndStatement(129);
  }
  WriteVertexLine(c.failures, c.channels, s.vertexX, s.vertexY, s.vertexZ);
  c.EndStatement(132);
  Increment(s.elementCount);
  c.EndStatement(133);
}
