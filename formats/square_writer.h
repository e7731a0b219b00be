#pragma once
// The square file: takes the text of whole squares (square_text.h), formatted
// elsewhere, and hands each to the file channel as it comes; the channel
// gathers small squares into blocks and writes large ones straight from the
// caller's memory.
//
// Between two squares - whenever the program's event handlers can run -
// everything handed over is whole squares, so closing the file then leaves
// whole squares only. Every square has the same length, so the complete
// squares of the file end at multiples of SquareBytes(). When a write, flush
// or close fails, the writer cuts the file back to the last complete square
// that reached the disk and closes it: the file never ends in half a square.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/square_text.h"
#include "runtime/file_channels.h"

namespace formats {

class SquareWriter {
 public:
  // Fixes the layout for a run (once per run); Text() formats its squares.
  void Prepare(int32_t order, int32_t highNumber, char separator);
  const SquareText& Text() const { return text_; }
  int32_t Digits() const { return text_.Digits(); }
  int64_t SquareBytes() const { return text_.SquareBytes(); }

  // Creates the file on `channel` under `path`, or under the first free name
  // "path (2)"... when a file has that name (Path() tells which); false when
  // it cannot be created (Reason() holds the system's reason).
  bool Open(rt::FileChannels& files, int channel, std::string_view path);
  bool IsOpen() const { return files_ != nullptr; }

  // Appends one square's text, SquareBytes() bytes as Text() makes them.
  // False when the file could not be written: it has then been cut back to
  // its last complete square and closed.
  bool WriteSquare(const char* text);

  // Writes what the channel holds and closes the file. Safe when not open
  // (true). False when the last squares could not be written; the file is
  // then cut back to its last complete square as with WriteSquare.
  bool Close();

  // While open: squares accepted. After Close or a failure: complete squares in
  // the file.
  int64_t SquaresWritten() const { return squares_; }
  bool Failed() const { return failed_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return path_; }

 private:
  void CutBack(int64_t offered);

  SquareText text_;
  rt::FileChannels* files_ = nullptr;
  int channel_ = 0;
  std::string path_;
  int64_t bytesHanded_ = 0;  // bytes handed to the channel since Open
  int64_t squares_ = 0;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace formats
