// Face lines: each line of a face index section gives up to two triangles.
//
// A line lists triangles by 0-based vertex numbers, each closed by -1: eight
// numbers hold two triangles, four hold one. The terminating fourth and
// eighth numbers are never examined. A triangle with a negative vertex number
// is reported and not written; a line without numbers is passed over; a line
// with any other count is reported and writes the corners still held.
#include "conversion/conversion.h"
#include "conversion/obj_writer.h"
#include "runtime/number_text.h"

namespace {

constexpr int kFacetCountRow = 23;
constexpr int16_t kLastSlot = 10;

// cornerSlots and faceWork slots of the first, second and third corner.
constexpr size_t kCornerSlot[3] = {6, 4, 2};
constexpr size_t kWorkSlot[3] = {6, 9, 12};

// The statement numbers of writing one triangle; the two triangles of a line
// are written by statements of their own.
struct TriangleStatements {
  uint32_t corners[3];  // the last of the six statements of each corner: the boundary after it
  uint32_t count;
  uint32_t progressTest;
  uint32_t divisions[3];
  uint32_t write;
  uint32_t element;
};
constexpr TriangleStatements kFirstTriangle{{170, 178, 186}, 189, 190, {194, 195, 196}, 198, 199};
constexpr TriangleStatements kSecondTriangle{{221, 229, 237}, 240, 241, {245, 246, 247}, 249, 250};

// The statement numbers of a negative-index report.
struct ReportStatements {
  uint32_t title;
  uint32_t number;  // one per number listed
  uint32_t line;    // and the work copy in the one after
};
constexpr ReportStatements kFirstReport{145, 147, 149};
constexpr ReportStatements kSecondReport{203, 205, 207};

// The corner arithmetic, every store a binary32 rounding of an extended
// result. For a whole vertex number c it gives 3c, and the division that
// follows gives c back, exactly up to 5592406.
//
// It must not be simplified to "the corner is c": vertexX keeps the last
// corner's 3c, which a later malformed point line writes out as its x; and
// a vertex number that is not whole (-0.5 + 1, 1e-3) is written as the
// field of this chain's value, which the roundings of 12c - 3, of the
// quarter and of the division by 3 make differ from c in general.
void ComputeCorner(ConversionState& s, size_t corner) {
  const size_t work = kWorkSlot[corner];
  s.faceWork[work] = static_cast<float>(static_cast<long double>(s.cornerSlots[kCornerSlot[corner]]) * 12 - 3);
  const double cornerCopy = s.faceWork[work];
  s.vertexX = static_cast<float>((static_cast<long double>(cornerCopy) - 1) * 0.25L + 1);
  s.faceWork[work] = s.vertexX;
}

void WriteTriangle(Conversion& c, const TriangleStatements& statements) {
  ConversionState& s = c.state;
  for (size_t corner = 0; corner < 3; ++corner) {
    ComputeCorner(s, corner);
    c.EndStatement(statements.corners[corner]);
  }
  Increment(s.facetCount);
  c.EndStatement(statements.count);
  if (c.Test(statements.progressTest, s.facetCount % 10 == 0)) {
    c.console.MoveCursor(c.failures, kFacetCountRow, 1);
    c.EndStatement(statements.progressTest + 1);
    c.console.PrintLine(c.failures, {"Number of facets:", Concat(Int32Text(s.facetCount), " ")});
    c.EndStatement(statements.progressTest + 2);
  }
  for (size_t corner = 0; corner < 3; ++corner) {
    const size_t work = kWorkSlot[corner];
    s.faceWork[work] = static_cast<float>(static_cast<long double>(s.faceWork[work]) / 3);
    c.EndStatement(statements.divisions[corner]);
  }
  FaceCorner corners[3];
  for (size_t corner = 0; corner < 3; ++corner) {
    corners[corner] = {s.cornerSlots[kCornerSlot[corner]], s.faceWork[kWorkSlot[corner]]};
  }
  WriteFaceLine(c.failures, c.channels, corners[0], corners[1], corners[2]);
  c.EndStatement(statements.write);
  Increment(s.elementCount);
  c.EndStatement(statements.element);
}

// Lists the line's numbers one per console line. After an eleventh number
// was let through, the slots end at 10: listing one above raises 9 and
// prints nothing for it.
void ReportNegativeIndex(Conversion& c, const ReportStatements& statements) {
  ConversionState& s = c.state;
  c.console.PrintLine(c.failures, {" ERROR NEGATIVE INDEX "});
  c.EndStatement(statements.title);
  for (int16_t i = 1; i <= s.numberCount; ++i) {
    if (i > kLastSlot) {
      c.failures.RaiseFailure(FailureCode::kSubscriptOutOfRange);
    } else {
      c.console.PrintLine(c.failures, {Concat(FloatText(s.numbers[static_cast<size_t>(i)]), " ")});
    }
    c.EndStatement(statements.number);
  }
  ShowLineAndWorkCopy(c, statements.line);
}

// Loads and writes the triangle of numbers 1 to 3, tested on the 1-based
// vertex numbers.
void FirstTriangle(Conversion& c) {
  ConversionState& s = c.state;
  for (size_t corner = 0; corner < 3; ++corner) {
    s.cornerSlots[kCornerSlot[corner]] = static_cast<float>(static_cast<long double>(s.numbers[corner + 1]) + 1);
    c.EndStatement(static_cast<uint32_t>(140 + corner));
  }
  const bool negative = s.cornerSlots[6] <= 0 || s.cornerSlots[4] <= 0 || s.cornerSlots[2] <= 0;
  if (c.Test(144, negative)) {
    ReportNegativeIndex(c, kFirstReport);
  } else {
    WriteTriangle(c, kFirstTriangle);
  }
}

// The triangle of numbers 5 to 7, tested on the 0-based numbers; for whole
// numbers both tests reject exactly the negative vertex numbers.
void SecondTriangle(Conversion& c) {
  ConversionState& s = c.state;
  if (c.Test(201, s.numberCount == 4)) return;
  const bool negative = s.numbers[5] < 0 || s.numbers[6] < 0 || s.numbers[7] < 0;
  if (c.Test(202, negative)) {
    ReportNegativeIndex(c, kSecondReport);
    return;
  }
  for (size_t corner = 0; corner < 3; ++corner) {
    s.cornerSlots[kCornerSlot[corner]] = static_cast<float>(static_cast<long double>(s.numbers[corner + 5]) + 1);
    c.EndStatement(static_cast<uint32_t>(212 + corner));
  }
  WriteTriangle(c, kSecondTriangle);
}

}  // namespace

void HandleFaceLine(Conversion& c) {
  ConversionState& s = c.state;
  if (!c.Test(136, s.inIndexSection == 1)) return;
  Assign(s.parseLine, s.currentLine.text());
  c.EndStatement(137);
  SplitNumbers(c);
  c.EndStatement(138);
  if (c.Test(139, s.numberCount == 8)) {
    FirstTriangle(c);
  } else if (c.Test(156, s.numberCount == 0)) {
    return;
  } else if (c.Test(157, s.numberCount == 4)) {
    FirstTriangle(c);
  } else {
    ReportNumberCount(c, " ERROR INDEX POINTS LIST <> 8. ", 158);
    WriteTriangle(c, kFirstTriangle);
  }
  SecondTriangle(c);
}
