#include "Straightener.h"

#include <locale.h>

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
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
  if (!in.open(QIODevice::ReadOnly))
    throw Exception(Text(TText::Unreadable).arg(File), TFailure::CannotRead);
  WriteFileSafely(Target, in.readAll());
}

// The system's reason for an errno, in English whatever the locale.
QString SystemReason(int Error) {
  static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return QString::fromLocal8Bit(strerror_l(Error, english));
}

// The reason for a failure, naming the file it concerns: the written file when writing failed,
// else the input. In Japanese, the program's own message (after the file when it does not name
// it); in any other language, worded here after the kind of failure.
QString FailureText(const Exception& Error, const QString& File, const QString& Target) {
  const QString& named =
      Error.Failure() == TFailure::CannotWrite && !Target.isEmpty() ? Target : File;
  if (JapaneseChosen())
    return Error.Message().contains(named) ? Error.Message()
                                           : QStringLiteral("%1: %2").arg(named, Error.Message());
  switch (Error.Failure()) {
    case TFailure::CannotRead:
      return Text(TText::Unreadable).arg(named);
    case TFailure::OutOfMemory:
      return Text(TText::OutOfMemory).arg(named);
    case TFailure::ImpossibleSize:
      return Text(TText::ImpossibleSize).arg(named);
    case TFailure::TooLarge:
      return Text(TText::TooLarge).arg(named);
    case TFailure::CannotWrite:
      if (Error.SystemError() != 0)
        return Text(TText::CannotWriteWhy).arg(named, SystemReason(Error.SystemError()));
      return Text(TText::CannotWrite).arg(named);
    case TFailure::Unspecified:
      break;
  }
  return Text(TText::Failed).arg(named);
}

// The outcome of work on one file, its failure told as the reason rather than thrown; Target is
// the file the work writes, if any.
TFileOutcome Guarded(const QString& File, const QString& Target,
                     const std::function<TFileOutcome()>& Work) {
  try {
    return Work();
  } catch (const Exception& error) {
    return {QString(), FailureText(error, File, Target)};
  } catch (const std::bad_alloc&) {
    return {QString(), Text(TText::OutOfMemory).arg(File)};
  }
}
TFileOutcome Guarded(const QString& File, const std::function<TFileOutcome()>& Work) {
  return Guarded(File, QString(), Work);
}

}  // namespace

QString ResultLine(const QString& File, const std::optional<tilt::TTilt>& Tilt) {
  // Rounded before it is shown, so that a tilt that shows as zero shows without a sign.
  double shown = Tilt ? std::round(Tilt->Angle * 100) / 100 : 0;
  if (shown == 0) shown = 0;
  const QString angle = Tilt ? QString::number(shown, 'f', 2) : QStringLiteral("-");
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
    const TFileOutcome written = Guarded(File, Target, [&]() -> TFileOutcome {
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
