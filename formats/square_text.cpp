#include "formats/square_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "runtime/numbers.h"

namespace formats {

static_assert(std::endian::native == std::endian::little,
              "fields are assembled in a 64-bit word, first character in the lowest byte");

namespace {

static_assert(std::endian::native == std::endian::little,
              "fields are assembled in a 64-bit word, first character in the lowest byte");

constexpr uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};

// Four-character texts of 0..9999 as 32-bit words (first character in the
// lowest byte): with leading zeros, and right-aligned with leading blanks.
struct FourDigitTables {
  std::array<uint32_t, 10000> zeros{};
  std::array<uint32_t, 10000> blanks{};
};

constexpr FourDigitTables kFour = [] {
  FourDigitTables t;
  for (uint32_t i = 0; i < 10000; ++i) {
    uint32_t zeros = 0, blanks = 0;
    uint32_t rest = i;
    for (int k = 3; k >= 0; --k) {
      const uint32_t digit = rest % 10;
      const bool lead = rest == 0 && k < 3;  // a zero left of every digit
      zeros |= (0x30 + digit) << (8 * k);
      blanks |= (lead ? 0x20u : 0x30 + digit) << (8 * k);
      rest /= 10;
    }
    t.zeros[i] = zeros;
    t.blanks[i] = blanks;
  }
  return t;
}();

constexpr uint64_t kFourBlanks = 0x20202020ull;

// A value below 10^8 as eight characters with leading zeros.
inline uint64_t ZeroEight(uint32_t value) {
  const uint32_t high = value / 10000, low = value - high * 10000;
  return kFour.zeros[high] | (uint64_t{kFour.zeros[low]} << 32);
}

// A value below 10^8 right-aligned in eight characters, leading blanks.
inline uint64_t BlankedEight(uint32_t value) {
  const uint32_t high = value / 10000, low = value - high * 10000;
  const uint64_t left = high != 0 ? kFour.blanks[high] : kFourBlanks;
  const uint64_t right = high != 0 ? kFour.zeros[low] : kFour.blanks[low];
  return left | (right << 32);
}

// Fields of nine or ten characters: one or two leading characters, then eight.
inline char* PutWideField(char* p, int32_t value, int32_t width) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint32_t top = v / 100000000, rest = v - top * 100000000;
  const int32_t lead = width - 8;
  uint64_t word;
  if (top == 0) {
    std::memset(p, ' ', 2);
    word = BlankedEight(rest);
  } else {
    word = ZeroEight(rest);
    if (top < 10) {
      p[0] = ' ';
      p[lead - 1] = static_cast<char>('0' + top);
    } else {
      p[0] = static_cast<char>('0' + top / 10);
      p[1] = static_cast<char>('0' + top % 10);
    }
  }
  std::memcpy(p + lead, &word, sizeof word);
  return p + width;
}

}  // namespace

// Fields of up to eight characters. Each field is one 8-byte word: the run's
// tables hold its two four-digit halves already shifted into place for the
// field width, with the separator behind the field for widths up to seven,
// so a field costs one division by 10000, two look-ups, an or and a store.
// The word may run past the field's end; the next field or the line end
// overwrites those bytes.
template <bool kWidthEight>
char* SquareText::PutNarrowFields(char* p, const int32_t* cell, int32_t count) const {
  const uint64_t* const high = highWords_.data();
  const uint64_t* const lowZeros = lowZeroWords_.data();
  const uint64_t* const lowBlanks = lowBlankWords_.data();
  const size_t step = static_cast<size_t>(digits_) + 1;
  const char separator = separator_;
  for (int32_t c = 0; c < count; ++c) {
    const uint32_t v = static_cast<uint32_t>(cell[c]);
    assert(v < kPowersOfTen[digits_]);
    const uint32_t h = v / 10000, l = v - h * 10000;
    const uint64_t word = high[h] | (h != 0 ? lowZeros[l] : lowBlanks[l]);
    std::memcpy(p, &word, sizeof word);
    if constexpr (kWidthEight) p[8] = separator;
    p += step;
  }
  return p;
}

char* SquareText::PutNarrowFieldExactly(char* p, int32_t value) const {
  const uint32_t v = static_cast<uint32_t>(value);
  assert(v < kPowersOfTen[digits_]);
  const uint32_t h = v / 10000, l = v - h * 10000;
  const uint64_t word = highWords_[h] | (h != 0 ? lowZeroWords_[l] : lowBlankWords_[l]);
  std::memcpy(p, &word, static_cast<size_t>(digits_));
  return p + digits_;
}

char* SquareText::PutWideRow(char* p, const int32_t* cell) const {
  p = PutWideField(p, cell[0], digits_);
  for (int32_t c = 1; c < order_; ++c) {
    *p++ = separator_;
    p = PutWideField(p, cell[c], digits_);
  }
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

char* SquareText::PutSquare(char* out, const int32_t* cells) const {
  const int32_t n = order_;
  const int32_t* row = cells + 1;
  char* p = out;
  if (digits_ > 8) {
    for (int32_t r = 0; r < n; ++r, row += n) p = PutWideRow(p, row);
  } else {
    for (int32_t r = 0; r < n; ++r, row += n) {
      // The last two fields of the square are written exactly: their words
      // would run past the square's end (by up to six bytes for one-digit
      // fields), into a neighbour that another thread may be formatting.
      const bool last = r == n - 1;
      const int32_t fast = last ? std::max(n - 2, 0) : n;
      p = digits_ == 8 ? PutNarrowFields<true>(p, row, fast) : PutNarrowFields<false>(p, row, fast);
      if (last) {
        for (int32_t c = fast; c < n; ++c) {
          p = PutNarrowFieldExactly(p, row[c]);
          *p++ = c + 1 < n ? separator_ : '\r';
        }
      } else {
        // The line end takes the place of the last separator.
        p[-1] = '\r';
      }
      *p++ = '\n';
    }
  }
  *p++ = '\r';
  *p++ = '\n';
  assert(p == out + squareBytes_);
  return p;
}

void SquareText::BuildFieldWords() {
  highWords_.assign(10000, 0);
  lowZeroWords_.assign(10000, 0);
  lowBlankWords_.assign(10000, 0);
  if (digits_ > 8) return;
  // Eight characters: the high half in bytes 0..3, the low half in 4..7;
  // the field is the last `digits_` of them.
  const int shift = 8 * (8 - digits_);
  const uint64_t separatorByte =
      digits_ <= 7 ? uint64_t{static_cast<unsigned char>(separator_)} << (8 * digits_) : 0;
  for (uint32_t i = 0; i < 10000; ++i) {
    highWords_[i] = (i != 0 ? uint64_t{kFour.blanks[i]} : kFourBlanks) >> shift;
    lowZeroWords_[i] = ((uint64_t{kFour.zeros[i]} << 32) >> shift) | separatorByte;
    lowBlankWords_[i] = ((uint64_t{kFour.blanks[i]} << 32) >> shift) | separatorByte;
  }
}

void SquareText::Prepare(int32_t order, int32_t highNumber, char separator) {
  order_ = order;
  digits_ = rt::DigitCount(highNumber);
  separator_ = separator;
  const int64_t n = order;
  rowBytes_ = n * digits_ + (n - 1) + 2;
  squareBytes_ = rowBytes_ * n + 2;
  BuildFieldWords();
}

}  // namespace formats
