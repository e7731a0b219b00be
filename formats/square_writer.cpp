#include "formats/square_writer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace formats {

void SquareWriter::Prepare(int32_t order, int32_t highNumber, char separator) {
  text_.Prepare(order, highNumber, separator);
}

bool SquareWriter::Open(rt::FileChannels& files, int channel, std::string_view path) {
  path_ = path;
  channel_ = channel;
  bytesHanded_ = 0;
  squares_ = 0;
  failed_ = false;
  reason_.clear();
  // A new file, never one that exists: a taken name gets " (2)"... (Path()).
  if (!files.Open(channel, rt::FileMode::Creating, path)) {
    failed_ = true;
    reason_ = files.LastError(channel);
    files.Close(channel);
    return false;
  }
  path_ = files.Path(channel);
  files_ = &files;
  return true;
}

bool SquareWriter::WriteSquare(const char* text) {
  if (files_ == nullptr) return false;
  const int64_t bytes = text_.SquareBytes();
  if (!files_->WriteBytes(channel_, text, static_cast<size_t>(bytes))) {
    CutBack(bytesHanded_ + bytes);
    return false;
  }
  bytesHanded_ += bytes;
  ++squares_;
  return true;
}

bool SquareWriter::Close() {
  if (files_ == nullptr) return !failed_;
  // Flush while the channel is still open, so that a failure can still be cut back.
  if (!files_->Flush(channel_) || !files_->Close(channel_)) {
    CutBack(bytesHanded_);
    return false;
  }
  files_ = nullptr;
  return true;
}

// After a failed write, flush or close: the disk holds some prefix of the
// `offered` bytes. Its last complete square ends at the largest multiple of the
// square length within that prefix; the file is cut there and closed.
void SquareWriter::CutBack(int64_t offered) {
  failed_ = true;
  reason_ = files_->LastError(channel_);
  if (reason_.empty()) reason_ = "the file could not be written";

  namespace fs = std::filesystem;
  const int64_t squareBytes = text_.SquareBytes();
  std::error_code error;
  const std::uintmax_t onDisk = fs::file_size(path_, error);
  const int64_t prefix = error ? 0 : std::min<int64_t>(static_cast<int64_t>(onDisk), offered);
  const int64_t completeSquares = prefix / squareBytes;
  const int64_t boundary = completeSquares * squareBytes;

  files_->Truncate(channel_, boundary);
  files_->Close(channel_);
  files_ = nullptr;
  // Whatever the channel did with bytes it still held, the file ends at the boundary.
  const std::uintmax_t now = fs::file_size(path_, error);
  if (!error && static_cast<int64_t>(now) > boundary) {
    fs::resize_file(path_, static_cast<std::uintmax_t>(boundary), error);
  }

  bytesHanded_ = boundary;
  squares_ = completeSquares;
}

}  // namespace formats
