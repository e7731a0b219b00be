// File channels: round trips, reading tolerances, failures and their reasons.
#include "runtime/file_channels.h"

#include <gtest/gtest.h>
#include <signal.h>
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

namespace {

using rt::FileChannels;
using rt::FileMode;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class FileChannelsTest : public testing::Test {
 protected:
  rt::ScopedTempFolder folder_;
  FileChannels files_;
};

TEST_F(FileChannelsTest, NumbersRoundTripExactly) {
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
    EXPECT_EQ(*back, v);
  }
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
  const std::string expected = "ab\r\n12.5\r\n42\r\n-0.25\r\n";
  EXPECT_EQ(files_.Position(1), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(ReadAll("out.txt"), "") << "still buffered";
  ASSERT_TRUE(files_.Close(1));
  EXPECT_EQ(ReadAll("out.txt"), expected);
}

TEST_F(FileChannelsTest, ReadingToleratesLineEndsAndBlanks) {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll("in.txt", c.bytes);
    ASSERT_TRUE(files_.Open(2, FileMode::Reading, "in.txt"));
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
  EXPECT_NE(files_.LastError(2).find("oops"), std::string::npos) << files_.LastError(2);
}

TEST_F(FileChannelsTest, LinesAcrossManyBlocks) {
  // About 3 MiB of lines: several read blocks, lines split at block ends, and
  // one line longer than a block.
  std::string bytes;
  constexpr int kLines = 300000;
  for (int i = 0; i < kLines; ++i) bytes += std::to_string(i * 7 - 5000) + "\r\n";
  bytes += std::string(1500000, ' ') + "31\r\n";
  WriteAll("many.txt", bytes);
  ASSERT_TRUE(files_.Open(4, FileMode::Reading, "many.txt"));
  for (int i = 0; i < kLines; ++i) {
    const auto v = files_.ReadValue(4);
    ASSERT_TRUE(v.has_value()) << "line " << i + 1;
    ASSERT_EQ(*v, i * 7 - 5000) << "line " << i + 1;
  }
  EXPECT_EQ(files_.ReadValue(4), 31.0);
  EXPECT_EQ(files_.ReadValue(4), std::nullopt);
}

TEST_F(FileChannelsTest, LargeWritesInAnyChunkSizesArriveIntact) {
  std::string expected;
  ASSERT_TRUE(files_.Open(5, FileMode::Writing, "big.bin"));
  const size_t chunks[] = {1, 1000, (1u << 20) - 1001, 7, 2500000, 3, (1u << 20), 12345};
  char fill = 'a';
  for (size_t size : chunks) {
    const std::string chunk(size, fill);
    fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    ASSERT_TRUE(files_.WriteBytes(5, chunk.data(), chunk.size()));
    expected += chunk;
  }
  EXPECT_EQ(files_.Position(5), static_cast<int64_t>(expected.size()));
  ASSERT_TRUE(files_.Close(5)) << files_.LastError(5);
  EXPECT_TRUE(ReadAll("big.bin") == expected) << "the file differs from what was written";
}

TEST_F(FileChannelsTest, WritingReplacesTheFile) {
  WriteAll("old.txt", "a long old content that must vanish\r\n");
  ASSERT_TRUE(files_.Open(1, FileMode::Writing, "old.txt"));
  ASSERT_TRUE(files_.WriteLine(1, "new"));
  ASSERT_TRUE(files_.Close(1));
  EXPECT_EQ(ReadAll("old.txt"), "new\r\n");
}

TEST_F(FileChannelsTest, ReopeningAChannelClosesTheFirstFile) {
  ASSERT_TRUE(files_.Open(1, FileMode::Writing, "first.txt"));
  ASSERT_TRUE(files_.WriteLine(1, "one"));
  ASSERT_TRUE(files_.Open(1, FileMode::Writing, "second.txt"));
  ASSERT_TRUE(files_.WriteLine(1, "two"));
  ASSERT_TRUE(files_.Close(1));
  EXPECT_EQ(ReadAll("first.txt"), "one\r\n");
  EXPECT_EQ(ReadAll("second.txt"), "two\r\n");
}

TEST_F(FileChannelsTest, DestructionFlushesOpenChannels) {
  {
    FileChannels local;
    ASSERT_TRUE(local.Open(7, FileMode::Writing, "kept.txt"));
    ASSERT_TRUE(local.WriteLine(7, "kept"));
  }
  EXPECT_EQ(ReadAll("kept.txt"), "kept\r\n");
}

TEST_F(FileChannelsTest, TruncateCutsAndLaterWritesFollow) {
  ASSERT_TRUE(files_.Open(2, FileMode::Writing, "cut.txt"));
  ASSERT_TRUE(files_.WriteText(2, "hello world"));
  ASSERT_TRUE(files_.Truncate(2, 5));
  EXPECT_EQ(files_.Position(2), 5);
  EXPECT_EQ(ReadAll("cut.txt"), "hello");
  ASSERT_TRUE(files_.WriteText(2, "!"));
  EXPECT_EQ(files_.Position(2), 6);
  ASSERT_TRUE(files_.Close(2));
  EXPECT_EQ(ReadAll("cut.txt"), "hello!");
}

TEST_F(FileChannelsTest, ClosingChannelsThatAreNotOpen) {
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
  EXPECT_FALSE(std::filesystem::exists("x.txt"));
  EXPECT_FALSE(files_.WriteLine(2, "not open"));
  EXPECT_FALSE(files_.LastError(2).empty());
  WriteAll("r.txt", "1\r\n");
  ASSERT_TRUE(files_.Open(2, FileMode::Reading, "r.txt"));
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
  WriteAll("plain.txt", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(files_.Open(6, c.mode, c.path));
    EXPECT_FALSE(files_.IsOpen(6));
    EXPECT_EQ(files_.LastError(6), std::strerror(c.error));
    EXPECT_FALSE(files_.WriteLine(6, "x"));
    EXPECT_TRUE(files_.Close(6));
  }
}

TEST_F(FileChannelsTest, AFolderWithoutWriteAccess) {
  // Root may write anywhere, so this case only means something for other users.
  if (geteuid() == 0) GTEST_SKIP() << "running as root";
  std::filesystem::create_directory("locked");
  std::filesystem::permissions("locked", std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
  EXPECT_FALSE(files_.Open(2, FileMode::Writing, "locked/out.txt"));
  EXPECT_EQ(files_.LastError(2), std::strerror(EACCES));
  std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
}

TEST_F(FileChannelsTest, AFullDeviceIsReportedNotHidden) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // Small writes are buffered; the failure shows at the close.
  ASSERT_TRUE(files_.Open(2, FileMode::Writing, "/dev/full"));
  EXPECT_TRUE(files_.WriteLine(2, "buffered"));
  EXPECT_FALSE(files_.Close(2));
  EXPECT_EQ(files_.LastError(2), std::strerror(ENOSPC));
  // A write that fills the block fails at once, and so does every later one.
  ASSERT_TRUE(files_.Open(2, FileMode::Writing, "/dev/full"));
  const std::string block(3u << 20, 'x');
  EXPECT_FALSE(files_.WriteText(2, block));
  EXPECT_FALSE(files_.WriteText(2, "y"));
  EXPECT_FALSE(files_.Flush(2));
  EXPECT_FALSE(files_.Close(2));
  EXPECT_EQ(files_.LastError(2), std::strerror(ENOSPC));
}

// A write that fails part way: a child process whose file size limit stops
// the file in the middle of a block. It reports what the channels said
// through a pipe, so the limit never touches the test process.
std::string WriteLinesUnderSizeLimit(const char* path, int lines, rlim_t limitBytes) {
  int report[2];
  if (pipe(report) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(report[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    FileChannels files;
    std::string out;
    if (!files.Open(1, FileMode::Writing, path)) out += "open failed;";
    bool allWritesOk = true;
    const std::string line(98, 'x');
    for (int i = 0; i < lines; ++i) allWritesOk = files.WriteLine(1, line) && allWritesOk;
    out += allWritesOk ? "writes ok;" : "writes failed;";
    out += files.Close(1) ? "close ok;" : "close failed;";
    out += files.LastError(1);
    (void)!write(report[1], out.data(), out.size());
    close(report[1]);
    _exit(0);
  }
  close(report[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<size_t>(got));
  }
  close(report[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "child failed";
  return said;
}

TEST_F(FileChannelsTest, AWriteThatFailsPartWayIsReported) {
  constexpr rlim_t kLimit = (1u << 20) + (1u << 19);  // 1.5 MiB: inside the second block
  const std::string tooLarge = std::strerror(EFBIG);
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

TEST_F(FileChannelsTest, ExistsOnlyForFiles) {
  WriteAll("here.txt", "1");
  std::filesystem::create_directory("sub");
  EXPECT_TRUE(FileChannels::Exists("here.txt"));
  EXPECT_FALSE(FileChannels::Exists("gone.txt"));
  EXPECT_FALSE(FileChannels::Exists("sub"));
  EXPECT_FALSE(FileChannels::Exists(""));
}

}  // namespace
