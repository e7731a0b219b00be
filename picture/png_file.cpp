#include "picture/png_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "runtime/file_channels.h"

namespace picture {

bool WritePng(const QImage& image, const std::string& path, std::string& reason) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    reason = "the picture could not be encoded";
    return false;
  }
  // Written beside its name and renamed into place once complete, so that a
  // full disk never leaves a cut picture under the name.
  rt::FileChannels files;
  constexpr int kChannel = 1;
  if (files.Open(kChannel, rt::FileMode::WritingWhole, path) &&
      files.WriteBytes(kChannel, bytes.constData(), static_cast<size_t>(bytes.size())) &&
      files.Close(kChannel)) {
    return true;
  }
  reason = files.LastError(kChannel);
  return false;
}

}  // namespace picture
