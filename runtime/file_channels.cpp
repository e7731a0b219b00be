#include "runtime/file_channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "runtime/numbers.h"

namespace rt {
namespace {

// Writes go out in blocks of this size; reads come in with the same block size.
constexpr size_t kBlockSize = size_t{1} << 20;

std::string SystemReason(int error) { return std::strerror(error); }

constexpr std::string_view kNotRegular = "not a regular file";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsWriting(FileMode mode) { return mode != FileMode::Reading; }
bool IsWholeMode(FileMode mode) {
  return mode == FileMode::WritingWhole || mode == FileMode::CreatingWhole;
}
// Names beyond this many clashes are not tried: something else is wrong.
constexpr int kMaxClash = 9999;

// Gives the file `from` the name `to` when no file has it: a hard link (the
// name is taken atomically or not at all), or where the file system has no
// hard links a rename that refuses to replace. 0, or the errno (EEXIST: the
// name is taken). `linked` tells which was done, for TakeBack.
int TakeName(const std::string& from, const std::string& to, bool& linked) {
  linked = true;
  if (::link(from.c_str(), to.c_str()) == 0) return 0;
  const int error = errno;
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK) return error;
  linked = false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system with neither: look, then rename. Only a file made in the
  // instant between the two can be replaced.
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Undoes TakeName: the file keeps only its first name.
void TakeBack(const std::string& from, const std::string& to, bool linked) {
  if (linked) {
    ::unlink(to.c_str());
  } else {
    ::rename(to.c_str(), from.c_str());
  }
}

int OpenRetrying(const char* path, int flags, mode_t permissions) {
  int fd;
  do {
    fd = ::open(path, flags, permissions);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Open took O_NONBLOCK so that a FIFO or device could not block it; reads and
// writes of the file itself go back to blocking.
void ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

struct FileChannels::Channel {
  int fd = -1;
  FileMode mode = FileMode::Reading;
  std::string path;
  // Writing: bytes not yet written. Reading: bytes read, not yet consumed
  // from readPos on.
  std::vector<char> buffer;
  size_t used = 0;
  size_t readPos = 0;
  bool atEnd = false;
  // A write failed since the channel was opened: bytes are missing from the
  // file, so every later write and the close report failure too.
  bool failed = false;
  int64_t position = 0;
  std::string lastError;
  // WritingWhole: the file being written, renamed to `path` by Close.
  std::string temporaryPath;
  // Reading: the start was checked for a byte-order mark.
  bool startChecked = false;

  // Writes `size` bytes with write(2), resuming after partial writes and
  // signals. Returns false with the system's reason on failure.
  bool WriteAll(const char* data, size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(fd, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return Fail(SystemReason(errno));
      }
      if (written == 0) return Fail(SystemReason(EIO));
      data += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }

  bool Fail(std::string reason) {
    failed = true;
    lastError = std::move(reason);
    return false;
  }

  bool FlushBuffer() {
    if (failed) return false;
    const size_t size = used;
    used = 0;
    return WriteAll(buffer.data(), size);
  }

  // Closes the descriptor and removes a WritingWhole file that was not renamed.
  void Abandon() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    used = 0;
    readPos = 0;
    if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
    temporaryPath.clear();
  }

  // Reading: ends the reading for good (the rest of the file is not read).
  void StopReading(std::string reason) {
    used = 0;
    readPos = 0;
    atEnd = true;
    lastError = std::move(reason);
  }

  // Refills the read buffer with the next block; false at the end or on error.
  bool Refill() {
    if (atEnd) return false;
    // Keep the unconsumed tail (a line that runs over the block end).
    const size_t tail = used - readPos;
    std::memmove(buffer.data(), buffer.data() + readPos, tail);
    used = tail;
    readPos = 0;
    if (buffer.size() - used < kBlockSize / 2) buffer.resize(buffer.size() * 2);
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
      if (got < 0) {
        if (errno == EINTR) continue;
        atEnd = true;
        Fail(SystemReason(errno));
        return false;
      }
      if (got == 0) {
        atEnd = true;
        return false;
      }
      used += static_cast<size_t>(got);
      return true;
    }
  }
};

FileChannels::FileChannels() = default;

FileChannels::~FileChannels() { CloseAll(); }

bool FileChannels::Open(int channel, FileMode mode, std::string_view path) {
  if (channel < 1 || channel >= kChannels) return false;
  Close(channel);
  if (!channels_[channel]) channels_[channel] = std::make_unique<Channel>();
  Channel& c = *channels_[channel];
  c.mode = mode;
  c.path.assign(path);
  c.used = 0;
  c.readPos = 0;
  c.atEnd = false;
  c.failed = false;
  c.position = 0;
  c.lastError.clear();
  c.temporaryPath.clear();
  c.startChecked = false;
  if (IsWholeMode(mode)) {
    if (!OpenWhole(c)) return false;
  } else if (mode == FileMode::Creating) {
    if (!OpenCreating(c)) return false;
  } else {
    const int flags = mode == FileMode::Writing
                          ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK)
                          : (O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const int fd = OpenRetrying(c.path.c_str(), flags, 0666);
    if (fd < 0) {
      c.lastError = SystemReason(errno);
      return false;
    }
    struct stat info;
    if (mode == FileMode::Reading && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(fd);
      c.lastError = kNotRegular;
      return false;
    }
    ClearNonBlocking(fd);
    c.fd = fd;
  }
  // The block buffer stays with the channel from one file to the next.
  if (c.buffer.size() < kBlockSize) c.buffer.resize(kBlockSize);
  return true;
}

// The target is looked at without opening it (a FIFO would block the open),
// then a new file beside it takes the text.
bool FileChannels::OpenWhole(Channel& c) {
  struct stat info;
  // A new file takes a free name at Close when a regular file has the name
  // now; a folder or device there is refused as for WritingWhole.
  const bool creating = c.mode == FileMode::CreatingWhole;
  if (!creating && ::lstat(c.path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* real = ::realpath(c.path.c_str(), nullptr)) {
      c.path = real;
      std::free(real);
    }
  }
  const bool exists = ::stat(c.path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    c.lastError = SystemReason(errno);
    return false;
  }
  if (exists && S_ISDIR(info.st_mode)) {
    c.lastError = SystemReason(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    c.lastError = kNotRegular;
    return false;
  }
  int fd = -1;
  do {
    c.temporaryPath = c.path + "." + std::to_string(::getpid()) + "-" +
                      std::to_string(++temporaryCount_) + ".part";
    fd = OpenRetrying(c.temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) {
    c.lastError = SystemReason(errno);
    c.temporaryPath.clear();
    return false;
  }
  // A replaced file keeps its permissions.
  if (exists && !creating) (void)::fchmod(fd, info.st_mode & 07777);
  c.fd = fd;
  return true;
}

bool FileChannels::OpenCreating(Channel& c) {
  // A folder or device under the name is a name that cannot be written, as
  // for the other modes; only a regular file there makes a clash.
  struct stat info;
  if (::stat(c.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    c.lastError = S_ISDIR(info.st_mode) ? SystemReason(EISDIR) : std::string(kNotRegular);
    return false;
  }
  const std::string asked = c.path;
  for (int n = 1; n <= kMaxClash; ++n) {
    c.path = ClashName(asked, n);
    const int fd = OpenRetrying(c.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      c.fd = fd;
      return true;
    }
    if (errno != EEXIST) break;
  }
  c.lastError = SystemReason(errno);
  c.path = asked;
  return false;
}

std::string ClashName(std::string_view path, int n) {
  if (n <= 1) return std::string(path);
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A name without an extension, or one that only starts with a dot, takes the number at its end.
  if (dot == std::string_view::npos || dot <= nameStart) dot = path.size();
  return std::string(path.substr(0, dot)) + " (" + std::to_string(n) + ")" +
         std::string(path.substr(dot));
}

bool FileChannels::IsHeld(int channel) const {
  return channel >= 1 && channel < kChannels && channels_[channel] && channels_[channel]->fd < 0 &&
         !channels_[channel]->temporaryPath.empty();
}

std::string FileChannels::Path(int channel) const {
  if (channel < 1 || channel >= kChannels || !channels_[channel]) return {};
  return channels_[channel]->path;
}

bool FileChannels::Finish(int channel) {
  if (!IsOpen(channel) || channels_[channel]->mode != FileMode::CreatingWhole)
    return IsHeld(channel);
  Channel& c = *channels_[channel];
  bool ok = c.FlushBuffer() && !c.failed;
  if (ok) {
    int result;
    do {
      result = ::fdatasync(c.fd);
    } while (result < 0 && errno == EINTR);
    if (result < 0 && errno != EINVAL) ok = c.Fail(SystemReason(errno));
  }
  if (::close(c.fd) < 0 && errno != EINTR && ok) ok = c.Fail(SystemReason(errno));
  c.fd = -1;
  c.used = 0;
  if (!ok) c.Abandon();
  return ok;
}

bool FileChannels::NameSet(std::span<const int> channels) {
  std::vector<Channel*> set;
  for (const int channel : channels)
    if (IsHeld(channel)) set.push_back(channels_[channel].get());
  std::vector<std::string> asked;
  for (const Channel* c : set) asked.push_back(c->path);
  std::vector<char> linked(set.size(), 0);
  int error = 0;
  for (int n = 1; n <= kMaxClash; ++n) {
    size_t taken = 0;
    for (; taken < set.size(); ++taken) {
      bool link = true;
      error = TakeName(set[taken]->temporaryPath, ClashName(asked[taken], n), link);
      if (error != 0) break;
      linked[taken] = link;
    }
    if (taken == set.size()) {
      for (size_t i = 0; i < set.size(); ++i) {
        set[i]->path = ClashName(asked[i], n);
        if (linked[i]) ::unlink(set[i]->temporaryPath.c_str());
        set[i]->temporaryPath.clear();
      }
      return true;
    }
    for (size_t i = 0; i < taken; ++i)
      TakeBack(set[i]->temporaryPath, ClashName(asked[i], n), linked[i]);
    if (error != EEXIST) break;
  }
  for (Channel* c : set) c->Abandon();
  if (!set.empty()) set.front()->lastError = SystemReason(error);
  return false;
}

bool FileChannels::IsOpen(int channel) const {
  return channel >= 1 && channel < kChannels && channels_[channel] && channels_[channel]->fd >= 0;
}

bool FileChannels::WriteBytes(int channel, const char* data, size_t size) {
  if (!IsOpen(channel) || !IsWriting(channels_[channel]->mode)) {
    if (channel >= 1 && channel < kChannels) {
      if (!channels_[channel]) channels_[channel] = std::make_unique<Channel>();
      channels_[channel]->lastError = "the channel is not open for writing";
    }
    return false;
  }
  Channel& c = *channels_[channel];
  if (c.failed) return false;
  if (size == 0) return true;  // an empty text may come with a null pointer
  c.position += static_cast<int64_t>(size);
  const size_t room = c.buffer.size() - c.used;
  if (size <= room) {
    std::memcpy(c.buffer.data() + c.used, data, size);
    c.used += size;
    return true;
  }
  // Fill the block, write it, then write whole blocks straight from the caller.
  std::memcpy(c.buffer.data() + c.used, data, room);
  c.used += room;
  data += room;
  size -= room;
  if (!c.FlushBuffer()) return false;
  if (size >= c.buffer.size()) return c.WriteAll(data, size);
  std::memcpy(c.buffer.data(), data, size);
  c.used = size;
  return true;
}

bool FileChannels::WriteText(int channel, std::string_view text) {
  return WriteBytes(channel, text.data(), text.size());
}

bool FileChannels::WriteLine(int channel, std::string_view text) {
  const bool wrote = WriteBytes(channel, text.data(), text.size());
  return WriteBytes(channel, kLineEnd.data(), kLineEnd.size()) && wrote;
}

bool FileChannels::WriteNumber(int channel, double value) {
  return WriteText(channel, RealText(value));
}

bool FileChannels::WriteNumberLine(int channel, double value) {
  return WriteLine(channel, RealText(value));
}

int64_t FileChannels::Position(int channel) const {
  return IsOpen(channel) ? channels_[channel]->position : 0;
}

bool FileChannels::Flush(int channel) {
  if (!IsOpen(channel)) return false;
  Channel& c = *channels_[channel];
  if (!IsWriting(c.mode)) return true;
  return c.FlushBuffer();
}

bool FileChannels::Truncate(int channel, int64_t length) {
  if (!IsOpen(channel) || !IsWriting(channels_[channel]->mode) || length < 0) {
    return false;
  }
  Channel& c = *channels_[channel];
  if (!c.FlushBuffer()) return false;
  int result;
  do {
    result = ::ftruncate(c.fd, static_cast<off_t>(length));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return c.Fail(SystemReason(errno));
  if (::lseek(c.fd, static_cast<off_t>(length), SEEK_SET) < 0) return c.Fail(SystemReason(errno));
  c.position = length;
  return true;
}

std::optional<double> FileChannels::ReadValue(int channel) {
  if (!IsOpen(channel) || channels_[channel]->mode != FileMode::Reading) return std::nullopt;
  Channel& c = *channels_[channel];
  // Refill moves the unread bytes to the front, so offsets below count from readPos.
  auto unread = [&c] { return c.used - c.readPos; };
  if (!c.startChecked) {
    c.startChecked = true;
    while (unread() < kByteOrderMark.size() && c.Refill()) {
    }
    if (std::string_view(c.buffer.data() + c.readPos, unread()).starts_with(kByteOrderMark)) {
      c.readPos += kByteOrderMark.size();
      c.position += static_cast<int64_t>(kByteOrderMark.size());
    }
  }
  // The line runs to the first "\n" or "\r", looked for in at most
  // kMaxValueLine + 1 bytes.
  size_t scanned = 0;
  size_t length = 0;
  bool ended = false;
  for (;;) {
    const size_t window = std::min(unread(), kMaxValueLine + 1);
    const char* start = c.buffer.data() + c.readPos;
    const size_t found = std::string_view(start, window).find_first_of("\r\n", scanned);
    if (found != std::string_view::npos) {
      length = found;
      ended = true;
      break;
    }
    scanned = window;
    if (scanned > kMaxValueLine) {
      c.StopReading("a line longer than " + std::to_string(kMaxValueLine) + " bytes");
      return std::nullopt;
    }
    if (!c.Refill()) {
      length = unread();  // a last line without a line end, or nothing
      break;
    }
  }
  if (!ended && length == 0) {
    if (!c.failed) c.lastError = "end of file";
    return std::nullopt;
  }
  size_t lineEnd = 0;
  if (ended) {
    lineEnd = 1;
    if (c.buffer[c.readPos + length] == '\r') {
      // "\r\n" is one line end; the "\n" may still be in the next block.
      if (length + 1 == unread()) c.Refill();
      if (length + 1 < unread() && c.buffer[c.readPos + length + 1] == '\n') lineEnd = 2;
    }
  }
  std::string_view line(c.buffer.data() + c.readPos, length);
  c.position += static_cast<int64_t>(length + lineEnd);
  c.readPos += length + lineEnd;
  // Tolerate blanks after the number.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  std::optional<double> value = TextValue(line);
  if (!value) c.lastError = "no number in line \"" + std::string(line.substr(0, 40)) + "\"";
  return value;
}

bool FileChannels::Close(int channel) {
  if (IsHeld(channel) || (IsOpen(channel) && channels_[channel]->mode == FileMode::CreatingWhole)) {
    const int set[] = {channel};
    return Finish(channel) && NameSet(set);
  }
  if (!IsOpen(channel)) return true;
  Channel& c = *channels_[channel];
  bool ok = true;
  if (IsWriting(c.mode)) ok = c.FlushBuffer();
  if (c.failed) ok = false;
  // The text must be on the disk before the file takes the target's name.
  if (ok && c.mode == FileMode::WritingWhole) {
    int result;
    do {
      result = ::fdatasync(c.fd);
    } while (result < 0 && errno == EINTR);
    if (result < 0 && errno != EINVAL) ok = c.Fail(SystemReason(errno));
  }
  // close(2) may report a delayed write error; on Linux it must not be retried.
  if (::close(c.fd) < 0 && errno != EINTR) {
    if (ok) c.lastError = SystemReason(errno);
    ok = false;
  }
  c.fd = -1;
  if (ok && !c.temporaryPath.empty() &&
      ::rename(c.temporaryPath.c_str(), c.path.c_str()) != 0) {
    ok = c.Fail(SystemReason(errno));
  }
  if (ok) c.temporaryPath.clear();
  c.Abandon();  // removes a temporary file that did not take the name
  return ok;
}

void FileChannels::Discard(int channel) {
  if (IsHeld(channel)) channels_[channel]->Abandon();
  if (!IsOpen(channel)) return;
  Channel& c = *channels_[channel];
  if (c.temporaryPath.empty()) {
    Close(channel);
  } else {
    c.Abandon();
  }
}

void FileChannels::CloseAll() {
  for (int channel = 1; channel < kChannels; ++channel) Discard(channel);
}

void FileChannels::DiscardAll() {
  for (int channel = 1; channel < kChannels; ++channel) {
    if (IsHeld(channel)) channels_[channel]->Abandon();
    if (!IsOpen(channel)) continue;
    Channel& c = *channels_[channel];
    if (c.mode != FileMode::Writing && c.mode != FileMode::Creating) {
      Discard(channel);  // a whole file's temporary goes, its target stays as it was
      continue;
    }
    ::close(c.fd);
    c.fd = -1;
    c.used = 0;
    ::unlink(c.path.c_str());
  }
}

std::string FileChannels::LastError(int channel) const {
  if (channel < 1 || channel >= kChannels) return "no such channel";
  return channels_[channel] ? channels_[channel]->lastError : std::string();
}

std::optional<std::string> ReadWholeFile(std::string_view path, size_t maxBytes, std::string& reason) {
  const std::string name(path);
  const int fd = OpenRetrying(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) {
    reason = errno == ENOENT ? "no such file" : SystemReason(errno);
    return std::nullopt;
  }
  struct stat info;
  std::optional<std::string> text;
  if (::fstat(fd, &info) != 0) {
    reason = SystemReason(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = kNotRegular;
  } else if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
    reason = "larger than " + std::to_string(maxBytes) + " bytes";
  } else {
    ClearNonBlocking(fd);
    text.emplace();
    text->resize(static_cast<size_t>(info.st_size) + 1);
    size_t used = 0;
    for (;;) {
      if (used == text->size()) {
        if (text->size() > maxBytes) {
          reason = "larger than " + std::to_string(maxBytes) + " bytes";
          text.reset();
          break;
        }
        text->resize(std::min(maxBytes + 1, text->size() * 2));
      }
      const ssize_t got = ::read(fd, text->data() + used, text->size() - used);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        reason = SystemReason(errno);
        text.reset();
        break;
      }
      if (got == 0) {
        text->resize(used);
        break;
      }
      used += static_cast<size_t>(got);
    }
  }
  ::close(fd);
  return text;
}

bool FileChannels::Exists(std::string_view path) {
  struct stat info;
  return ::stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace rt
