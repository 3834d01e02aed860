#include "ClipboardPicture.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>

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
  // Qt would decode any encoded offer itself, with every image plugin and none of the program's
  // checks: damaged data the program refused, an SVG or an MNG. Only a picture held as such (this
  // program's own copy) is taken as it is.
  const QStringList formats = Data.formats();
  const bool encoded = std::any_of(formats.begin(), formats.end(), [](const QString& format) {
    return format.startsWith(QLatin1StringView("image/"));
  });
  if (encoded || !Data.hasImage()) return nullptr;
  const QImage image = qvariant_cast<QImage>(Data.imageData());
  return image.isNull() ? nullptr : imaging::TGPBitmap::FromHBITMAP(image);
}
