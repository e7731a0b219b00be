#pragma once
// The square file: each square as n row lines of n numbers right-aligned in
// fields of D characters (D = digits of the highest number), joined by the
// separator, each line ended by "\r\n", and one empty line after the square.
//
// The text is built row by row into a buffer of half a megabyte, which
// stays in the processor's cache while the file channel copies it, and is
// handed to the channel with WriteBytes when the next row would not fit.
// Numbers are formatted for the run's fixed field width, eight characters at
// a time in one 64-bit word from two look-ups in tables of four-digit texts
// (the digit-table method of std::to_chars, four digits per step and no
// length loop) that are laid out once per run for the field width, with no
// per-field calls.
//
// Between two squares - whenever the program's event handlers can run -
// everything handed over or buffered is whole squares, so closing the file
// then leaves whole squares only. Every square has the same length, so the
// complete squares of the file end at multiples of SquareBytes(). When a
// write, flush or close fails, the writer cuts the file back to the last
// complete square that reached the disk and closes it: the file never ends in
// half a square.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_channels.h"

namespace generator {

class SquareWriter {
 public:
  // Bytes gathered before they are handed to the file channel (at least one row).
  static constexpr int64_t kChunkBytes = int64_t{512} << 10;

  // Fixes the layout for a run and sizes the buffer (once per run). Every cell
  // written later must lie in 0..highNumber.
  void Prepare(int32_t order, int32_t highNumber, char separator);
  int32_t Digits() const { return digits_; }
  int64_t SquareBytes() const { return squareBytes_; }

  // Creates the file on `channel` under `path`, or under the first free name
  // "path (2)"... when a file has that name (Path() tells which); false when
  // it cannot be created (Reason() holds the system's reason).
  bool Open(rt::FileChannels& files, int channel, std::string_view path);
  bool IsOpen() const { return files_ != nullptr; }

  // Appends the square cells[1..order*order]. False when the file could not be
  // written: it has then been cut back to its last complete square and closed.
  bool WriteSquare(const int32_t* cells);

  // Writes what is buffered and closes the file. Safe when not open (true).
  // False when the last squares could not be written; the file is then cut
  // back to its last complete square as with WriteSquare.
  bool Close();

  // While open: squares accepted. After Close or a failure: complete squares in
  // the file.
  int64_t SquaresWritten() const { return squares_; }
  bool Failed() const { return failed_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return path_; }

 private:
  bool HandOver();
  void CutBack();
  void BuildFieldWords();
  // One row's text at p, then "\r\n"; returns its end.
  char* PutRow(char* p, const int32_t* cells) const;
  template <bool kWidthEight>
  char* PutNarrowRow(char* p, const int32_t* cells) const;
  char* PutWideRow(char* p, const int32_t* cells) const;

  int32_t order_ = 0;
  int32_t digits_ = 1;
  char separator_ = ';';
  int64_t rowBytes_ = 0;
  int64_t squareBytes_ = 0;

  // Fields up to eight characters wide: the words of the high four digits,
  // and of the low four with zeros or (below 10000) blanks in front, shifted
  // for the field width, the separator included up to width seven.
  std::vector<uint64_t> highWords_, lowZeroWords_, lowBlankWords_;

  static constexpr size_t kSlack = 16;
  std::vector<char> buffer_;  // capacity_ bytes, then kSlack
  size_t capacity_ = 0;
  size_t fill_ = 0;

  rt::FileChannels* files_ = nullptr;
  int channel_ = 0;
  std::string path_;
  int64_t bytesHanded_ = 0;  // bytes handed to the channel since Open
  int64_t squares_ = 0;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace generator
