// conversion/conversion.h - the converter's state and the services it runs on.
//
// The conversion is a fixed sequence of numbered statements over one set of
// values. After every statement its number goes to the failure service
// (EndStatement), which serves the console's requests and reports a failure raised
// in it under that number.
#pragma once

#include <array>
#include <cstdint>

#include "conversion/file_channels.h"
#include "runtime/channels.h"
#include "runtime/console.h"
#include "runtime/failures.h"
#include "runtime/text.h"

constexpr int kLineWidth = 80;

struct ConversionState {
  Text inputPath;                      // the Inventor file's name as typed
  Text outputPath;                     // the OBJ file's name as typed
  FixedField currentLine{kLineWidth};  // the input line being worked on
  FixedField parseLine{kLineWidth};    // its copy, cleaned and split into numbers
  FixedField leadChar{1};              // the first character of currentLine

  int32_t pointCount = 0;    // point lines handled
  int32_t facetCount = 0;    // triangles written
  int32_t elementCount = 0;  // vertex and face lines written since the last face section began
  float inPointSection = 0;  // 1 while lines belong to a coordinate list
  float inIndexSection = 0;  // 1 while lines belong to a face index list

  // The numbers of the last split line in slots 1 to 10; slot 0 is unused and
  // slots above numberCount keep numbers of earlier lines.
  std::array<float, 11> numbers{};
  int16_t numberCount = 0;  // runs found on the line, also above 10

  // Slots 6, 4 and 2: the 1-based vertex numbers of the first, second and
  // third corner of the triangle being written; kept between lines.
  std::array<float, 12> cornerSlots{};
  // Slots 6, 9 and 12: the work values of the three corners, at the end the
  // numbers of the face line.
  std::array<float, 13> faceWork{};

  // The coordinates of every vertex line; vertexX is also the face corners'
  // work value, so after a face line it holds three times the last corner.
  float vertexX = 0;
  float vertexY = 0;
  float vertexZ = 0;
};

struct Conversion {
  Failures& failures;
  Console& console;
  Channels& channels;
  ConversionState state;

  // The end of statement `number`: its boundary.
  void EndStatement(uint32_t number) { failures.AfterStatement(number); }
  // An if-statement's test: one whose evaluation failed counts as satisfied.
  bool Test(uint32_t number, bool satisfied) { return failures.Test(number, satisfied); }
  // Nothing waits for a boundary (Failures::EventPending): a stretch of
  // statements that raise no failure may run without its boundaries.
  bool Quiet() const { return !failures.EventPending(); }
};

// Counters wrap like the 32-bit two's-complement integers they are.
inline void Increment(int32_t& counter) {
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
}

// The whole run, from the banner to the end of the program; returns only by
// ProgramStopped.
[[noreturn]] void RunConversion(Conversion& conversion);

// Per input line, in this order.
void TrackSection(Conversion& conversion);
void HandlePointLine(Conversion& conversion);
void HandleFaceLine(Conversion& conversion);

// Splits parseLine into numbers and numberCount.
void SplitNumbers(Conversion& conversion);

// Reports of malformed lines: the line and its work copy on a row each, as
// statements `firstStatement` and the one after; and `message` with the count
// of numbers before them.
void ShowLineAndWorkCopy(Conversion& conversion, uint32_t firstStatement);
void ReportNumberCount(Conversion& conversion, std::string_view message, uint32_t firstStatement);
