#include "runtime/file_channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/numbers.h"

namespace rt {
namespace {

// Writes go out in blocks of this size; reads come in with the same block size.
constexpr size_t kBlockSize = size_t{1} << 20;

std::string SystemReason(int error) { return std::strerror(error); }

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
  const int flags = mode == FileMode::Writing ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC)
                                              : (O_RDONLY | O_CLOEXEC);
  int fd;
  do {
    fd = ::open(c.path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    c.lastError = SystemReason(errno);
    return false;
  }
  c.fd = fd;
  // The block buffer stays with the channel from one file to the next.
  if (c.buffer.size() < kBlockSize) c.buffer.resize(kBlockSize);
  return true;
}

bool FileChannels::IsOpen(int channel) const {
  return channel >= 1 && channel < kChannels && channels_[channel] && channels_[channel]->fd >= 0;
}

bool FileChannels::WriteBytes(int channel, const char* data, size_t size) {
  if (!IsOpen(channel) || channels_[channel]->mode != FileMode::Writing) {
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
  if (c.mode != FileMode::Writing) return true;
  return c.FlushBuffer();
}

bool FileChannels::Truncate(int channel, int64_t length) {
  if (!IsOpen(channel) || channels_[channel]->mode != FileMode::Writing || length < 0) {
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
  // Find the end of the next line, reading more blocks while it runs on.
  size_t scanned = c.readPos;
  size_t lineEnd;
  for (;;) {
    const void* hit = std::memchr(c.buffer.data() + scanned, '\n', c.used - scanned);
    if (hit) {
      lineEnd = static_cast<size_t>(static_cast<const char*>(hit) - c.buffer.data());
      break;
    }
    const size_t consumed = c.readPos;
    scanned = c.used - consumed;  // offsets shift down by `consumed` on refill
    if (!c.Refill()) {
      lineEnd = c.used;  // a last line without a line end, or nothing
      break;
    }
  }
  if (lineEnd == c.readPos && lineEnd == c.used) {
    if (!c.failed) c.lastError = "end of file";
    return std::nullopt;
  }
  std::string_view line(c.buffer.data() + c.readPos, lineEnd - c.readPos);
  const size_t next = lineEnd < c.used ? lineEnd + 1 : lineEnd;
  c.position += static_cast<int64_t>(next - c.readPos);
  c.readPos = next;
  // Tolerate "\r\n" line ends and blanks after the number.
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  std::optional<double> value = TextValue(line);
  if (!value) c.lastError = "no number in line \"" + std::string(line.substr(0, 40)) + "\"";
  return value;
}

bool FileChannels::Close(int channel) {
  if (!IsOpen(channel)) return true;
  Channel& c = *channels_[channel];
  bool ok = true;
  if (c.mode == FileMode::Writing) ok = c.FlushBuffer();
  if (c.failed) ok = false;
  // close(2) may report a delayed write error; on Linux it must not be retried.
  if (::close(c.fd) < 0 && errno != EINTR) {
    if (ok) c.lastError = SystemReason(errno);
    ok = false;
  }
  c.fd = -1;
  c.used = 0;
  c.readPos = 0;
  return ok;
}

void FileChannels::CloseAll() {
  for (int channel = 1; channel < kChannels; ++channel) Close(channel);
}

void FileChannels::DiscardAll() {
  for (int channel = 1; channel < kChannels; ++channel) {
    if (!IsOpen(channel)) continue;
    Channel& c = *channels_[channel];
    ::close(c.fd);
    c.fd = -1;
    c.used = 0;
    if (c.mode == FileMode::Writing) ::unlink(c.path.c_str());
  }
}

std::string FileChannels::LastError(int channel) const {
  if (channel < 1 || channel >= kChannels) return "no such channel";
  return channels_[channel] ? channels_[channel]->lastError : std::string();
}

bool FileChannels::Exists(std::string_view path) {
  struct stat info;
  return ::stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace rt
