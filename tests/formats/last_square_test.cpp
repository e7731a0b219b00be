// Reading the last square of a squares file (to resume from, or to draw).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "formats/last_square.h"

namespace {

// A squares file with a min and a max block, as Tarnquist writes it.
constexpr const char* kTwoBlocks =
    "Order,4\r\nNumbers,consecutive\r\nFrom,1\r\nTo,16\r\nMagic,Rows\r\n\r\n"
    "min\r\n0\r\n , 1, 2, 3, 4\r\n , 5, 6, 7, 8\r\n , 9,10,11,12\r\n ,13,14,15,16\r\n\r\n"
    "water\r\n , 0, 0, 0, 0\r\n , 0, 0, 0, 0\r\n , 0, 0, 0, 0\r\n , 0, 0, 0, 0\r\n\r\n"
    "max\r\n26\r\n , 5,16,15, 6\r\n , 9, 1, 2,14\r\n ,10, 3, 4,13\r\n , 7,11,12, 8\r\n\r\n"
    "water\r\n , 0, 0, 0, 0\r\n , 0, 8, 7, 0\r\n , 0, 6, 5, 0\r\n , 0, 0, 0, 0\r\n\r\n";

TEST(LastSquare, TakesTheGridOfTheLastBlock) {
  const auto square = formats::ParseLastSquare(kTwoBlocks);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->Order, 4);
  const std::vector<int32_t> expected = {0, 5, 16, 15, 6, 9, 1, 2, 14, 10, 3, 4, 13, 7, 11, 12, 8};
  EXPECT_EQ(square->Cells, expected);
}

TEST(LastSquare, RefusesTextsWithoutACompleteGrid) {
  const std::string good = kTwoBlocks;
  const std::string cut = good.substr(0, good.find(" ,10, 3"));
  std::string shortRow = good;
  shortRow.replace(shortRow.find(" , 7,11,12, 8"), 13, " , 7,11,12");
  std::string letter = good;
  letter.replace(letter.find(",16,15"), 3, ",1x");
  for (const std::string& text : {std::string(), std::string("Order,x\r\n"),
                                  std::string("Order,4\r\n\r\n"), cut, shortRow, letter}) {
    EXPECT_FALSE(formats::ParseLastSquare(text)) << text;
  }
}

}  // namespace

namespace {

// Only a regular file is read: a FIFO (which no one writes) or a device is
// refused at once instead of blocking or reading without end.
TEST(LastSquare, ReadsOnlyRegularFiles) {
  char folder[] = "/tmp/start_square_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/fifo squares.csv";
  const std::string plain = std::string(folder) + "/plain squares.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(plain, std::ios::binary) << kTwoBlocks;
  EXPECT_TRUE(formats::ReadLastSquare(plain));
  EXPECT_FALSE(formats::ReadLastSquare(fifo));
  EXPECT_FALSE(formats::ReadLastSquare("/dev/zero"));
  EXPECT_FALSE(formats::ReadLastSquare(folder));
  std::filesystem::remove_all(folder);
}

}  // namespace
