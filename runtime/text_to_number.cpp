/*
 * Turns scanned text into a long double: prefixed integers convert directly, while decimals try
 * the fast conversion first and go through the exact one only when the fast one returns false.
 */
#include "runtime/text_to_number.h"

#include "runtime/decimal_to_extended.h"
#include "runtime/failures.h"
#include "runtime/number_scan.h"

long double TextToNumber(Failures& failures, std::string_view text) {
  const NumberScan scan = ScanNumber(text);
  switch (scan.form) {
    case NumberForm::kPrefixedTooLong:
      failures.RaiseFailure(FailureCode::kOverflow);
      return 0.0L;
    case NumberForm::kPrefixed:
      return static_cast<long double>(scan.integer);  // exact: 64-bit significand
    case NumberForm::kDecimal:
      break;
  }
  long double value = 0.0L;
  if (FastDecimalToExtended(scan, value)) return value;
  return ExactDecimalToExtended(scan);
}
