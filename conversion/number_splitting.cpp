// Number-list splitting: a line of a section becomes up to ten numbers.
//
// Commas, square brackets and TABs are separators; every run of other
// characters is one number, converted leniently, so a word counts as a number
// of value 0. Slots above the count keep the numbers of earlier lines.
#include <string>

#include "conversion/conversion.h"
#include "runtime/text_to_number.h"

namespace {

constexpr int32_t kLastSlot = 10;
// The scan reads one blank behind the 80 columns, so the last run ends too.
constexpr int32_t kScanWidth = kLineWidth + 1;

// Moves the text to column 1. A field whose first byte is not a blank is
// left as it is: trimming would give back the same bytes, blanks behind
// included, and most lines come here already aligned.
void LeftAlign(FixedField& line) {
  if (line.text().front() != ' ') return;
  Assign(line, TrimLeft(TrimRight(line.text())));
}

// The separators, each with the statement number of its test; the
// statement after it blanks the character.
struct Separator {
  char byte;
  uint32_t test;
};
constexpr Separator kSeparators[] = {{',', 280}, {']', 283}, {'[', 286}, {'\t', 289}};

// Without branches, so that the compiler checks 16 columns at a time.
bool IsSeparator(char byte) { return (byte == ',') | (byte == ']') | (byte == '[') | (byte == '\t'); }

void BlankSeparators(Conversion& c) {
  FixedField& line = c.state.parseLine;
  char* const bytes = line.data();
  // No statement here can raise a failure: with nothing waiting at the
  // start, the 320 tests and their boundaries are one pass over the bytes.
  if (c.Quiet()) {
    for (int32_t column = 0; column < kLineWidth; ++column) {
      bytes[column] = IsSeparator(bytes[column]) ? ' ' : bytes[column];
    }
    return;
  }
  for (int32_t column = 1; column <= kLineWidth; ++column) {
    // Tested one after the other: a character blanked by one test is a
    // blank for the tests after it.
#pragma GCC unroll 4
    for (const Separator& separator : kSeparators) {
      if (c.Test(separator.test, bytes[column - 1] == separator.byte)) {
        Overwrite(line, column, 1, " ");
        c.EndStatement(separator.test + 1);
      }
    }
  }
}

// One past the last non-blank column (2 to 81), or 0 for a blank line.
int32_t EndColumn(std::string_view line) {
  const size_t text = TrimRight(line).size();
  return text == 0 ? 0 : static_cast<int32_t>(text) + 1;
}

// Stores one number: it is converted before its slot is checked, so a
// conversion failure in an eleventh run is the one reported.
void StoreNumber(Conversion& c, int32_t count, std::string_view text) {
  const long double value = TextToNumber(c.failures, text);
  if (count > kLastSlot) {
    c.failures.RaiseFailure(FailureCode::kSubscriptOutOfRange);
    return;
  }
  c.state.numbers[static_cast<size_t>(count)] = static_cast<float>(value);
}

}  // namespace

void SplitNumbers(Conversion& c) {
  ConversionState& s = c.state;
  LeftAlign(s.parseLine);
  c.EndStatement(278);
  BlankSeparators(c);
  LeftAlign(s.parseLine);
  c.EndStatement(294);
  char scanBytes[kScanWidth];
  const std::string_view line = s.parseLine.text();
  line.copy(scanBytes, kLineWidth);
  scanBytes[kLineWidth] = ' ';
  const std::string_view scan(scanBytes, kScanWidth);
  c.EndStatement(295);
  const int32_t end = EndColumn(line);
  c.EndStatement(298);
  int32_t count = 0;
  if (c.Test(304, end > 1)) {
    int32_t start = 1;
    c.EndStatement(305);
    c.EndStatement(306);
    for (int32_t column = 2; column <= end; ++column) {
      // Column `column` is a blank behind a non-blank. The test of a column
      // that ends no run is passed over: no failure can be pending at it
      // (StoreNumber's is reported at 312), so its boundary could only
      // serve a request, which the next one serves as well.
      const bool runEnds = scanBytes[column - 1] == ' ' && scanBytes[column - 2] != ' ';
      if (!runEnds || !c.Test(309, true)) continue;
      ++count;
      c.EndStatement(311);
      StoreNumber(c, count, Substring(scan, start, column - start + 1));
      c.EndStatement(312);
      start = column;
      c.EndStatement(313);
    }
  }
  s.numberCount = static_cast<int16_t>(count);
  c.EndStatement(322);
}
