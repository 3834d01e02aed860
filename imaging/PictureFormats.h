#pragma once

#include <QList>
#include <QString>
#include <optional>

// The picture formats the program knows, in one table: what the file dialogs offer, what the
// command line opens, which encoder a saved name chooses and which writer that encoder uses.
namespace imaging {

// Encoders are named by their published class identifiers.
inline constexpr char16_t kEncoderBmp[] = u"{557CF400-1A04-11D3-9A73-0000F81EF32E}";
inline constexpr char16_t kEncoderJpeg[] = u"{557CF401-1A04-11D3-9A73-0000F81EF32E}";
inline constexpr char16_t kEncoderGif[] = u"{557CF402-1A04-11D3-9A73-0000F81EF32E}";
inline constexpr char16_t kEncoderTiff[] = u"{557CF405-1A04-11D3-9A73-0000F81EF32E}";
inline constexpr char16_t kEncoderPng[] = u"{557CF406-1A04-11D3-9A73-0000F81EF32E}";

struct TPictureFormat {
  // The file dialogs' filter caption; nullptr for a format they do not offer.
  const char16_t* Caption;
  // The file pattern, "*." and the extension: the dialogs' filter and the command line's mask.
  const char16_t* Pattern;
  // The upper-cased mask in which a saved name's extension occurring as a substring chooses this
  // row's encoder; nullptr where the encoder is only the choice when no mask holds it.
  const char16_t* SaveMask;
  // The encoder's class identifier and the Qt writer that does its work; nullptr for a format
  // that is opened but never written.
  const char16_t* Encoder;
  const char* Writer;
};

// The dialogs offer the rows with a caption, in this order; the command line opens them all.
inline constexpr TPictureFormat kPictureFormats[] = {
    {u"GIF 画像 (*.gif)", u"*.gif", u"*.GIF", kEncoderGif, "gif"},
    {u"Portable Network Graphics (*.png)", u"*.png", u"*.PNG", kEncoderPng, "png"},
    {u"JPEG イメージファイル (*.jpg)", u"*.jpg", u"*.JPG;*.JPEG", kEncoderJpeg, "jpeg"},
    {u"JPEG イメージファイル (*.jpeg)", u"*.jpeg", u"*.JPG;*.JPEG", kEncoderJpeg, "jpeg"},
    {u"ビットマップ (*.bmp)", u"*.bmp", nullptr, kEncoderBmp, "bmp"},
    {u"TIFF 画像 (*.tif)", u"*.tif", u".TIF;.TIFF", kEncoderTiff, "tiff"},
    {u"TIFF 画像 (*.tiff)", u"*.tiff", u".TIF;.TIFF", kEncoderTiff, "tiff"},
    {nullptr, u"*.ico", nullptr, nullptr, nullptr},
    {nullptr, u"*.emf", nullptr, nullptr, nullptr},
    {nullptr, u"*.wmf", nullptr, nullptr, nullptr},
};

// A file dialog's filter: the caption it shows and its patterns, separated by semicolons.
struct TFileFilter {
  QString Caption;
  QString Patterns;
};

// The open dialog's filters: every offered format together ("すべて (…)"), then each one.
QList<TFileFilter> OpenFilters();
// The save dialog's filters: each offered format.
QList<TFileFilter> SaveFilters();
// The extension, dot included, that save filter number filterIndex (from 1) gives a name.
QString SaveExtension(int filterIndex);

// The extension of a file name: from the last dot of its name part to the end, dot included, or
// empty.
QString FileExtension(const QString& fileName);

// Every format's pattern joined by semicolons and upper-cased: the command line's mask.
QString PictureMask();
// Whether the command line opens the file: its upper-cased extension occurs anywhere in the
// mask, so a shortened one (".jp") passes too. An empty extension never does.
bool CommandLineOpens(const QString& fileName);

// The encoder a saved name chooses: BMP, replaced by each row in turn whose save mask holds the
// upper-cased extension as a substring, so the last one wins (only "." is in more than one mask,
// and gives TIFF). A name that no mask holds is written as BMP under the name as it stands.
QString SaveEncoderFor(const QString& fileName);

// The encoder of the format whose extension is exactly suffix (no dot, any case); none for a
// format that is never written or an unknown one.
std::optional<QString> EncoderForSuffix(const QString& suffix);

// The Qt writer of the encoder with that class identifier (any case), or nullptr.
const char* WriterOf(const QString& encoder);

}  // namespace imaging
