#pragma once
// The text of one square in the square file: n row lines of n numbers
// right-aligned in fields of D characters (D = digits of the highest number),
// joined by the separator, each line ended by "\r\n", then one empty line.
// Every square of a run has the same length, SquareBytes().
//
// Numbers are formatted for the run's fixed field width, eight characters at
// a time in one 64-bit word from two look-ups in tables of four-digit texts
// (the digit-table method of std::to_chars, four digits per step and no
// length loop) that are laid out once per run for the field width, with no
// per-field calls.
//
// Once prepared the object is only read, so any number of threads may format
// squares with it at once; a square's text never touches a byte outside its
// SquareBytes(), so neighbouring squares of one buffer can be formatted by
// different threads.
#include <cstdint>
#include <vector>

namespace formats {

class SquareText {
 public:
  // Fixes the layout for a run (once per run). Every cell formatted later must
  // lie in 0..highNumber.
  void Prepare(int32_t order, int32_t highNumber, char separator);

  int32_t Order() const { return order_; }
  int32_t Digits() const { return digits_; }
  int64_t RowBytes() const { return rowBytes_; }
  int64_t SquareBytes() const { return squareBytes_; }

  // Writes the text of cells[1..order*order] (indexed from 1, as the square
  // state holds them) to out[0..SquareBytes()-1]; returns its end.
  char* PutSquare(char* out, const int32_t* cells) const;

 private:
  void BuildFieldWords();
  // `count` fields of up to eight characters, each followed by the separator;
  // the last field's word may run up to eight bytes past its separator.
  template <bool kWidthEight>
  char* PutNarrowFields(char* p, const int32_t* cells, int32_t count) const;
  // One field of up to eight characters, exactly its width.
  char* PutNarrowFieldExactly(char* p, int32_t value) const;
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
};

}  // namespace formats
