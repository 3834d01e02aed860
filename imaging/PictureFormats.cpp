/*
 * Builds the file dialogs' filter lists, the extension lookups and the encoder and writer choices
 * from the single kPictureFormats table, walking its rows in order each time. Save filters are the
 * captioned rows, and open filters put one combined entry before them. A save filter's index
 * counts only captioned rows, so it matches the positions in SaveFilters. Command-line and
 * save-mask tests compare the upper-cased extension as a substring, while suffix lookup needs an
 * exact lower-case match.
 */
#include "PictureFormats.h"

#include <QFileInfo>
#include <QStringList>

namespace imaging {
namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// "*.gif" gives ".gif".
QString ExtensionOf(const TPictureFormat& format) { return Text(format.Pattern).mid(1); }

}  // namespace

QList<TFileFilter> SaveFilters() {
  QList<TFileFilter> filters;
  for (const TPictureFormat& format : kPictureFormats)
    if (format.Caption) filters.append({Text(format.Caption), Text(format.Pattern)});
  return filters;
}

QList<TFileFilter> OpenFilters() {
  const QList<TFileFilter> each = SaveFilters();
  QStringList patterns;
  for (const TFileFilter& filter : each) patterns << filter.Patterns;
  const QString all = patterns.join(u';');
  // The combined entry comes first, e.g. "*.gif;*.png;…;*.tiff". The uncaptioned rows (*.ico,
  // *.emf, *.wmf) appear in neither dialog, though PictureMask includes them.
  return QList<TFileFilter>{{QStringLiteral("すべて (%1)").arg(all), all}} + each;
}

QString SaveExtension(int filterIndex) {
  int number = 0;
  // Only captioned rows advance number, so filterIndex 3 is the third save filter, "*.jpg", and
  // gives ".jpg".
  for (const TPictureFormat& format : kPictureFormats)
    if (format.Caption && ++number == filterIndex) return ExtensionOf(format);
  // An index of 0 or less, or past the last captioned row, gives an empty extension.
  return QString();
}

QString FileExtension(const QString& fileName) {
  // Only the name part is searched, so a dot in a folder name is ignored: "a.b/photo" gives an
  // empty extension.
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

QString PictureMask() {
  QStringList patterns;
  for (const TPictureFormat& format : kPictureFormats) patterns << Text(format.Pattern);
  return patterns.join(u';').toUpper();
}

bool CommandLineOpens(const QString& fileName) {
  const QString extension = FileExtension(fileName).toUpper();
  // A substring test, so ".JP" passes because "*.JPG" contains it.
  return !extension.isEmpty() && PictureMask().contains(extension);
}

QString SaveEncoderFor(const QString& fileName) {
  const QString extension = FileExtension(fileName).toUpper();
  QString encoder = Text(kEncoderBmp);
  // Returns BMP before the loop, which would otherwise test an empty string as a substring of
  // every mask.
  if (extension.isEmpty()) return encoder;
  for (const TPictureFormat& format : kPictureFormats)
    if (format.SaveMask && Text(format.SaveMask).contains(extension))
      encoder = Text(format.Encoder);
  return encoder;
}

std::optional<QString> EncoderForSuffix(const QString& suffix) {
  // The dot is added and the case lowered to match ExtensionOf, which keeps the lower-case pattern
  // after its "*".
  const QString extension = u'.' + suffix.toLower();
  for (const TPictureFormat& format : kPictureFormats)
    if (format.Encoder && ExtensionOf(format) == extension) return Text(format.Encoder);
  return std::nullopt;
}

const char* WriterOf(const QString& encoder) {
  for (const TPictureFormat& format : kPictureFormats)
    if (format.Encoder && encoder.compare(Text(format.Encoder), Qt::CaseInsensitive) == 0)
      return format.Writer;
  return nullptr;
}

}  // namespace imaging
