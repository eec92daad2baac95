// fuzz/text_to_number_fuzz.cpp - the number at the start of any text.
//
// For every text of up to 300 bytes:
// - the scan record is well formed (digit count, first digit, leading value);
// - where the fast path applies it gives the exact path's bits, -0 apart
//   from +0 included, and a scan without a significant digit gives +0;
// - TextToNumber gives the exact path's bits (or the prefixed integer) and
//   raises nothing but 6, and 6 only for an overlong "&H"/"&O" form;
// - a plain decimal text (sign, digits, point, exponent and nothing else)
//   reads as the C library's strtold reads it, which checks the scan itself.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "runtime/decimal_to_extended.h"
#include "runtime/number_scan.h"
#include "runtime/text_to_number.h"
#include "tests/support/scripted_failures.h"

namespace {

// The program hands over at most 81 bytes; 300 leave room for the 256
// digits the scan keeps and the digits it drops.
constexpr size_t kMaxTextBytes = 300;
constexpr int32_t kOverflowFailure = CodeNumber(FailureCode::kOverflow);
// The scan takes at most 18 significant exponent digits.
constexpr int kMaxExponentDigits = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckScanRecord(const NumberScan& scan, const std::string& shown) {
  if (scan.digitCount < 0 || scan.digitCount > NumberScan::kMaxDigits) {
    InvariantBroken("digit count " + std::to_string(scan.digitCount) + " for " + shown);
  }
  uint64_t leading = 0;
  for (int i = 0; i < scan.digitCount; ++i) {
    if (!IsDigit(scan.digits[i])) InvariantBroken("a kept digit is not a digit for " + shown);
    if (i < NumberScan::kLeadingDigits) leading = leading * 10 + static_cast<uint64_t>(scan.digits[i] - '0');
  }
  if (scan.digitCount > 0 && scan.digits[0] == '0') InvariantBroken("first kept digit is 0 for " + shown);
  if (leading != scan.leadingValue) InvariantBroken("leading value differs from the digits for " + shown);
  if (scan.truncated && scan.digitCount != NumberScan::kMaxDigits) {
    InvariantBroken("truncated without full digits for " + shown);
  }
}

// For a text that is nothing but [sign] digits [. digits] [letter [sign]
// digits], with at least one mantissa digit, at most 256 digits from the
// first to the last significant one and at most 18 significant exponent
// digits: the same text as strtold takes it (D and d become e). Empty
// otherwise. Sets `significant` when the mantissa has a digit other than 0.
std::string PlainDecimalText(std::string_view text, bool& significant) {
  std::string plain;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) plain += text[i++];
  int mantissaDigits = 0;
  int firstSignificant = -1;  // digit positions, counted over the mantissa
  int lastSignificant = -1;
  const auto takeMantissaDigits = [&] {
    for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) {
      if (text[i] != '0') {
        if (firstSignificant < 0) firstSignificant = mantissaDigits;
        lastSignificant = mantissaDigits;
      }
      plain += text[i];
    }
  };
  takeMantissaDigits();
  if (i < text.size() && text[i] == '.') {
    plain += text[i++];
    takeMantissaDigits();
  }
  if (mantissaDigits == 0) return {};
  if (firstSignificant >= 0 && lastSignificant - firstSignificant + 1 > NumberScan::kMaxDigits) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) plain += text[i++];
    int exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (exponentDigits > 0 || text[i] != '0') ++exponentDigits;
      plain += text[i];
    }
    if (exponentDigits > kMaxExponentDigits) return {};
  }
  if (i != text.size()) return {};
  significant = firstSignificant >= 0;
  return plain;
}

void CheckDecimal(const NumberScan& scan, std::string_view text, long double converted, const std::string& shown) {
  const int savedErrno = 12345;
  errno = savedErrno;
  const long double exact = ExactDecimalToExtended(scan);
  if (errno != savedErrno) InvariantBroken("the exact path changed errno for " + shown);

  if (scan.digitCount == 0 && !SameBits(exact, 0.0L)) {
    InvariantBroken("no significant digit but " + ExtendedBitsText(exact) + " for " + shown);
  }
  long double fast = 0.0L;
  if (FastDecimalToExtended(scan, fast) && !SameBits(fast, exact)) {
    InvariantBroken("fast " + ExtendedBitsText(fast) + " but exact " + ExtendedBitsText(exact) + " for " + shown);
  }
  if (!SameBits(converted, exact)) {
    InvariantBroken("TextToNumber " + ExtendedBitsText(converted) + " but exact " + ExtendedBitsText(exact) +
                    " for " + shown);
  }

  bool significant = false;
  const std::string plain = PlainDecimalText(text, significant);
  if (plain.empty()) return;
  // A text without a significant digit is +0 whatever its sign; strtold
  // would keep the sign.
  const long double expected = significant ? std::strtold(plain.c_str(), nullptr) : 0.0L;
  if (!SameBits(converted, expected)) {
    InvariantBroken("TextToNumber " + ExtendedBitsText(converted) + " but strtold " + ExtendedBitsText(expected) +
                    " for " + shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxTextBytes) return -1;  // not added to the corpus
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown = Escaped(text);

  const NumberScan scan = ScanNumber(text);
  CheckScanRecord(scan, shown);

  TestFailures t;
  const long double converted = TextToNumber(t.failures, text);
  const int32_t code = t.failures.pendingFailure();
  switch (scan.form) {
    case NumberForm::kPrefixedTooLong:
      if (code != kOverflowFailure) InvariantBroken("overlong prefixed form raised " + std::to_string(code) + " for " + shown);
      if (!SameBits(converted, 0.0L)) InvariantBroken("overlong prefixed form gave " + ExtendedBitsText(converted));
      break;
    case NumberForm::kPrefixed:
      if (code != 0) InvariantBroken("prefixed form raised " + std::to_string(code) + " for " + shown);
      if (!SameBits(converted, static_cast<long double>(scan.integer))) {
        InvariantBroken("prefixed form gave " + ExtendedBitsText(converted) + " for " + shown);
      }
      break;
    case NumberForm::kDecimal:
      if (code != 0) InvariantBroken("decimal form raised " + std::to_string(code) + " for " + shown);
      CheckDecimal(scan, text, converted, shown);
      break;
  }
  return 0;
}
