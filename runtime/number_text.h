// runtime/number_text.h - numbers as text.
//
// Every form puts a sign position in front: one blank for zero and positive
// numbers, "-" for negative ones. The OBJ file writes the trimmed form; the
// console shows the form followed by one blank.
#pragma once

#include <cstdint>

#include "runtime/text.h"

// " 0", " 12345678", "-2147483648": the conversion "% i".
Text Int32Text(int32_t value);
Text Int16Text(int16_t value);

// At most seven significant digits of the stored binary32 value, trailing
// zeros dropped, no "0" before the point; fixed form while the value needs at
// most seven digits before the point and seven places after it, else the
// exponent form with a sign and at least two exponent digits:
//   0 -> " 0", -0.25 -> "-.25", 9999999 -> " 9999999", 1E7 -> " 1E+07",
//   0.00000123 -> " 1.23E-06". Ties at the last kept digit round to even.
// 2 to 13 characters ("-1.234567E-45"). Not finite: " INF", "-INF", " NAN".
Text FloatText(float value);
