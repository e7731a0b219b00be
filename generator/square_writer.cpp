#include "generator/square_writer.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "generator/file_length.h"

namespace generator {

namespace {

// Writes `value` right-aligned in a field of `width` characters at p and
// returns the end of the field. The value has at most `width` digits.
inline char* PutField(char* p, int32_t value, int32_t width) {
  const std::to_chars_result result = std::to_chars(p, p + width, value);
  assert(result.ec == std::errc());
  const int32_t length = static_cast<int32_t>(result.ptr - p);
  if (length < width) {
    std::memmove(p + (width - length), p, static_cast<size_t>(length));
    std::memset(p, ' ', static_cast<size_t>(width - length));
  }
  return p + width;
}

}  // namespace

void SquareWriter::Prepare(int32_t order, int32_t highNumber, char separator) {
  order_ = order;
  digits_ = DigitCount(highNumber);
  separator_ = separator;
  const int64_t n = order;
  const int64_t lineBytes = n * digits_ + (n - 1) + 2;
  squareBytes_ = lineBytes * n + 2;
  const int64_t squaresPerBuffer = std::max<int64_t>(1, kBufferBytes / squareBytes_);
  buffer_.assign(static_cast<size_t>(squaresPerBuffer * squareBytes_), '\0');
  fill_ = 0;
  squaresBuffered_ = 0;
}

bool SquareWriter::Open(rt::FileChannels& files, int channel, std::string_view path) {
  path_ = path;
  channel_ = channel;
  fill_ = 0;
  squaresBuffered_ = 0;
  bytesHanded_ = 0;
  squaresHanded_ = 0;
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
  if (fill_ + static_cast<size_t>(squareBytes_) > buffer_.size() && !HandOver()) return false;

  char* p = buffer_.data() + fill_;
  const int32_t* cell = cells + 1;
  const int32_t n = order_;
  const int32_t width = digits_;
  const char separator = separator_;
  for (int32_t r = 0; r < n; ++r) {
    p = PutField(p, *cell++, width);
    for (int32_t c = 1; c < n; ++c) {
      *p++ = separator;
      p = PutField(p, *cell++, width);
    }
    *p++ = '\r';
    *p++ = '\n';
  }
  *p++ = '\r';
  *p++ = '\n';
  assert(p == buffer_.data() + fill_ + squareBytes_);
  fill_ += static_cast<size_t>(squareBytes_);
  ++squaresBuffered_;
  return true;
}

bool SquareWriter::HandOver() {
  if (fill_ == 0) return true;
  if (!files_->WriteBytes(channel_, buffer_.data(), fill_)) {
    CutBack();
    return false;
  }
  bytesHanded_ += static_cast<int64_t>(fill_);
  squaresHanded_ += squaresBuffered_;
  fill_ = 0;
  squaresBuffered_ = 0;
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
// bytes handed over. Its last complete square ends at the largest multiple of
// the square length within that prefix; the file is cut there and closed.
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
  squaresBuffered_ = 0;
  bytesHanded_ = boundary;
  squaresHanded_ = completeSquares;
}

}  // namespace generator
