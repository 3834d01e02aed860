#include "ImageEncoder.h"

#include <QImageWriter>

#include "Exception.h"
#include "GifEncoder.h"
#include "PictureFormats.h"
#include "PngEncoder.h"
#include "SafeFileWrite.h"
#include "TGPBitmap.h"

namespace imaging {
namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason, const QString& detail = {},
                       TFailure failure = TFailure::CannotWrite, int systemError = 0) {
  QString message = SaveFailureText(path, reason);
  if (!detail.isEmpty()) message += QStringLiteral("（%1）").arg(detail);
  throw Exception(message, failure, systemError);
}

void Encode(const QImage& image, const char* format, QIODevice& device, const QString& path,
            TWorkProgress* progress) {
  // GIF and PNG are ours.
  const bool gif = qstrcmp(format, "gif") == 0, png = qstrcmp(format, "png") == 0;
  if (gif || png) {
    try {
      if (gif)
        WriteGif(image, device);
      else
        WritePng(image, device, progress);
    } catch (const Exception& e) {
      // The encoder's own kind of failure (memory, a format's limit) is kept.
      Fail(path, e.Message(), {},
           e.Failure() == TFailure::Unspecified ? TFailure::CannotWrite : e.Failure(),
           e.SystemError());
    }
    return;
  }
  QImageWriter writer(&device, format);
  if (!writer.write(image))
    Fail(path, QStringLiteral("画像を書き出せませんでした"), writer.errorString());
}

}  // namespace

void SaveImage(const QImage& image, const QString& path, const QString& encoderClsid,
               TWorkProgress* progress) {
  const char* format = WriterOf(encoderClsid);
  if (format == nullptr) Fail(path, QStringLiteral("この画像形式では保存できません"));
  if (image.isNull()) Fail(path, QStringLiteral("画像がありません"));
  // Whatever the encoder reports, the write path checks that all it produced reached the file.
  WriteFileSafely(path,
                  [&](QIODevice& device) { Encode(image, format, device, path, progress); });
}

}  // namespace imaging
