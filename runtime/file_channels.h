#pragma once
// Sequential text files by channel number, as the programs use them. Writes
// are buffered in large blocks; every failure (open, write, flush, close) is
// reported to the caller with the system's reason, never ignored.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rt {

enum class FileMode {
  Reading,
  // Creates or replaces the file and writes straight into it (a device too).
  Writing,
  // For files that must never be seen half-written (result and settings
  // files): the text goes to a temporary file beside the target, and only a
  // successful Close, after the flush, renames it into place. A failed Close,
  // Discard or CloseAll removes the temporary file and leaves the target as
  // it was. Only a regular file or a new one can be the target; a link is
  // followed to the file it names.
  WritingWhole,
  // Result files, which never replace anything. Creating makes the file
  // under its name with O_EXCL and writes straight into it; CreatingWhole
  // writes as WritingWhole does and gives the finished file its name at
  // Close without replacing an existing one (a hard link, then the
  // temporary name removed). Either way a name that is taken gets " (2)",
  // " (3)"... before its extension, and Path tells the name the file took.
  Creating,
  CreatingWhole,
};

// "dir/a data.csv" with clash number n > 1: "dir/a data (n).csv"; n <= 1 gives
// the path itself.
std::string ClashName(std::string_view path, int n);

class FileChannels {
 public:
  static constexpr int kChannels = 16;  // channels 1..15

  FileChannels();
  ~FileChannels();  // closes (and flushes) every open channel
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  // Writing creates or replaces the file. A channel already open is closed first.
  // Paths are used as given: relative ones resolve against the current folder.
  // Opening never blocks: a FIFO or device is refused for reading and for
  // WritingWhole, and a FIFO without a reader is refused for Writing.
  bool Open(int channel, FileMode mode, std::string_view path);
  bool IsOpen(int channel) const;
  // The name of the channel's file: for Creating the one it took at Open,
  // for CreatingWhole the one it took at Close (until then the one asked for).
  std::string Path(int channel) const;

  bool WriteText(int channel, std::string_view text);
  bool WriteLine(int channel, std::string_view text = {});  // text, then the line end "\r\n"
  bool WriteNumber(int channel, double value);               // RealText form
  bool WriteNumberLine(int channel, double value);
  // Raw bytes, for writers that build their text in large buffers themselves.
  bool WriteBytes(int channel, const char* data, size_t size);
  // Bytes handed to the channel since it was opened (written or still buffered).
  int64_t Position(int channel) const;
  // Flushes, then cuts the file to `length` bytes; later writes append there.
  bool Truncate(int channel, int64_t length);
  bool Flush(int channel);

  // One value per line: the line's text read as a number (TextValue). No value
  // at the end of the file or when the line is no number. Lines end in "\n",
  // "\r\n" or a lone "\r"; a UTF-8 byte-order mark at the start is skipped. A
  // line longer than kMaxValueLine bytes is no value, and nothing after it is
  // read, so that a file without line ends cannot fill the memory.
  std::optional<double> ReadValue(int channel);
  static constexpr size_t kMaxValueLine = 4096;

  // Flushes and closes; a channel that is not open is fine (returns true).
  // Returns false when any write since the channel was opened failed (also one
  // already reported), so that a caller checking only the close sees the loss.
  // After a failed write the channel refuses further writes until reopened.
  // WritingWhole: also syncs the data and renames the file into place.
  bool Close(int channel);
  // A result set: files that appear together or not at all. Finish ends the
  // writing of one CreatingWhole channel (flushed, synced, closed) and keeps
  // its text under the temporary name; false when anything was lost (the
  // temporary file is then gone). NameSet then gives every finished channel
  // of the set its name, all with the same clash number (the first for
  // which no name of the set is taken), so that the files of one run keep
  // belonging together; false, with nothing named and every temporary file
  // removed, when a name cannot be made (LastError of the first channel
  // says why). No events are processed in between, so a stop request never
  // finds half a set. Close of a CreatingWhole channel is Finish, then
  // NameSet of that channel alone.
  bool Finish(int channel);
  bool NameSet(std::span<const int> channels);
  // Closes without keeping anything: a WritingWhole file is removed, so the
  // target stays as it was. Other channels close as with Close.
  void Discard(int channel);
  // Closes every channel; WritingWhole files not yet closed are discarded,
  // since nobody said they are complete.
  void CloseAll();
  // Closes every channel without flushing; files open for Writing are
  // removed and WritingWhole ones discarded, so a program stopped while it
  // writes leaves no cut file.
  void DiscardAll();

  // The system's reason for the last failure on the channel ("No space left on device").
  std::string LastError(int channel) const;

  static bool Exists(std::string_view path);
  static constexpr std::string_view kLineEnd = "\r\n";

 private:
  struct Channel;
  bool OpenWhole(Channel& c);
  bool OpenCreating(Channel& c);
  // A finished CreatingWhole channel whose file has no name yet.
  bool IsHeld(int channel) const;
  std::unique_ptr<Channel> channels_[kChannels];
  // Makes the names of temporary files unique within the process.
  uint64_t temporaryCount_ = 0;
};

// The whole text of the regular file at `path`, read only when it holds at
// most `maxBytes`; none, with `reason` ("no such file", "not a regular file",
// "larger than ... bytes", the system's reason), otherwise. A FIFO or device
// is refused without blocking, and a file that grows while it is read is
// refused at the bound.
std::optional<std::string> ReadWholeFile(std::string_view path, size_t maxBytes, std::string& reason);

}  // namespace rt
