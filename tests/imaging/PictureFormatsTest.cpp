/*
 * Checks the picture-format tables from several sides: the open and save dialog filters, the
 * upper-cased command-line mask, and the rules that turn a file name or suffix into "opens", an
 * encoder and a writer. The parameterised tables pin single names to results. The last test walks
 * every row of kPictureFormats and requires the lookups to agree with that row.
 */
#include <gtest/gtest.h>

#include <QString>
#include <optional>

#include "PictureFormats.h"

namespace imaging {
namespace {

// A null pointer in the tables below becomes a null QString, so "no extension" or "no encoder"
// compares equal to an empty result.
QString Text(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// Compared as std::string so a failed expectation prints readable text.
std::string Name(const QString& text) { return text.toStdString(); }

TEST(PictureFormats, TheDialogsOfferTheFormatsInOrderAndTheOpenOneAllOfThemFirst) {
  const QList<TFileFilter> open = OpenFilters();
  const struct {
    const char16_t* caption;
    const char16_t* patterns;
    const char16_t* extension;
  } expected[] = {
      {u"すべて (*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)",
       u"*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff", nullptr},
      {u"GIF 画像 (*.gif)", u"*.gif", u".gif"},
      {u"Portable Network Graphics (*.png)", u"*.png", u".png"},
      {u"JPEG イメージファイル (*.jpg)", u"*.jpg", u".jpg"},
      {u"JPEG イメージファイル (*.jpeg)", u"*.jpeg", u".jpeg"},
      {u"ビットマップ (*.bmp)", u"*.bmp", u".bmp"},
      {u"TIFF 画像 (*.tif)", u"*.tif", u".tif"},
      {u"TIFF 画像 (*.tiff)", u"*.tiff", u".tiff"},
  };
  // Stops here on a length mismatch, so the loop never indexes past expected.
  ASSERT_EQ(open.size(), std::size(expected));
  for (int i = 0; i < open.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(open[i].Caption, Text(expected[i].caption));
    EXPECT_EQ(open[i].Patterns, Text(expected[i].patterns));
  }
  // The save dialog: the same without the first, and filter n gives its own extension.
  const QList<TFileFilter> save = SaveFilters();
  ASSERT_EQ(save.size(), open.size() - 1);
  // n counts from 1, as SaveExtension takes it. The save list lacks the "all" entry, so save[n -
  // 1] pairs with open[n] and expected[n]. For example, n = 1 is GIF and gives ".gif".
  for (int n = 1; n <= save.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(save[n - 1].Caption, open[n].Caption);
    EXPECT_EQ(save[n - 1].Patterns, open[n].Patterns);
    EXPECT_EQ(SaveExtension(n), Text(expected[n].extension));
  }
}

// ICO, EMF and WMF appear in the mask but not in the dialog filters, so these open without being
// offered for saving.
TEST(PictureFormats, TheCommandLineMaskHoldsTheTenPatternsUpperCased) {
  EXPECT_EQ(PictureMask(), "*.GIF;*.PNG;*.JPG;*.JPEG;*.BMP;*.TIF;*.TIFF;*.ICO;*.EMF;*.WMF");
}

struct NameCase {
  const char* name;
  bool opens;             // from the command line
  const char16_t* saved;  // the encoder a save under this name uses
};

// Names a failing parameter by its file name instead of its raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class NameRules : public testing::TestWithParam<NameCase> {};

// Non-picture names expect kEncoderBmp, so a save under an unknown name falls back to that
// encoder.
TEST_P(NameRules, TheExtensionDecidesOpeningAndTheEncoder) {
  const NameCase& c = GetParam();
  EXPECT_EQ(CommandLineOpens(c.name), c.opens);
  EXPECT_EQ(Name(SaveEncoderFor(c.name)), Name(Text(c.saved)));
}

// Both tests look for the upper-cased extension inside a mask, so case does not matter and a
// shortened extension passes; the last mask that holds it chooses the encoder.
INSTANTIATE_TEST_SUITE_P(
    Table, NameRules,
    testing::Values(
        NameCase{"a.png", true, kEncoderPng}, NameCase{"a.GIF", true, kEncoderGif},
        NameCase{"/d/b.JPEG", true, kEncoderJpeg}, NameCase{"b.jpg", true, kEncoderJpeg},
        NameCase{"c.bmp", true, kEncoderBmp}, NameCase{"scan.Tif", true, kEncoderTiff},
        NameCase{"scan.tiff", true, kEncoderTiff}, NameCase{"icon.ico", true, kEncoderBmp},
        NameCase{"d.EMF", true, kEncoderBmp}, NameCase{"d.wmf", true, kEncoderBmp},
        NameCase{"short.jp", true, kEncoderJpeg}, NameCase{"short.ti", true, kEncoderTiff},
        NameCase{"short.p", true, kEncoderPng},
        NameCase{"odd.", true, kEncoderTiff},  // "." is in every mask
        NameCase{"notes.txt", false, kEncoderBmp}, NameCase{"picture", false, kEncoderBmp},
        NameCase{"x.png/picture", false, kEncoderBmp}, NameCase{"a.png.txt", false, kEncoderBmp},
        NameCase{"a.pngx", false, kEncoderBmp}),
    [](const testing::TestParamInfo<NameCase>& info) {
      // Names hold dots and slashes, which gtest does not allow in test names, so rows are named
      // by index.
      return "row" + std::to_string(info.index);
    });

struct SuffixCase {
  const char* suffix;
  const char16_t* encoder;  // nullptr: not written
};

void PrintTo(const SuffixCase& c, std::ostream* out) { *out << '"' << c.suffix << '"'; }

class SuffixRule : public testing::TestWithParam<SuffixCase> {};

TEST_P(SuffixRule, OnlyAWrittenFormatsOwnExtensionHasAnEncoder) {
  const SuffixCase& c = GetParam();
  // An empty suffix and an unwritten format must both yield no value at all, not an empty string.
  const std::optional<QString> encoder = EncoderForSuffix(c.suffix);
  EXPECT_EQ(Name(encoder.value_or(QString())), Name(Text(c.encoder)));
  // value_or hides the difference between absent and an empty value, so presence is checked on its
  // own.
  EXPECT_EQ(encoder.has_value(), c.encoder != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SuffixRule,
    testing::Values(SuffixCase{"gif", kEncoderGif}, SuffixCase{"PNG", kEncoderPng},
                    SuffixCase{"jpg", kEncoderJpeg}, SuffixCase{"Jpeg", kEncoderJpeg},
                    SuffixCase{"bmp", kEncoderBmp}, SuffixCase{"TIF", kEncoderTiff},
                    SuffixCase{"tiff", kEncoderTiff}, SuffixCase{"ico", nullptr},
                    SuffixCase{"jp", nullptr}, SuffixCase{"txt", nullptr}, SuffixCase{"", nullptr}),
    [](const testing::TestParamInfo<SuffixCase>& info) {
      return "row" + std::to_string(info.index);
    });

// Every row agrees with itself: an offered format's own extension opens, saves with its encoder by
// both rules, and that encoder has a writer; a format never written has none.
TEST(PictureFormats, EachRowsExtensionLeadsToItsOwnEncoderAndWriter) {
  for (const TPictureFormat& format : kPictureFormats) {
    // A pattern such as "*.gif" becomes ".gif"; mid(1) again below gives the bare suffix "gif".
    const QString extension = Text(format.Pattern).mid(1);
    SCOPED_TRACE(Name(extension));
    EXPECT_TRUE(CommandLineOpens(QStringLiteral("name") + extension));
    // Rows without an encoder are formats that open but are never written.
    if (!format.Encoder) {
      EXPECT_FALSE(EncoderForSuffix(extension.mid(1)));
      EXPECT_EQ(format.Writer, nullptr);
      EXPECT_EQ(format.Caption, nullptr) << "the dialogs offer only what can be saved";
      continue;
    }
    // The upper-cased name checks that the save rule ignores case.
    EXPECT_EQ(Name(SaveEncoderFor(QStringLiteral("name") + extension.toUpper())),
              Name(Text(format.Encoder)));
    EXPECT_EQ(Name(EncoderForSuffix(extension.mid(1)).value_or(QString())),
              Name(Text(format.Encoder)));
    // WriterOf is asked with the lower-cased encoder string; EXPECT_STREQ compares the contents,
    // not the pointers.
    EXPECT_STREQ(WriterOf(Text(format.Encoder).toLower()), format.Writer);
  }
  // A lookup that matches no row, or an empty one, gives no writer.
  EXPECT_EQ(WriterOf(QStringLiteral("{00000000-0000-0000-0000-000000000000}")), nullptr);
  EXPECT_EQ(WriterOf(QString()), nullptr);
}

}  // namespace
}  // namespace imaging
