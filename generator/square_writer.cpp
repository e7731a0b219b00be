#include "generator/square_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "generator/file_length.h"

namespace generator {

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

// Fields of up to eight characters: the last `width` of the eight, stored as
// one 8-byte word that may run past the field's end; the separator, the next
// field or the line end overwrite those bytes, and the buffer has room behind
// its last square. `shift` is 8 * (8 - width).
inline char* PutNarrowField(char* p, int32_t value, int32_t width, int shift) {
  assert(static_cast<uint32_t>(value) < kPowersOfTen[width]);
  const uint64_t word = BlankedEight(static_cast<uint32_t>(value)) >> shift;
  std::memcpy(p, &word, sizeof word);
  return p + width;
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

// One row: fields joined by the separator, then "\r\n". Returns its end.
template <bool kWide>
char* PutRow(char* p, const int32_t* cell, int32_t n, int32_t width, char separator) {
  const int shift = kWide ? 0 : 8 * (8 - width);
  auto put = [&](char* at, int32_t value) {
    if constexpr (kWide) {
      return PutWideField(at, value, width);
    } else {
      return PutNarrowField(at, value, width, shift);
    }
  };
  p = put(p, cell[0]);
  for (int32_t c = 1; c < n; ++c) {
    *p++ = separator;
    p = put(p, cell[c]);
  }
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace

void SquareWriter::Prepare(int32_t order, int32_t highNumber, char separator) {
  order_ = order;
  digits_ = DigitCount(highNumber);
  separator_ = separator;
  const int64_t n = order;
  rowBytes_ = n * digits_ + (n - 1) + 2;
  squareBytes_ = rowBytes_ * n + 2;
  // A row and the square's empty line always fit; the slack takes the last
  // field's 8-byte store.
  capacity_ = static_cast<size_t>(std::max<int64_t>(kChunkBytes, rowBytes_ + 2));
  buffer_.assign(capacity_ + kSlack, '\0');
  fill_ = 0;
}

bool SquareWriter::Open(rt::FileChannels& files, int channel, std::string_view path) {
  path_ = path;
  channel_ = channel;
  fill_ = 0;
  bytesHanded_ = 0;
  squares_ = 0;
  failed_ = false;
  reason_.clear();
  if (!files.Open(channel, rt::FileMode::Writing, path)) {
    failed_ = true;
    reason_ = files.LastError(channel);
    files.Close(channel);
    return false;
  }
  files_ = &files;
  return true;
}

bool SquareWriter::WriteSquare(const int32_t* cells) {
  if (files_ == nullptr) return false;
  const size_t rowBytes = static_cast<size_t>(rowBytes_);
  const int32_t* row = cells + 1;
  for (int32_t r = 0; r < order_; ++r, row += order_) {
    if (fill_ + rowBytes + 2 > capacity_ && !HandOver()) return false;
    char* const start = buffer_.data() + fill_;
    char* const end = digits_ <= 8 ? PutRow<false>(start, row, order_, digits_, separator_)
                                   : PutRow<true>(start, row, order_, digits_, separator_);
    assert(end == start + rowBytes);
    (void)end;
    fill_ += rowBytes;
  }
  buffer_[fill_++] = '\r';
  buffer_[fill_++] = '\n';
  ++squares_;
  return true;
}

bool SquareWriter::HandOver() {
  if (fill_ == 0) return true;
  if (!files_->WriteBytes(channel_, buffer_.data(), fill_)) {
    CutBack();
    return false;
  }
  bytesHanded_ += static_cast<int64_t>(fill_);
  fill_ = 0;
  return true;
}

bool SquareWriter::Close() {
  if (files_ == nullptr) return !failed_;
  if (!HandOver()) return false;
  // Flush while the channel is still open, so that a failure can still be cut back.
  if (!files_->Flush(channel_) || !files_->Close(channel_)) {
    CutBack();
    return false;
  }
  files_ = nullptr;
  return true;
}

// After a failed write, flush or close: the disk holds some prefix of the
// bytes offered. Its last complete square ends at the largest multiple of the
// square length within that prefix; the file is cut there and closed.
void SquareWriter::CutBack() {
  failed_ = true;
  reason_ = files_->LastError(channel_);
  if (reason_.empty()) reason_ = "the file could not be written";

  namespace fs = std::filesystem;
  std::error_code error;
  const std::uintmax_t onDisk = fs::file_size(path_, error);
  const int64_t offered = bytesHanded_ + static_cast<int64_t>(fill_);
  const int64_t prefix = error ? 0 : std::min<int64_t>(static_cast<int64_t>(onDisk), offered);
  const int64_t completeSquares = prefix / squareBytes_;
  const int64_t boundary = completeSquares * squareBytes_;

  files_->Truncate(channel_, boundary);
  files_->Close(channel_);
  files_ = nullptr;
  // Whatever the channel did with bytes it still held, the file ends at the boundary.
  const std::uintmax_t now = fs::file_size(path_, error);
  if (!error && static_cast<int64_t>(now) > boundary) {
    fs::resize_file(path_, static_cast<std::uintmax_t>(boundary), error);
  }

  fill_ = 0;
  bytesHanded_ = boundary;
  squares_ = completeSquares;
}

}  // namespace generator
