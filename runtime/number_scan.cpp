#include "runtime/number_scan.h"

// The scan is written as the sequence the states can only follow in:
//   [sign] whole digits ["." fraction digits] [letter [sign] exponent digits]
// Start may also go straight to the point or the letter, and "&" counts only
// in Start. Each phase ends at the first byte it cannot take, and a byte no
// later phase takes ends the scan, as the state table says. Blanks and TABs
// are skipped before every byte looked at.

namespace {

// 18 decimal digits always fit a signed 64-bit exponent, with room left for
// the place count to be added later.
constexpr int kMaxExponentDigits = 18;

// A hexadecimal digit carries 4 bits and an octal one 3: 16 x 4 = 64, and
// 22 octal digits fill 64 bits only when the first is 1 (1 + 21 x 3 = 64).
constexpr int kMaxHexDigits = 16;
constexpr int kMaxOctalDigits = 22;

constexpr int kEnd = -1;  // no byte left

class Cursor {
 public:
  explicit Cursor(std::string_view text) : next_(text.data()), end_(text.data() + text.size()) {}

  // The next byte that is not a blank or TAB, not yet taken; kEnd at the end.
  int Peek() {
    while (next_ != end_ && (*next_ == ' ' || *next_ == '\t')) ++next_;
    return next_ != end_ ? static_cast<unsigned char>(*next_) : kEnd;
  }
  // Takes the byte Peek gave and gives the one after it.
  int TakeAndPeek() {
    ++next_;
    return Peek();
  }
  // Hands digits (0 to 9) to take(digit) while it returns true, skipping
  // blanks and TABs; gives the first other byte, not taken, or kEnd. One
  // test per digit in the common run of digits without blanks.
  template <typename Take>
  int TakeDigits(Take take) {
    for (; next_ != end_; ++next_) {
      const unsigned digit = static_cast<unsigned char>(*next_) - unsigned{'0'};
      if (digit < 10) {
        if (!take(digit)) break;
      } else if (*next_ != ' ' && *next_ != '\t') {
        break;
      }
    }
    return next_ != end_ ? static_cast<unsigned char>(*next_) : kEnd;
  }
  std::string_view Rest() const { return {next_, static_cast<size_t>(end_ - next_)}; }

 private:
  const char* next_;
  const char* end_;
};

bool IsExponentLetter(int c) { return c == 'D' || c == 'E' || c == 'd' || c == 'e'; }

// The mantissa while it is read, kept apart from the record until the end:
// the digit stores are char stores, which may alias any field of the record
// and would keep these counters in memory.
struct Mantissa {
  int digitCount = 0;
  int64_t placeCount = 0;
  uint64_t leadingValue = 0;
  bool truncated = false;

  void Keep(NumberScan& scan, unsigned digit) {
    if (digitCount < NumberScan::kLeadingDigits) leadingValue = leadingValue * 10 + digit;
    if (digitCount < NumberScan::kMaxDigits) {
      scan.digits[digitCount++] = static_cast<char>('0' + digit);
    } else if (digit != 0) {
      truncated = true;
    }
  }
};

// The value 0 to 15 of a digit of the form, or -1.
int PrefixedDigit(char c, bool hexadecimal) {
  if (c >= '0' && c <= '7') return c - '0';
  if (!hexadecimal) return -1;
  if (c == '8' || c == '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// `rest` starts at the "&".
void ScanPrefixed(NumberScan& scan, std::string_view rest) {
  scan.form = NumberForm::kPrefixed;
  // "&" and the letter need a digit's worth of room after them.
  if (rest.size() < 3) return;
  const char letter = rest[1];
  const bool hexadecimal = letter == 'H' || letter == 'h';
  if (!hexadecimal && letter != 'O' && letter != 'o') return;
  const int bitsPerDigit = hexadecimal ? 4 : 3;

  uint64_t bits = 0;
  int significant = 0;
  int firstDigit = 0;
  for (const char c : rest.substr(2)) {
    const int digit = PrefixedDigit(c, hexadecimal);
    if (digit < 0) break;
    if (significant == 0) {
      if (digit == 0) continue;
      firstDigit = digit;
    }
    ++significant;
    const bool tooLong = hexadecimal ? significant > kMaxHexDigits
                                     : significant > kMaxOctalDigits ||
                                           (significant == kMaxOctalDigits && firstDigit != 1);
    if (tooLong) {
      scan.form = NumberForm::kPrefixedTooLong;
      return;
    }
    bits = bits << bitsPerDigit | static_cast<uint64_t>(digit);
  }
  scan.integer = static_cast<int64_t>(bits);  // two's complement: the top bit is the sign
}

}  // namespace

NumberScan ScanNumber(std::string_view text) {
  NumberScan scan;
  Cursor cursor(text);
  int c = cursor.Peek();

  if (c == '&') {
    ScanPrefixed(scan, cursor.Rest());
    return scan;
  }
  if (c == '-' || c == '+') {
    scan.negative = c == '-';
    c = cursor.TakeAndPeek();
  }

  Mantissa m;
  // Whole part: zeros before the first significant digit hold no place.
  c = cursor.TakeDigits([&](unsigned digit) {
    if (digit != 0 || m.digitCount != 0) {
      m.Keep(scan, digit);
      ++m.placeCount;
    }
    return true;
  });
  if (c == '.') {
    cursor.TakeAndPeek();
    // Fraction: zeros before the first significant digit lower the places.
    c = cursor.TakeDigits([&](unsigned digit) {
      if (digit != 0 || m.digitCount != 0) {
        m.Keep(scan, digit);
      } else {
        --m.placeCount;
      }
      return true;
    });
  }
  scan.digitCount = m.digitCount;
  scan.placeCount = m.placeCount;
  scan.leadingValue = m.leadingValue;
  scan.truncated = m.truncated;

  if (IsExponentLetter(c)) {
    c = cursor.TakeAndPeek();
    bool exponentNegative = false;
    if (c == '-' || c == '+') {
      exponentNegative = c == '-';
      cursor.TakeAndPeek();
    }
    int taken = 0;
    int64_t exponent = 0;
    cursor.TakeDigits([&](unsigned digit) {
      if (digit == 0 && taken == 0) return true;  // not significant
      // A 19th significant digit ends the scan like any other end byte.
      if (taken == kMaxExponentDigits) return false;
      exponent = exponent * 10 + digit;
      ++taken;
      return true;
    });
    scan.exponent = exponentNegative ? -exponent : exponent;
  }
  return scan;
}
