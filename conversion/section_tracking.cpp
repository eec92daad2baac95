// Section tracking: normalises each input line and follows the coordinate
// and face index sections of the file.
//
// A line beginning "Coord" opens a coordinate section and one beginning
// "Index" a face index section (case-sensitive, whatever follows). The list
// opener line after such a header is read at once and cut at fixed columns
// that fit "point [" and "coordIndex [", so its first values are handled in
// the same cycle. A line beginning "}" ends the open section.
#include "conversion/conversion.h"
#include "conversion/obj_writer.h"

namespace {

void TrimBothEnds(FixedField& line) { Assign(line, TrimLeft(TrimRight(line.text()))); }

// Drops the first `count` characters; the rest moves left, blanks fill the end.
void DropLeading(FixedField& line, int32_t count) {
  Assign(line, Substring(line.text(), count + 1, kLineWidth - count));
}

// A tab in any column becomes a blank, one statement per column. None can
// raise a failure (the field always has all 80 columns): with nothing
// waiting at the start, the 80 of them are one pass over the bytes.
void BlankTabs(Conversion& c) {
  FixedField& line = c.state.currentLine;
  if (c.Quiet()) {
    char* const bytes = line.data();
    // Stored whether changed or not, so that the compiler checks 16 columns
    // at a time.
    for (int32_t column = 0; column < kLineWidth; ++column) {
      bytes[column] = bytes[column] == kTab ? ' ' : bytes[column];
    }
    return;
  }
  for (int32_t column = 1; column <= kLineWidth; ++column) {
    if (FirstCode(c.failures, Substring(line.text(), column, 1)) == kTab) {
      Overwrite(line, column, 1, " ");
    }
    c.EndStatement(72);
  }
}

// Reads the list opener line that follows a header, in place of the header,
// and cuts the field name and the bracket from it. The read is statement
// `read`; the trims and cuts are the four statements after it. No trim
// follows the last cut, so a blank behind the bracket stays in column 1.
void ReadListOpener(Conversion& c, int32_t nameLength, uint32_t read) {
  FixedField& line = c.state.currentLine;
  c.channels.ReadLine(c.failures, INPUT_CHANNEL, line);
  c.EndStatement(read);
  TrimBothEnds(line);
  c.EndStatement(read + 1);
  DropLeading(line, nameLength);
  c.EndStatement(read + 2);
  TrimBothEnds(line);
  c.EndStatement(read + 3);
  DropLeading(line, 1);
  c.EndStatement(read + 4);
}

void StartPointSection(Conversion& c) {
  ConversionState& s = c.state;
  s.inPointSection = 1;
  c.EndStatement(76);
  s.inIndexSection = 0;
  c.EndStatement(77);
  ReadListOpener(c, 5, 78);  // "point ["
}

void StartIndexSection(Conversion& c) {
  ConversionState& s = c.state;
  s.inPointSection = 0;
  c.EndStatement(86);
  s.inIndexSection = 1;
  c.EndStatement(87);
  ReadListOpener(c, 10, 88);  // "coordIndex ["
  WriteVertexCountLine(c.failures, c.channels, s.elementCount);
  c.EndStatement(93);
  WriteNormalCountLine(c.failures, c.channels);
  c.EndStatement(94);
  s.elementCount = 0;
  c.EndStatement(95);
}

bool HeaderBegins(const FixedField& line, std::string_view word) {
  return TextEqual(Substring(line.text(), 1, 5), word) != 0;
}

}  // namespace

void TrackSection(Conversion& c) {
  ConversionState& s = c.state;
  BlankTabs(c);
  TrimBothEnds(s.currentLine);
  c.EndStatement(74);
  if (c.Test(75, HeaderBegins(s.currentLine, "Coord"))) StartPointSection(c);
  if (c.Test(85, HeaderBegins(s.currentLine, "Index"))) StartIndexSection(c);
  Assign(s.leadChar, s.currentLine.text());
  c.EndStatement(97);
  const bool closingBrace = TextEqual(s.leadChar.text(), "}") != 0;
  if (c.Test(98, s.inPointSection == 1 && closingBrace)) {
    s.inPointSection = 0;
    c.EndStatement(99);
    s.inIndexSection = 0;
    c.EndStatement(100);
    c.console.PrintLine(c.failures, {" END POINT "});
    c.EndStatement(101);
  }
  if (c.Test(103, s.inIndexSection == 1 && closingBrace)) {
    s.inIndexSection = 0;
    c.EndStatement(104);
    s.inPointSection = 0;
    c.EndStatement(105);
    c.console.PrintLine(c.failures, {" END FACE "});
    c.EndStatement(106);
  }
}
