// runtime/failure_codes.h - the numbers of the failures the program raises.
//
// A failure is known to the user by its number and a one-line description,
// both shown in its report. The numbers are fixed; the descriptions are
// looked up in one table (failure_codes.cpp), which also holds numbers the
// program never raises itself, because RaiseFailure takes any number.
#pragma once

#include <cstdint>
#include <string_view>

enum class FailureCode : int32_t {
  kIllegalFunctionCall = 5,    // a cursor position off the screen; codes 0 and below
  kOverflow = 6,               // a number too large for binary32
  kSubscriptOutOfRange = 9,    // an eleventh number on a line
  kDivisionByZero = 11,        // the arithmetic trap: critical at once
  kBadFileNameOrNumber = 52,   // a channel that is not open
  kFileNotFound = 53,          // also a name that holds a byte 0
  kBadFileMode = 54,           // writing to an input channel
  kFileAlreadyOpen = 55,
  kInputPastEnd = 62,          // reading after the last line
  kBadFileName = 64,           // the OBJ name names the Inventor file
  kPermissionDenied = 70,
  kPathFileAccessError = 75,   // a read or write that failed, a short write
  kPathNotFound = 76,          // a directory part of the name is missing
  kOutOfMemory = 257,          // "Critical Error #1": anywhere while converting
  kOutOfMemoryAtPlaceBase = 500,  // 500 + k: "Critical Error #k", k = 2 to 18
  kOutOfMemoryAtStart = 504,   // the program's values could not be created
};

constexpr int32_t CodeNumber(FailureCode code) { return static_cast<int32_t>(code); }

// The description of a code; "Unprintable error" for a code not in the table.
std::string_view FailureDescription(int32_t code);
