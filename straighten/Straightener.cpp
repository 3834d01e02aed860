#include "Straightener.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <new>

#include "Exception.h"
#include "PictureFormats.h"
#include "SafeFileWrite.h"
#include "StraightenTexts.h"
#include "TGPBitmap.h"
#include "TurnedCanvas.h"

namespace straighten {
namespace {

// The file's bytes, unchanged, at Target (written whole or not at all).
void CopyUnchanged(const QString& File, const QString& Target) {
  if (QFileInfo(File).canonicalFilePath() == QFileInfo(Target).canonicalFilePath()) return;
  QFile in(File);
  if (!in.open(QIODevice::ReadOnly)) throw Exception(Text(TText::Unreadable).arg(File));
  WriteFileSafely(Target, in.readAll());
}

// The outcome of work on one file, its failure told as the reason rather than thrown.
TFileOutcome Guarded(const QString& File, const std::function<TFileOutcome()>& Work) {
  try {
    return Work();
  } catch (const Exception& error) {
    return {QString(), error.Message()};
  } catch (const std::bad_alloc&) {
    return {QString(), Text(TText::OutOfMemory).arg(File)};
  }
}

}  // namespace

QString ResultLine(const QString& File, const std::optional<tilt::TTilt>& Tilt) {
  const QString angle = Tilt ? QString::number(Tilt->Angle, 'f', 2) : QStringLiteral("-");
  return QStringLiteral("%1\t%2\t%3")
      .arg(File, angle, QString::number(Tilt ? Tilt->Confidence : 0, 'f', 2));
}

TFileOutcome DetectFile(const QString& File) {
  return Guarded(File, [&]() -> TFileOutcome {
    const auto picture = imaging::TGPBitmap::FromFile(File);
    if (!picture) return {QString(), Text(TText::Unreadable).arg(File)};
    return {ResultLine(File, tilt::MeasureTilt(picture->Image())), QString()};
  });
}

TFileOutcome StraightenFile(const QString& File, const QString& Target,
                            const TStraightenOptions& Options) {
  return Guarded(File, [&]() -> TFileOutcome {
    // The file's own format, told by its extension alone.
    const std::optional<QString> encoder = imaging::EncoderForSuffix(QFileInfo(Target).suffix());
    if (!encoder) return {QString(), Text(TText::UnknownFormat).arg(File)};
    const auto picture = imaging::TGPBitmap::FromFile(File);
    if (!picture) return {QString(), Text(TText::Unreadable).arg(File)};
    const auto tilt = tilt::MeasureTilt(picture->Image());
    const QString line = ResultLine(File, tilt);
    // The measured line stands even when the writing fails.
    const TFileOutcome written = Guarded(File, [&]() -> TFileOutcome {
      // A tilt that shows as 0.00 is level already: turning would only soften the picture.
      if (tilt && tilt->Confidence >= Options.MinConfidence && std::abs(tilt->Angle) >= 0.005)
        imaging::TurnedPicture(*picture, -tilt->Angle, Options.Background)->Save(Target, *encoder);
      else
        CopyUnchanged(File, Target);
      return {};
    });
    return {line, written.Error};
  });
}

}  // namespace straighten
