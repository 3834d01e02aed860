#include "Straightener.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

#include "Exception.h"
#include "StraightenTexts.h"
#include "TGPBitmap.h"
#include "TurnedCanvas.h"

namespace straighten {
namespace {

// The encoder for the file's own format, chosen by its extension; none for other formats.
std::optional<QString> EncoderOf(const QString& File) {
  const QString extension = QFileInfo(File).suffix().toLower();
  const char16_t* encoder = nullptr;
  if (extension == u"gif") encoder = imaging::kEncoderGif;
  if (extension == u"png") encoder = imaging::kEncoderPng;
  if (extension == u"jpg" || extension == u"jpeg") encoder = imaging::kEncoderJpeg;
  if (extension == u"bmp") encoder = imaging::kEncoderBmp;
  if (extension == u"tif" || extension == u"tiff") encoder = imaging::kEncoderTiff;
  if (!encoder) return std::nullopt;
  return QString::fromUtf16(encoder);
}

// The picture turned by the editor's rule: the smallest canvas that holds it, in the background.
std::unique_ptr<imaging::TGPBitmap> Turned(const imaging::TGPBitmap& Picture, double Angle,
                                           std::uint32_t Background) {
  const imaging::TTurn turn =
      imaging::TurnedCanvas(QSize(Picture.Width(), Picture.Height()), Angle);
  auto canvas = imaging::TGPBitmap::FromScan0(turn.canvas.width(), turn.canvas.height());
  {
    imaging::TGPGraphics graphics(*canvas);
    graphics.FillRectangle(Background, QRectF(QPointF(0, 0), turn.canvas));
    graphics.DrawImagePoints(Picture, turn.points);
  }
  canvas->SetResolution(Picture.HorizontalResolution(), Picture.VerticalResolution());
  return canvas;
}

// The file's bytes, unchanged, at Target (written whole or not at all).
void CopyUnchanged(const QString& File, const QString& Target) {
  if (QFileInfo(File).canonicalFilePath() == QFileInfo(Target).canonicalFilePath()) return;
  QFile in(File);
  QSaveFile out(Target);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
      out.write(in.readAll()) != in.size() || !out.commit())
    throw Exception(QStringLiteral("%1: %2").arg(Target, out.errorString()));
}

}  // namespace

QString ResultLine(const QString& File, const std::optional<tilt::TTilt>& Tilt) {
  const QString angle = Tilt ? QString::number(Tilt->Angle, 'f', 2) : QStringLiteral("-");
  return QStringLiteral("%1\t%2\t%3")
      .arg(File, angle, QString::number(Tilt ? Tilt->Confidence : 0, 'f', 2));
}

TFileOutcome DetectFile(const QString& File) {
  const auto picture = imaging::TGPBitmap::FromFile(File);
  if (!picture) return {QString(), Text(TText::Unreadable).arg(File)};
  return {ResultLine(File, tilt::MeasureTilt(picture->Image())), QString()};
}

TFileOutcome StraightenFile(const QString& File, const QString& Target,
                            const TStraightenOptions& Options) {
  const std::optional<QString> encoder = EncoderOf(Target);
  if (!encoder) return {QString(), Text(TText::UnknownFormat).arg(File)};
  const auto picture = imaging::TGPBitmap::FromFile(File);
  if (!picture) return {QString(), Text(TText::Unreadable).arg(File)};
  const auto tilt = tilt::MeasureTilt(picture->Image());
  TFileOutcome outcome{ResultLine(File, tilt), QString()};
  try {
    // A tilt that shows as 0.00 is level already: turning would only soften the picture.
    if (tilt && tilt->Confidence >= Options.MinConfidence && std::abs(tilt->Angle) >= 0.005)
      Turned(*picture, -tilt->Angle, Options.Background)->Save(Target, *encoder);
    else
      CopyUnchanged(File, Target);
  } catch (const Exception& error) {
    outcome.Error = error.Message();
  }
  return outcome;
}

}  // namespace straighten
