// File channels: round trips, reading tolerances, failures and their reasons.
#include "runtime/file_channels.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/script/scripted_runtime.h"
#include "tests/support/child_report.h"
#include "tests/support/read_all.h"

namespace {

using rt::FileChannels;
using rt::FileMode;

using test_support::ReadAll;

// Writes the bytes as given, with no line end added and earlier content replaced. The stream
// closes when the function returns, so the file is complete before a test opens it through the
// channels.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class FileChannelsTest : public testing::Test {
 protected:
  // Declared before files_, so it is destroyed after it: channels a test leaves open are closed
  // while the folder still exists. The tests use bare relative names and compare whole folder
  // listings, so they rely on starting in an empty current folder.
  rt::ScopedTempFolder folder_;
  FileChannels files_;
};

TEST_F(FileChannelsTest, NumbersRoundTripExactly) {
  // Chosen to break a writer with too few digits or too small a range: 1/3 has no finite decimal
  // form, 9007199254740992 is 2^53, 4.94e-324 is the smallest positive double and -1.797e308 the
  // lowest finite one.
  const std::vector<double> values = {
      0, 1, -1, 15, 12.5, -3, 0.1, 1.0 / 3, 2.0 / 3 * 1e-200, 1e300, -1.7976931348623157e308,
      9007199254740992.0, 123456789012345678.0, 4.9406564584124654e-324, 250, 62500,
  };
  ASSERT_TRUE(files_.Open(3, FileMode::Writing, "numbers.ini")) << files_.LastError(3);
  for (double v : values) ASSERT_TRUE(files_.WriteNumberLine(3, v));
  ASSERT_TRUE(files_.Close(3)) << files_.LastError(3);

  ASSERT_TRUE(files_.Open(3, FileMode::Reading, "numbers.ini")) << files_.LastError(3);
  for (double v : values) {
    const std::optional<double> back = files_.ReadValue(3);
    ASSERT_TRUE(back.has_value()) << v;
    // Exact equality on purpose: the text must carry enough digits to give back the same double,
    // so a tolerance here would hide lost digits.
    EXPECT_EQ(*back, v);
  }
  // The end is a lasting state. A second read past it fails the same way, and the close still
  // succeeds, because running out of values is not a file failure.
  EXPECT_FALSE(files_.ReadValue(3).has_value()) << "a value past the end";
  EXPECT_EQ(files_.LastError(3), "end of file");
  EXPECT_FALSE(files_.ReadValue(3).has_value()) << "and again";
  EXPECT_TRUE(files_.Close(3));
}

TEST_F(FileChannelsTest, BytesOnDiskAndLineEnds) {
  ASSERT_TRUE(files_.Open(1, FileMode::Writing, "out.txt"));
  EXPECT_TRUE(files_.WriteText(1, "a"));
  EXPECT_TRUE(files_.WriteLine(1, "b"));
  EXPECT_TRUE(files_.WriteNumber(1, 12.5));
  EXPECT_TRUE(files_.WriteLine(1));
  EXPECT_TRUE(files_.WriteNumberLine(1, 42));
  EXPECT_TRUE(files_.WriteNumberLine(1, -0.25));
  // WriteText and WriteNumber add no line end, so "a" and "b" share a line, and WriteLine without
  // text just ends the line that 12.5 began. Line ends are "\r\n" on every platform.
  const std::string expected = "ab\r\n12.5\r\n42\r\n-0.25\r\n";
  // Position counts bytes accepted, not bytes on disk: 4 + 6 + 4 + 7 = 21 here, although the
  // buffer has not been written out yet.
  EXPECT_EQ(files_.Position(1), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(ReadAll("out.txt"), "") << "still buffered";
  ASSERT_TRUE(files_.Close(1));
  EXPECT_EQ(ReadAll("out.txt"), expected);
}

TEST_F(FileChannelsTest, ReadingToleratesLineEndsAndBlanks) {
  // A nullopt inside the values is a line that was consumed without giving a number; the next read
  // goes on with the line after it. So "1\r\r2\r" gives 1, nothing, 2, while "\r\n" counts as one
  // line end. A byte-order mark is skipped at the start of the file but makes a later line
  // unreadable as a number.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::optional<double>> values;  // then nothing
  } cases[] = {
      {"crlf", "1\r\n2\r\n", {1, 2}},
      {"lf", "1\n2\n", {1, 2}},
      {"no final line end", "1\r\n2", {1, 2}},
      {"trailing blanks", "7   \r\n8\t\r\n", {7, 8}},
      {"leading blanks", "  9\r\n", {9}},
      {"garbage line, then a number", "abc\r\n5\r\n", {std::nullopt, 5}},
      {"empty line", "\r\n6\r\n", {std::nullopt, 6}},
      {"decimal comma is no number", "12,5\r\n", {std::nullopt}},
      {"empty file", "", {}},
      {"cr only", "1\r2\r", {1, 2}},
      {"cr only, no final line end", "1\r-2.5", {1, -2.5}},
      {"mixed line ends", "1\r\n2\r3\n4", {1, 2, 3, 4}},
      {"cr only with an empty line", "1\r\r2\r", {1, std::nullopt, 2}},
      {"byte-order mark", "\xEF\xBB\xBF" "3\r\n4\r\n", {3, 4}},
      {"byte-order mark and cr only", "\xEF\xBB\xBF" "3\r4\r", {3, 4}},
      {"byte-order mark alone", "\xEF\xBB\xBF", {}},
      {"byte-order mark in a later line", "1\r\n\xEF\xBB\xBF" "2\r\n", {1, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll("in.txt", c.bytes);
    ASSERT_TRUE(files_.Open(2, FileMode::Reading, "in.txt"));
    // A bad line and the end of the file both come back as nullopt. Callers tell them apart by
    // LastError, which is why the text is checked after the last read.
    for (const auto& expected : c.values) EXPECT_EQ(files_.ReadValue(2), expected);
    EXPECT_EQ(files_.ReadValue(2), std::nullopt) << "past the end";
    EXPECT_EQ(files_.LastError(2), "end of file");
    EXPECT_TRUE(files_.Close(2));
  }
}

TEST_F(FileChannelsTest, GarbageLineIsNamedInTheReason) {
  WriteAll("in.txt", "oops\r\n");
  ASSERT_TRUE(files_.Open(2, FileMode::Reading, "in.txt"));
  EXPECT_FALSE(files_.ReadValue(2).has_value());
  // Looks for the offending text anywhere in the reason, so the wording around it may change
  // without breaking the test.
  EXPECT_NE(files_.LastError(2).find("oops"), std::string::npos) << files_.LastError(2);
}

TEST_F(FileChannelsTest, LinesAcrossManyBlocks) {
  // About 3 MiB of lines: several read blocks and lines split at block ends.
  std::string bytes;
  constexpr int kLines = 300000;
  for (int i = 0; i < kLines; ++i) bytes += std::to_string(i * 7 - 5000) + "\r\n";
  // Padding plus the two digits make exactly kMaxValueLine bytes; the line end does not count
  // towards the limit. One byte more is the failing case in
  // AnOverlongLineIsNoValueAndEndsTheReading.
  bytes += std::string(FileChannels::kMaxValueLine - 2, ' ') + "31\r\n";  // the longest line
  WriteAll("many.txt", bytes);
  ASSERT_TRUE(files_.Open(4, FileMode::Reading, "many.txt"));
  for (int i = 0; i < kLines; ++i) {
    const auto v = files_.ReadValue(4);
    ASSERT_TRUE(v.has_value()) << "line " << i + 1;
    // The expected value is computed from the line's index, so a line lost, doubled or cut at a
    // block end shows at the first line it affects.
    ASSERT_EQ(*v, i * 7 - 5000) << "line " << i + 1;
  }
  EXPECT_EQ(files_.ReadValue(4), 31.0);
  EXPECT_EQ(files_.ReadValue(4), std::nullopt);
}

TEST_F(FileChannelsTest, ALineEndSplitAtTheBlockEndIsOneLineEnd) {
  // "123\r\n", then "1\r\n" lines: the 349,524th "\r" is the last byte of the
  // first 1 MiB block and its "\n" the first of the next.
  std::string bytes = "123\r\n";
  constexpr int kOnes = 400000;
  for (int i = 0; i < kOnes; ++i) bytes += "1\r\n";
  // Guards the arithmetic of the test itself. The "\r" of the k-th "1" line sits at offset 3k + 3,
  // and 3 * 349524 + 3 = 1048575, the last byte of the block. Without the five-byte first line the
  // "\r" would fall at 3k - 2 and miss that place, and the test would pass without trying the
  // split.
  ASSERT_EQ(bytes[(1u << 20) - 1], '\r');
  WriteAll("split.txt", bytes);
  ASSERT_TRUE(files_.Open(4, FileMode::Reading, "split.txt"));
  EXPECT_EQ(files_.ReadValue(4), 123.0);
  // Were the "\n" at the start of the second block taken as a line end of its own, it would make
  // an empty line, and the read after the split would give nullopt instead of 1.
  for (int i = 0; i < kOnes; ++i) ASSERT_EQ(files_.ReadValue(4), 1.0) << "line " << i + 2;
  EXPECT_EQ(files_.ReadValue(4), std::nullopt);
  EXPECT_EQ(files_.LastError(4), "end of file");
}

// Bytes read by this process so far (the kernel's count of read(2) bytes).
int64_t BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  // Each line of the file is a name and a number, so reading them in pairs walks through it. If
  // the file cannot be opened the loop does not run, and -1 tells the caller that there is no
  // count.
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

TEST_F(FileChannelsTest, AnOverlongLineIsNoValueAndEndsTheReading) {
  // One space fewer than the limit, so adding "12" gives a line of kMaxValueLine + 1 bytes. The
  // second case is all digits, which shows that the length alone refuses it, with or without a
  // line end.
  const std::string limit(FileChannels::kMaxValueLine - 1, ' ');
  const struct { const char* name; std::string bytes; } cases[] = {
      {"one byte too long", limit + "12\r\n5\r\n"},
      {"too long without a line end", std::string(3u << 20, '7')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll("long.txt", "1\r\n" + c.bytes);
    ASSERT_TRUE(files_.Open(2, FileMode::Reading, "long.txt"));
    EXPECT_EQ(files_.ReadValue(2), 1.0);
    EXPECT_EQ(files_.ReadValue(2), std::nullopt);
    EXPECT_NE(files_.LastError(2).find("longer than 4096 bytes"), std::string::npos)
        << files_.LastError(2);
    // Unlike a garbage line, which costs one value, an overlong line stops the channel: in the
    // first case the well-formed 5 that follows must not be returned.
    EXPECT_EQ(files_.ReadValue(2), std::nullopt) << "nothing after it is read";
    EXPECT_TRUE(files_.Close(2));
  }
  // A gigabyte without a line end (a sparse file) is given up after one block.
  {
    std::ofstream("huge.ini");
    // Extending an empty file leaves a hole that reads as zero bytes, so a gigabyte is there to
    // read with hardly any disk space used on file systems that support holes.
    std::filesystem::resize_file("huge.ini", uintmax_t{1} << 30);
  }
  // Checked late so that the cases above run even where the kernel gives no count; just the
  // measurement is skipped.
  if (BytesReadByThisProcess() < 0) GTEST_SKIP() << "no /proc/self/io";
  const int64_t before = BytesReadByThisProcess();
  ASSERT_TRUE(files_.Open(2, FileMode::Reading, "huge.ini"));
  EXPECT_EQ(files_.ReadValue(2), std::nullopt);
  EXPECT_EQ(files_.ReadValue(2), std::nullopt);
  EXPECT_TRUE(files_.Close(2));
  // The 4 MiB bound leaves room for block reads and for reading the counter itself, yet is far
  // below the 1024 MiB that a search for the line end would cost.
  EXPECT_LT(BytesReadByThisProcess() - before, int64_t{4} << 20);
}

TEST_F(FileChannelsTest, LargeWritesInAnyChunkSizesArriveIntact) {
  std::string expected;
  ASSERT_TRUE(files_.Open(5, FileMode::Writing, "big.bin"));
  // The first three sizes add up to exactly 1 MiB, so a block fills to its last byte and the next
  // chunk starts a new one. The 2500000 spans more than two blocks, and the later 1 MiB chunk
  // arrives while the buffer is partly filled.
  const size_t chunks[] = {1, 1000, (1u << 20) - 1001, 7, 2500000, 3, (1u << 20), 12345};
  char fill = 'a';
  for (size_t size : chunks) {
    const std::string chunk(size, fill);
    // Each chunk gets its own letter, so chunks swapped, repeated or dropped change the content
    // and not merely the length.
    fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    ASSERT_TRUE(files_.WriteBytes(5, chunk.data(), chunk.size()));
    expected += chunk;
  }
  EXPECT_EQ(files_.Position(5), static_cast<int64_t>(expected.size()));
  ASSERT_TRUE(files_.Close(5)) << files_.LastError(5);
  // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two strings of
  // about 4.6 million bytes.
  EXPECT_TRUE(ReadAll("big.bin") == expected) << "the file differs from what was written";
}

TEST_F(FileChannelsTest, WritingReplacesTheFile) {
  // The old content is longer than the new one; a file opened without being cut to zero would keep
  // the old tail after "new\r\n".
  WriteAll("old.txt", "a long old content that must vanish\r\n");
  ASSERT_TRUE(files_.Open(1, FileMode::Writing, "old.txt"));
  ASSERT_TRUE(files_.WriteLine(1, "new"));
  ASSERT_TRUE(files_.Close(1));
  EXPECT_EQ(ReadAll("old.txt"), "new\r\n");
}

TEST_F(FileChannelsTest, ReopeningAChannelClosesTheFirstFile) {
  ASSERT_TRUE(files_.Open(1, FileMode::Writing, "first.txt"));
  ASSERT_TRUE(files_.WriteLine(1, "one"));
  // No Close comes before this. Open itself has to write out what the channel still buffers for
  // first.txt, or "one" would be lost.
  ASSERT_TRUE(files_.Open(1, FileMode::Writing, "second.txt"));
  ASSERT_TRUE(files_.WriteLine(1, "two"));
  ASSERT_TRUE(files_.Close(1));
  EXPECT_EQ(ReadAll("first.txt"), "one\r\n");
  EXPECT_EQ(ReadAll("second.txt"), "two\r\n");
}

TEST_F(FileChannelsTest, DestructionFlushesOpenChannels) {
  {
    FileChannels local;
    // The result depends on the mode: a file opened with Writing keeps its buffered text when the
    // channels are destroyed, while a WritingWhole file is thrown away, as
    // AWholeFileNotClosedIsDiscarded shows.
    ASSERT_TRUE(local.Open(7, FileMode::Writing, "kept.txt"));
    ASSERT_TRUE(local.WriteLine(7, "kept"));
  }
  EXPECT_EQ(ReadAll("kept.txt"), "kept\r\n");
}

TEST_F(FileChannelsTest, TruncateCutsAndLaterWritesFollow) {
  ASSERT_TRUE(files_.Open(2, FileMode::Writing, "cut.txt"));
  ASSERT_TRUE(files_.WriteText(2, "hello world"));
  // The eleven bytes are probably still in the buffer, so cutting has to take them into account as
  // well as the file. Afterwards the disk holds "hello" without a Flush.
  ASSERT_TRUE(files_.Truncate(2, 5));
  EXPECT_EQ(files_.Position(2), 5);
  EXPECT_EQ(ReadAll("cut.txt"), "hello");
  // The write must continue at offset 5. Continuing at the old offset 11 would leave a gap of zero
  // bytes between "hello" and "!".
  ASSERT_TRUE(files_.WriteText(2, "!"));
  EXPECT_EQ(files_.Position(2), 6);
  ASSERT_TRUE(files_.Close(2));
  EXPECT_EQ(ReadAll("cut.txt"), "hello!");
}

TEST_F(FileChannelsTest, ClosingChannelsThatAreNotOpen) {
  // Closing is harmless to repeat and accepts numbers outside the valid range 1 to 15, so cleanup
  // code may close a channel without asking whether it was opened.
  for (int channel : {1, 3, 15, 0, 16, -1}) EXPECT_TRUE(files_.Close(channel)) << channel;
  ASSERT_TRUE(files_.Open(3, FileMode::Writing, "x.txt"));
  EXPECT_TRUE(files_.Close(3));
  EXPECT_TRUE(files_.Close(3)) << "a second close";
  EXPECT_FALSE(files_.IsOpen(3));
}

TEST_F(FileChannelsTest, MisuseIsRefused) {
  for (int channel : {0, 16, -1}) {
    EXPECT_FALSE(files_.Open(channel, FileMode::Writing, "x.txt")) << channel;
    EXPECT_FALSE(files_.WriteText(channel, "x")) << channel;
    EXPECT_FALSE(files_.ReadValue(channel).has_value()) << channel;
  }
  // The bad channel number is refused before the file system is touched; otherwise an unusable
  // Open would still leave an empty x.txt.
  EXPECT_FALSE(std::filesystem::exists("x.txt"));
  EXPECT_FALSE(files_.WriteLine(2, "not open"));
  EXPECT_FALSE(files_.LastError(2).empty());
  WriteAll("r.txt", "1\r\n");
  ASSERT_TRUE(files_.Open(2, FileMode::Reading, "r.txt"));
  // An open channel works in one direction. The wrong call is refused through its return value
  // here and for ReadValue on channel 3 below.
  EXPECT_FALSE(files_.WriteLine(2, "into a file opened for reading"));
  ASSERT_TRUE(files_.Open(3, FileMode::Writing, "w.txt"));
  EXPECT_FALSE(files_.ReadValue(3).has_value());
}

TEST_F(FileChannelsTest, OpenFailuresGiveTheSystemsReason) {
  const struct { const char* name; FileMode mode; std::string path; int error; } cases[] = {
      {"missing file", FileMode::Reading, "missing.txt", ENOENT},
      {"folder that does not exist", FileMode::Writing, "no/such/folder/out.txt", ENOENT},
      {"a folder is no file", FileMode::Writing, ".", EISDIR},
      {"path through a file", FileMode::Writing, "plain.txt/out.txt", ENOTDIR},
  };
  // Has to exist before the loop: "plain.txt/out.txt" gives ENOTDIR because plain.txt is a file,
  // and would give ENOENT if it were missing.
  WriteAll("plain.txt", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(files_.Open(6, c.mode, c.path));
    EXPECT_FALSE(files_.IsOpen(6));
    EXPECT_EQ(files_.LastError(6), std::strerror(c.error));
    EXPECT_FALSE(files_.WriteLine(6, "x"));
    // A failed Open leaves the channel closed, so Close has nothing to do and succeeds. That
    // differs from a failed write, where Close reports the failure.
    EXPECT_TRUE(files_.Close(6));
  }
}

TEST_F(FileChannelsTest, AFolderWithoutWriteAccess) {
  // Root may write anywhere, so this case only means something for other users.
  if (geteuid() == 0) GTEST_SKIP() << "running as root";
  std::filesystem::create_directory("locked");
  // Read and execute let the owner enter the folder and look names up; creating an entry needs the
  // write permission that is left out.
  std::filesystem::permissions("locked", std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
  EXPECT_FALSE(files_.Open(2, FileMode::Writing, "locked/out.txt"));
  EXPECT_EQ(files_.LastError(2), std::strerror(EACCES));
  // Write access is given back at the end, since a file in a folder cannot be deleted without it.
  std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
}

TEST_F(FileChannelsTest, AFullDeviceIsReportedNotHidden) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // Small writes are buffered; the failure shows at the close.
  ASSERT_TRUE(files_.Open(2, FileMode::Writing, "/dev/full"));
  EXPECT_TRUE(files_.WriteLine(2, "buffered"));
  // WriteLine returning true means the text was accepted, not that it is on disk. A caller has to
  // check Close to learn whether the data arrived.
  EXPECT_FALSE(files_.Close(2));
  EXPECT_EQ(files_.LastError(2), std::strerror(ENOSPC));
  // A write that fills the block fails at once, and so does every later one.
  ASSERT_TRUE(files_.Open(2, FileMode::Writing, "/dev/full"));
  const std::string block(3u << 20, 'x');
  EXPECT_FALSE(files_.WriteText(2, block));
  // One byte would fit in the buffer, but a channel that has failed takes no more text, so a file
  // cannot go on after a gap. The first reason stays readable through Flush and Close.
  EXPECT_FALSE(files_.WriteText(2, "y"));
  EXPECT_FALSE(files_.Flush(2));
  EXPECT_FALSE(files_.Close(2));
  EXPECT_EQ(files_.LastError(2), std::strerror(ENOSPC));
}

// A write that fails part way: a child process whose file size limit stops
// the file in the middle of a block. It reports what the channels said
// through a pipe, so the limit never touches the test process.
std::string WriteLinesUnderSizeLimit(const char* path, int lines, rlim_t limitBytes) {
  return test_support::ReportFromChild([&] {
    // By default SIGXFSZ ends a process that writes past the limit. Ignored, it lets the write
    // fail with EFBIG, which is what the channels must report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    FileChannels files;
    std::string out;
    if (!files.Open(1, FileMode::Writing, path)) out += "open failed;";
    bool allWritesOk = true;
    const std::string line(98, 'x');
    // WriteLine stands left of the && so that it is called for every line, even after one has
    // failed; the other order would stop at the first failure and never try the later writes. Each
    // line is 98 + 2 = 100 bytes.
    for (int i = 0; i < lines; ++i) allWritesOk = files.WriteLine(1, line) && allWritesOk;
    out += allWritesOk ? "writes ok;" : "writes failed;";
    out += files.Close(1) ? "close ok;" : "close failed;";
    out += files.LastError(1);
    return out;
  });
}

TEST_F(FileChannelsTest, AWriteThatFailsPartWayIsReported) {
  constexpr rlim_t kLimit = (1u << 20) + (1u << 19);  // 1.5 MiB: inside the second block
  const std::string tooLarge = std::strerror(EFBIG);
  // The limit is 1572864 bytes. 18000 lines make 1800000: the first full block fits and the rest
  // waits for the close, which fails. 40000 lines make 4000000, so the second full block already
  // crosses the limit during the writes. 15000 lines make 1500000 and fit.
  const struct { const char* name; int lines; std::string said; } cases[] = {
      // The last block, written at the close, fits only in part.
      {"fails at the close", 18000, "writes ok;close failed;" + tooLarge},
      // A block written while writing fails in part; later writes are refused.
      {"fails while writing", 40000, "writes failed;close failed;" + tooLarge},
      {"fits", 15000, "writes ok;close ok;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteLinesUnderSizeLimit("limited.txt", c.lines, kLimit), c.said);
    const auto size = std::filesystem::file_size("limited.txt");
    // The bytes up to the limit did reach the file: the write stopped part way.
    EXPECT_EQ(size, std::min<uintmax_t>(kLimit, uintmax_t{100} * c.lines));
  }
}

// ---- whole files: written beside the target, renamed into place on close ----

// Names in the current folder, sorted.
std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no fixed order; sorting lets the tests compare against a
  // literal list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileChannelsTest, AWholeFileAppearsOnlyWhenClosed) {
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
    // Clears the result of the first round, so that the second starts from the old content written
    // on the next line.
    std::filesystem::remove("result.csv");
    if (replacing) WriteAll("result.csv", "old\r\n");
    ASSERT_TRUE(files_.Open(1, FileMode::WritingWhole, "result.csv")) << files_.LastError(1);
    const std::string block(3u << 20, 'x');  // more than the buffer: bytes reach the disk
    ASSERT_TRUE(files_.WriteText(1, block));
    ASSERT_TRUE(files_.WriteLine(1, "end"));
    // Flush sends the bytes to the temporary file but does not put it in place; that takes a
    // successful Close.
    ASSERT_TRUE(files_.Flush(1));
    EXPECT_EQ(ReadAll("result.csv"), replacing ? "old\r\n" : "") << "not yet in place";
    EXPECT_EQ(FolderNames().size(), replacing ? 2u : 1u) << "and one temporary file";
    ASSERT_TRUE(files_.Close(1)) << files_.LastError(1);
    EXPECT_TRUE(ReadAll("result.csv") == block + "end\r\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"result.csv"});
  }
}

TEST_F(FileChannelsTest, AWholeFileNotClosedIsDiscarded) {
  WriteAll("kept.csv", "old\r\n");
  const struct { const char* name; int how; } cases[] = {
      {"Discard", 0}, {"CloseAll", 1}, {"destruction", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Held in an optional so that one case can run the destructor on demand with reset(). After
    // that there is no object left to ask, hence the test of local before IsOpen.
    std::optional<FileChannels> local;
    local.emplace();
    ASSERT_TRUE(local->Open(2, FileMode::WritingWhole, "kept.csv"));
    ASSERT_TRUE(local->Open(3, FileMode::WritingWhole, "new.csv"));
    ASSERT_TRUE(local->WriteLine(2, "half"));
    ASSERT_TRUE(local->WriteLine(3, "half"));
    if (c.how == 0) local->Discard(2), local->Discard(3);
    if (c.how == 1) local->CloseAll();
    if (c.how == 2) local.reset();
    if (local) {
      EXPECT_FALSE(local->IsOpen(2));
    }
    // Both situations matter: the target that existed keeps its old content, and the one that did
    // not exist must not appear, not even as a temporary file.
    EXPECT_EQ(ReadAll("kept.csv"), "old\r\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"kept.csv"});
  }
}

TEST_F(FileChannelsTest, AWholeFileKeepsTheTargetsPermissionsAndLinks) {
  std::filesystem::create_directory("real");
  WriteAll("real/settings.ini", "1\r\n");
  ASSERT_EQ(chmod("real/settings.ini", 0640), 0);
  // Renaming onto the link's own name would replace the link with a plain file and leave
  // real/settings.ini unchanged. The new content has to go where the link points.
  std::filesystem::create_symlink("real/settings.ini", "settings.ini");
  ASSERT_TRUE(files_.Open(1, FileMode::WritingWhole, "settings.ini"));
  ASSERT_TRUE(files_.WriteLine(1, "2"));
  ASSERT_TRUE(files_.Close(1)) << files_.LastError(1);
  EXPECT_TRUE(std::filesystem::is_symlink("settings.ini"));
  EXPECT_EQ(ReadAll("real/settings.ini"), "2\r\n");
  struct stat info;
  ASSERT_EQ(stat("real/settings.ini", &info), 0);
  // The mask drops the file type bits and keeps the permission bits. A newly created file would
  // not have 0640 by itself, so the mode must be carried over from the old one.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("real"),
                          std::filesystem::directory_iterator()), 1);
}

TEST_F(FileChannelsTest, AFifoOrADeviceNeverBlocksAnOpen) {
  ASSERT_EQ(mkfifo("pipe.ini", 0644), 0);
  const std::string notRegular = "not a regular file";
  // A plain open of a FIFO waits for the other end, which may never come. Opened for writing
  // without waiting, a FIFO with no reader gives ENXIO. In whole mode the rename would put a
  // regular file in place of the FIFO or device, so such targets are refused at Open.
  const struct { const char* name; FileMode mode; const char* path; std::string said; } cases[] = {
      {"whole file onto a FIFO", FileMode::WritingWhole, "pipe.ini", "refused: " + notRegular},
      {"whole file onto a device", FileMode::WritingWhole, "/dev/null", "refused: " + notRegular},
      {"whole file onto a folder", FileMode::WritingWhole, ".", "refused: " + std::string(std::strerror(EISDIR))},
      {"reading a FIFO", FileMode::Reading, "pipe.ini", "refused: " + notRegular},
      {"reading a device", FileMode::Reading, "/dev/zero", "refused: " + notRegular},
      {"writing a FIFO nobody reads", FileMode::Writing, "pipe.ini",
       "refused: " + std::string(std::strerror(ENXIO))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test_support::ReportFromChild([&] {
                FileChannels files;
                if (files.Open(1, c.mode, c.path)) return std::string("opened");
                return "refused: " + files.LastError(1);
              }),
              c.said);
  }
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"pipe.ini"}) << "no temporary file left";
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.ini"));
}

TEST_F(FileChannelsTest, AWholeFileThatFailsPartWayLeavesNothingBehind) {
  WriteAll("old.csv", "old\r\n");
  for (const char* target : {"old.csv", "new.csv"}) {
    SCOPED_TRACE(target);
    const std::string said = test_support::ReportFromChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{1000, 1000};
      setrlimit(RLIMIT_FSIZE, &limit);
      FileChannels files;
      if (!files.Open(1, FileMode::WritingWhole, target)) return "open failed: " + files.LastError(1);
      // 100 lines make 10000 bytes, ten times the limit but far less than a block, so they stay in
      // the buffer and the failure comes at the close.
      for (int i = 0; i < 100; ++i) files.WriteLine(1, std::string(98, 'x'));
      // Stored first so that the close is finished before LastError is read; within one +
      // expression the order of the two calls would not be fixed.
      const bool closed = files.Close(1);
      return (closed ? "close ok: " : "close failed: ") + files.LastError(1);
    });
    EXPECT_EQ(said, "close failed: " + std::string(std::strerror(EFBIG)));
    EXPECT_EQ(ReadAll("old.csv"), "old\r\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"old.csv"});
  }
}

TEST_F(FileChannelsTest, ExistsOnlyForFiles) {
  WriteAll("here.txt", "1");
  std::filesystem::create_directory("sub");
  EXPECT_TRUE(FileChannels::Exists("here.txt"));
  EXPECT_FALSE(FileChannels::Exists("gone.txt"));
  // A folder does not count as existing here, so a true answer means that the name belongs to a
  // file.
  EXPECT_FALSE(FileChannels::Exists("sub"));
  EXPECT_FALSE(FileChannels::Exists(""));
}

}  // namespace

// ---- result files: never over another file, and sets named together ----------

namespace result_files {

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ClashName, TheNumberGoesBeforeTheExtension) {
  // Number 1 leaves the name alone, so the first clash gets (2). Only a dot in the last path part
  // counts, which is why "dir.d/plain" has no extension; a leading dot does not start one, and of
  // two extensions the number goes before the last.
  const struct {
    const char* path;
    int n;
    const char* name;
  } cases[] = {
      {"a data.csv", 1, "a data.csv"},
      {"a data.csv", 2, "a data (2).csv"},
      {"dir.d/a squares.csv", 13, "dir.d/a squares (13).csv"},
      {"dir.d/plain", 3, "dir.d/plain (3)"},
      {".hidden", 2, ".hidden (2)"},
      {"x.tar.gz", 2, "x.tar (2).gz"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::ClashName(c.path, c.n), c.name) << c.path;
}

// Both result modes keep a file that has the name, and the next free name
// is taken; a folder under the name still cannot be written.
TEST_F(FileChannelsTest, ResultFilesNeverReplaceAFile) {
  for (const FileMode mode : {FileMode::Creating, FileMode::CreatingWhole}) {
    SCOPED_TRACE(mode == FileMode::Creating ? "Creating" : "CreatingWhole");
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove_all(entry.path());
    WriteAll("r.csv", "first");
    WriteAll("r (2).csv", "second");
    // Both rounds ask for r.csv. With r.csv and r (2).csv taken, the first gets number 3 and the
    // second, finding that taken too, number 4.
    for (const char* text : {"third", "fourth"}) {
      ASSERT_TRUE(files_.Open(1, mode, "r.csv")) << files_.LastError(1);
      ASSERT_TRUE(files_.WriteText(1, text));
      ASSERT_TRUE(files_.Close(1)) << files_.LastError(1);
    }
    // Path gives the name really used, and still does after the close, so a caller can tell the
    // user where the result went.
    EXPECT_EQ(files_.Path(1), "r (4).csv");
    EXPECT_EQ(ReadAll("r.csv"), "first");
    EXPECT_EQ(ReadAll("r (2).csv"), "second");
    EXPECT_EQ(ReadAll("r (3).csv"), "third");
    EXPECT_EQ(ReadAll("r (4).csv"), "fourth");
    EXPECT_EQ(Names().size(), 4u) << "no temporary file is left";

    std::filesystem::create_directory("folder.csv");
    // A folder is not treated as a clash to be numbered around: Open fails instead of taking
    // "folder (2).csv".
    EXPECT_FALSE(files_.Open(1, mode, "folder.csv"));
    EXPECT_EQ(files_.LastError(1), std::strerror(EISDIR));
  }
}

// A set appears only when NameSet names it, all with one clash number: the
// first number for which none of its names is taken.
TEST_F(FileChannelsTest, ASetIsNamedTogetherWithOneClashNumber) {
  WriteAll("b.png", "taken");
  WriteAll("c (2).csv", "taken too");
  // Number 1 fails because of b.png and number 2 because of c (2).csv, so the whole set gets 3,
  // even a.csv, whose plain name is free. The channels are out of order, as a set need not use
  // neighbouring ones.
  const struct {
    int channel;
    const char* name;
  } set[] = {{1, "a.csv"}, {4, "b.png"}, {2, "c.csv"}};
  for (const auto& file : set) {
    ASSERT_TRUE(files_.Open(file.channel, FileMode::CreatingWhole, file.name));
    ASSERT_TRUE(files_.WriteLine(file.channel, file.name));
    // Finish completes the file but leaves it under its temporary name, where Close would name it
    // alone. Each file of the set must be finished before NameSet is called.
    ASSERT_TRUE(files_.Finish(file.channel)) << files_.LastError(file.channel);
  }
  // Finished, but under temporary names only.
  for (const auto& file : set) EXPECT_FALSE(rt::FileChannels::Exists(rt::ClashName(file.name, 3)));
  EXPECT_FALSE(rt::FileChannels::Exists("a.csv"));
  const int channels[] = {1, 4, 2};
  ASSERT_TRUE(files_.NameSet(channels)) << files_.LastError(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a (3).csv", "b (3).png", "b.png", "c (2).csv",
                                               "c (3).csv"}));
  EXPECT_EQ(files_.Path(4), "b (3).png");
  EXPECT_EQ(ReadAll("b (3).png"), "b.png\r\n");
  EXPECT_EQ(ReadAll("b.png"), "taken");
}

// A set not named (a stop, a program that ends) leaves nothing behind.
TEST_F(FileChannelsTest, ASetNotNamedIsDiscarded) {
  for (const bool discardAll : {false, true}) {
    FileChannels files;
    for (const int channel : {1, 2}) {
      std::string name = "s";
      name += std::to_string(channel);
      name += ".csv";
      ASSERT_TRUE(files.Open(channel, FileMode::CreatingWhole, name));
      ASSERT_TRUE(files.WriteLine(channel, "text"));
      ASSERT_TRUE(files.Finish(channel));
    }
    // A Creating file appears under its own name at once, unlike the two finished files beside it.
    // DiscardAll removes it too, while CloseAll keeps it, so that branch deletes it by hand before
    // the folder is checked.
    ASSERT_TRUE(files.Open(3, FileMode::Creating, "direct.csv"));
    if (discardAll) {
      files.DiscardAll();
    } else {
      files.CloseAll();
      std::filesystem::remove("direct.csv");  // a direct file is the caller's to keep
    }
    // Runs while files is still alive, so an empty folder is the work of DiscardAll or CloseAll
    // and not of the destructor.
    EXPECT_TRUE(Names().empty()) << discardAll;
  }
}

}  // namespace result_files
