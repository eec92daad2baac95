// The float text form done the slow, literal way: two snprintf passes over
// the value widened to double, then text surgery on their output. Kept free of
// cleverness on purpose; FloatText is checked against it.
#include "tests/support/float_text_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

Text FloatTextReference(float value) {
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : " INF";
  const double wide = value;  // exact: every binary32 value is a double

  // First pass: " d.ddddddE+xx" or "-d.ddddddE-xx". The mantissa digits sit
  // at 1 and 3..8; the exponent gets three digits as some formatters write.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "% .6E", wide);
  const Text scientific = buffer;
  const size_t exponentSign = scientific.find('E') + 1;
  Text exponentDigits = scientific.substr(exponentSign + 1);
  if (exponentDigits.size() == 2) exponentDigits = Text("0").append(exponentDigits);
  const Text mantissa = Text(1, scientific[1]).append(scientific, 3, 6);

  int significant = 7;
  for (int i = 6; i >= 0 && mantissa[static_cast<size_t>(i)] == '0'; --i) --significant;
  if (significant == 0) return " 0";

  int exponent = std::atoi(exponentDigits.c_str());
  if (scientific[exponentSign] == '-') exponent = -exponent;

  if (exponent <= 6 && exponent - significant >= -8) {
    const int decimals = std::max(significant - exponent - 1, 0);
    std::snprintf(buffer, sizeof buffer, "% .*f", decimals, wide);
    Text fixed = buffer;
    if (fixed[1] == '0') fixed.erase(1, 1);
    return fixed;
  }

  Text text = scientific.substr(0, 2);
  if (significant > 1) text.append(".").append(mantissa, 1, static_cast<size_t>(significant - 1));
  text += 'E';
  text += scientific[exponentSign];
  text.append(exponentDigits, std::abs(exponent) > 99 ? 0 : 1);
  return text;
}
