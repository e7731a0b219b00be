#include "picture/png_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <string>

#include "runtime/file_channels.h"

namespace picture {

bool EncodePng(const QImage& image, std::string& png, std::string& reason) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    reason = "the picture could not be encoded";
    return false;
  }
  png.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

bool WritePng(const QImage& image, const std::string& path, std::string& reason,
              std::string* written) {
  std::string png;
  if (!EncodePng(image, png, reason)) return false;
  // Written beside its name and given a free name once complete, so that a
  // full disk never leaves a cut picture and no other file is replaced.
  rt::FileChannels files;
  constexpr int kChannel = 1;
  if (files.Open(kChannel, rt::FileMode::CreatingWhole, path) &&
      files.WriteBytes(kChannel, png.data(), png.size()) && files.Close(kChannel)) {
    if (written != nullptr) *written = files.Path(kChannel);
    return true;
  }
  reason = files.LastError(kChannel);
  return false;
}

}  // namespace picture
