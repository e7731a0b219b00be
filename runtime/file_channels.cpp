#include "runtime/file_channels.h"

namespace rt {

struct FileChannels::Channel {};

FileChannels::FileChannels() = default;
FileChannels::~FileChannels() = default;
bool FileChannels::Open(int, FileMode, std::string_view) { return false; }
bool FileChannels::IsOpen(int) const { return false; }
bool FileChannels::WriteText(int, std::string_view) { return false; }
bool FileChannels::WriteLine(int, std::string_view) { return false; }
bool FileChannels::WriteNumber(int, double) { return false; }
bool FileChannels::WriteNumberLine(int, double) { return false; }
bool FileChannels::WriteBytes(int, const char*, size_t) { return false; }
int64_t FileChannels::Position(int) const { return 0; }
bool FileChannels::Truncate(int, int64_t) { return false; }
bool FileChannels::Flush(int) { return false; }
std::optional<double> FileChannels::ReadValue(int) { return std::nullopt; }
bool FileChannels::Close(int) { return true; }
void FileChannels::CloseAll() {}
std::string FileChannels::LastError(int) const { return {}; }
bool FileChannels::Exists(std::string_view) { return false; }

}  // namespace rt
