#include "ClipboardPicture.h"

#include <QBuffer>
#include <QImage>

std::unique_ptr<imaging::TGPBitmap> ClipboardPicture(const QMimeData& Data) {
  // Lossless offers first.
  static const char* const kPictureTypes[] = {"image/png", "image/bmp", "image/x-bmp",
                                              "image/tiff", "image/gif", "image/jpeg"};
  for (const char* type : kPictureTypes) {
    if (!Data.hasFormat(QLatin1StringView(type))) continue;
    QByteArray bytes = Data.data(QLatin1StringView(type));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (auto picture = imaging::TGPBitmap::FromStream(buffer)) return picture;
  }
  if (!Data.hasImage()) return nullptr;
  const QImage image = qvariant_cast<QImage>(Data.imageData());
  return image.isNull() ? nullptr : imaging::TGPBitmap::FromHBITMAP(image);
}
