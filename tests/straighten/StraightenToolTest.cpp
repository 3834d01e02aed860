/*
 * Tests the straighten command-line tool by running its real binary on generated pages in a
 * temporary folder, and checks its output lines, exit status, files written and error messages.
 * Straighten starts the tool with a chosen locale and optional resource limits, then splits its
 * standard output into lines. The fixture makes tilted pages and structureless pictures for each
 * test and removes them with its QTemporaryDir. Written pictures are judged with the same tilt
 * measure and canvas rule the tool uses.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "Straightener.h"
#include "TGPBitmap.h"
#include "TiltMeasure.h"
#include "TiltPages.h"
#include "TurnedCanvas.h"

namespace {

// What one run of the tool gave back; Status is the process exit code.
struct TRun {
  int Status;
  QStringList Lines;  // standard output
  QString Errors;     // standard error
};

// Limits the tool runs under; none unless given.
struct TLimits {
  // RLIM_INFINITY means the limit is left as the tool inherits it.
  rlim_t FileSize = RLIM_INFINITY;
  rlim_t AddressSpace = RLIM_INFINITY;
};

// Runs the real tool, in English unless told otherwise, under Limits.
TRun Straighten(const QStringList& Arguments, const QString& Language = QStringLiteral("C"),
                TLimits Limits = {}) {
  QProcess tool;
  // The modifier runs in the child before the tool starts, so the limits bind only the tool and
  // not the test process.
  tool.setChildProcessModifier([Limits] {
    // As a shell starts it: the signal at its default, whatever this program does with it.
    std::signal(SIGXFSZ, SIG_DFL);
    // Soft and hard limits are both set to the value, so the tool cannot raise them again.
    for (const auto& [resource, bytes] :
         {std::pair{RLIMIT_FSIZE, Limits.FileSize}, std::pair{RLIMIT_AS, Limits.AddressSpace}})
      if (bytes != RLIM_INFINITY) {
        const rlimit limit{bytes, bytes};
        setrlimit(resource, &limit);
      }
  });
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // LC_ALL overrides every other locale variable, so "C" gives the English messages and
  // "ja_JP.UTF-8" the Japanese ones.
  environment.insert(QStringLiteral("LC_ALL"), Language);
  tool.setProcessEnvironment(environment);
  // The tool's path comes from the LEVELORA_STRAIGHTEN macro.
  tool.start(QStringLiteral(LEVELORA_STRAIGHTEN), Arguments);
  // Two minutes at most; a hung tool fails this expectation, and the status and output are still
  // read afterwards.
  EXPECT_TRUE(tool.waitForFinished(120000));
  const QString out = QString::fromUtf8(tool.readAllStandardOutput());
  // SkipEmptyParts drops the empty piece after the final newline, so Lines holds exactly one entry
  // per printed line.
  return {tool.exitCode(), out.split(u'\n', Qt::SkipEmptyParts),
          QString::fromUtf8(tool.readAllStandardError())};
}

// Rounding goes to two decimals: -0.004 becomes 0.00 and not -0.00, while -0.006 becomes -0.01. A
// missing tilt prints "-" with confidence 0.00.
TEST(StraightenResultLine, TellsTheAngleWithTwoDecimalsAndZeroWithoutASign) {
  const struct {
    std::optional<tilt::TTilt> tilt;
    const char* line;
  } cases[] = {
      {tilt::TTilt{-0.004, 0.97}, "a.png\t0.00\t0.97"},
      {tilt::TTilt{0.004, 0.5}, "a.png\t0.00\t0.50"},
      {tilt::TTilt{-0.006, 1}, "a.png\t-0.01\t1.00"},
      {tilt::TTilt{-12.345678, 0.123}, "a.png\t-12.35\t0.12"},
      {tilt::TTilt{45, 0}, "a.png\t45.00\t0.00"},
      {std::nullopt, "a.png\t-\t0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(straighten::ResultLine("a.png", c.tilt), QString::fromUtf8(c.line));
}

class StraightenToolTest : public ::testing::Test {
 protected:
  // A tilted page (of text unless told) at 150 dpi, as a file of the format its name tells.
  QString Page(const QString& Name, double Tilt,
               tiltpages::TContent Content = tiltpages::TContent::LatinText) {
    // Seed 9 fixes the generated page, so each test sees the same picture for the same tilt.
    tiltpages::TScan scan;
    scan.Content = Content;
    scan.Dpi = 100;
    scan.Tilt = Tilt;
    scan.Seed = 9;
    QImage image = tiltpages::Scanned(scan);
    // 5906 dots per metre is 150 dpi (5906 × 0.0254 ≈ 150), the resolution the writing test
    // expects to find kept in the output.
    image.setDotsPerMeterX(5906);  // 150 dpi
    image.setDotsPerMeterY(5906);
    const QString path = Dir.filePath(Name);
    EXPECT_TRUE(image.save(path));
    return path;
  }
  // A 300 × 200 picture with no lines in it, so the tool measures no tilt for it.
  QString Clouds(const QString& Name) {
    const QString path = Dir.filePath(Name);
    EXPECT_TRUE(
        tiltpages::Structureless(tiltpages::TStructureless::Clouds, 300, 200, 4).save(path));
    return path;
  }
  static QByteArray Bytes(const QString& Path) {
    QFile file(Path);
    // An unreadable file gives an empty array, which then compares unequal to any real content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The angle is the second tab-separated field of a result line.
  static double Angle(const QString& Line) { return Line.split(u'\t').at(1).toDouble(); }

  // Created with the fixture and deleted with everything in it when the test ends.
  QTemporaryDir Dir;
};

TEST_F(StraightenToolTest, DetectPrintsOneLinePerFileAndReportsTheUnreadable) {
  const QString tilted = Page("tilted.png", 5.5), level = Page("level.jpg", -2.25),
                clouds = Clouds("clouds.png"), damaged = Dir.filePath("damaged.jpg"),
                missing = Dir.filePath("missing.png");
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The bytes begin like a JPEG but cannot be decoded as one.
  file.write(QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG", 24));
  file.close();

  // Unreadable inputs sit between readable ones, to show that each failure is skipped and the
  // following files are still measured.
  const TRun run = Straighten({"--detect", tilted, damaged, level, missing, clouds});
  // Status 1 means at least one input could not be read.
  EXPECT_EQ(run.Status, 1);
  ASSERT_EQ(run.Lines.size(), 3) << run.Lines.join(u'\n').toStdString();
  // Name, then an angle with two decimals or "-", then a confidence from 0.00 to 1.99, separated
  // by tabs.
  const QRegularExpression form(QStringLiteral("^(.+)\t(-?\\d+\\.\\d\\d|-)\t([01]\\.\\d\\d)$"));
  for (const QString& line : run.Lines)
    EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
  EXPECT_TRUE(run.Lines[0].startsWith(tilted + u'\t'));
  EXPECT_NEAR(Angle(run.Lines[0]), 5.5, 0.02);
  EXPECT_TRUE(run.Lines[1].startsWith(level + u'\t'));
  EXPECT_NEAR(Angle(run.Lines[1]), -2.25, 0.02);
  // The lineless picture still gets a line of its own, saying no tilt with confidence 0.00.
  EXPECT_EQ(run.Lines[2], clouds + QStringLiteral("\t-\t0.00"));
  EXPECT_TRUE(run.Errors.contains(damaged + QStringLiteral(": cannot be read")))
      << run.Errors.toStdString();
  EXPECT_TRUE(run.Errors.contains(missing + QStringLiteral(": cannot be read")));

  // A picture that tells no tilt is not a failure: when every file is read, the status is 0.
  EXPECT_EQ(Straighten({"--detect", tilted, clouds}).Status, 0) << "every file was read";
}

TEST_F(StraightenToolTest, WritesEachPictureLevelUnderItsOwnNameAndFormat) {
  const QString png = Page("a.png", 7.1), jpeg = Page("b.jpg", -3.4), tiff = Page("c.tif", 1.2);
  const QByteArray pngBefore = Bytes(png);
  const QString out = Dir.filePath("out");
  // "#102030" fills the corners the turn uncovers; its channels are checked on the corner pixel
  // below.
  const TRun run = Straighten({"--background", "#102030", "-o", out, png, jpeg, tiff});
  EXPECT_EQ(run.Status, 0) << run.Errors.toStdString();
  EXPECT_EQ(run.Lines.size(), 3);
  EXPECT_EQ(Bytes(png), pngBefore) << "the input stays as it was";
  const struct {
    QString input;
    QByteArray format;
  } cases[] = {{png, "png"}, {jpeg, "jpeg"}, {tiff, "tiff"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.toStdString());
    const QString written = out + u'/' + QFileInfo(c.input).fileName();
    // QImageReader judges the format from the written file's contents, so each output keeps its
    // input's format.
    EXPECT_EQ(QImageReader(written).format(), c.format);
    const auto before = imaging::TGPBitmap::FromFile(c.input);
    const auto after = imaging::TGPBitmap::FromFile(written);
    ASSERT_TRUE(before && after);
    const auto measured = tilt::MeasureTilt(before->Image());
    // The editor's canvas for the levelling turn, the resolution kept, the lid colour in a corner.
    const imaging::TTurn turn =
        imaging::TurnedCanvas(QSize(before->Width(), before->Height()), -measured->Angle);
    EXPECT_EQ(QSize(after->Width(), after->Height()), turn.canvas);
    EXPECT_NEAR(after->HorizontalResolution(), 150, 0.5);
    const QRgb corner = after->Image().pixel(0, 0);
    // A tolerance of 6 allows for JPEG loss on the corner colour.
    EXPECT_NEAR(qRed(corner), 0x10, 6);
    EXPECT_NEAR(qGreen(corner), 0x20, 6);
    EXPECT_NEAR(qBlue(corner), 0x30, 6);
    // The content is level; the picture's own edges, now turned on the dark canvas, are left out.
    const QImage& turned = after->Image();
    // Only the middle half in each direction is measured, so the turned borders do not count.
    const auto level = tilt::MeasureTilt(turned.copy(turned.width() / 4, turned.height() / 4,
                                                     turned.width() / 2, turned.height() / 2));
    ASSERT_TRUE(level);
    EXPECT_NEAR(level->Angle, 0, 0.05);
  }
}

TEST_F(StraightenToolTest, NeverWritesOverAnInputUnlessInPlace) {
  const QString page = Page("page.png", 4), other = Dir.filePath("sub/page.png");
  QDir(Dir.path()).mkdir("sub");
  QFile::copy(page, other);
  const QByteArray before = Bytes(page);

  // The output folder is the input's own folder, so the write would land on the input itself.
  TRun run = Straighten({"-o", Dir.path(), page});
  EXPECT_EQ(run.Status, 1);
  EXPECT_TRUE(run.Errors.contains("would overwrite an input")) << run.Errors.toStdString();
  EXPECT_EQ(Bytes(page), before);

  // Two inputs of one name would land on one output: the second is refused.
  run = Straighten({"-o", Dir.filePath("out"), page, other});
  EXPECT_EQ(run.Status, 1);
  EXPECT_TRUE(run.Errors.contains(other + ": not written, it has the same name as " + page));
  // The first of the two inputs with one name is still written.
  EXPECT_TRUE(QFileInfo::exists(Dir.filePath("out/page.png")));

  run = Straighten({"--in-place", page});
  EXPECT_EQ(run.Status, 0) << run.Errors.toStdString();
  const auto level = tilt::MeasureTilt(QImage(page));
  ASSERT_TRUE(level);
  EXPECT_NEAR(level->Angle, 0, 0.05);
  // The folder holds page.png and the folder sub; listing only files, one entry means the in-place
  // write left no other file behind.
  EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1)
      << "no temporary file left";
}

TEST_F(StraightenToolTest, AFailedWriteIsReportedAndTheOthersAreStillWritten) {
  const QString blocked = Page("blocked.png", 3), fine = Page("fine.png", -3);
  const QString out = Dir.filePath("out");
  // A folder where the picture would go cannot be written over.
  ASSERT_TRUE(QDir().mkpath(out + "/blocked.png"));
  const TRun run = Straighten({"-o", out, blocked, fine});
  EXPECT_EQ(run.Status, 1);
  // A failed write still prints the measured result line for that picture.
  EXPECT_EQ(run.Lines.size(), 2) << "both were measured";
  EXPECT_TRUE(run.Errors.contains(out + "/blocked.png")) << run.Errors.toStdString();
  // The failure of one write does not stop the following ones.
  EXPECT_TRUE(QFileInfo(out + "/fine.png").isFile());
}

TEST_F(StraightenToolTest, AFileSizeLimitFailsEachWriteWithAMessageAndLeavesNothing) {
  // One picture turned and written by its encoder, one written unchanged; both far past the limit.
  const QString page = Page("page.png", 3), clouds = Clouds("clouds.png");
  // The clouds picture must be larger than the limit, so that even copying it unchanged exceeds
  // it.
  ASSERT_GT(QFileInfo(clouds).size(), 8192);
  const QString out = Dir.filePath("out");
  const TRun run = Straighten({"-o", out, page, clouds}, QStringLiteral("C"), {.FileSize = 8192});
  EXPECT_EQ(run.Status, 1) << run.Errors.toStdString();
  EXPECT_EQ(run.Lines.size(), 2) << "both were measured";
  for (const QString& name : {QStringLiteral("page.png"), QStringLiteral("clouds.png")})
    EXPECT_TRUE(run.Errors.contains(out + u'/' + name)) << run.Errors.toStdString();
  const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
  // Each failed write must remove whatever it had written.
  EXPECT_TRUE(left.isEmpty()) << "neither a partial picture nor a temporary file is left: "
                              << left.join(u' ').toStdString();
}

TEST_F(StraightenToolTest, FailuresNameTheFileInTheUsersLanguage) {
  const QString page = Page("page.png", 3), damaged = Dir.filePath("damaged.jpg"),
                huge = Dir.filePath("huge.png"), out = Dir.filePath("out");
  // A folder where the picture would go.
  ASSERT_TRUE(QDir().mkpath(out + "/page.png"));
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG", 24));
  file.close();
  // A PNG of 16000 × 16000 pixels (a gigabyte in memory) with only its first row: refused for
  // memory before its data are read.
  file.setFileName(huge);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAPoAAAD6ACAIAAADOHEiJAAAARUlEQVR4nO3BMQEAAADCoPVP7WsIoAAAAAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAADgDLuBAAFBA7FuAAAAAElFTkSuQmCC"));
  file.close();

  const struct {
    QStringList arguments;
    rlim_t addressSpace;
    QString named;
    const char* english;
    const char* japanese;
  } cases[] = {
      {{"-o", out, page},
       RLIM_INFINITY,
       out + "/page.png",
       "cannot be written: Is a directory",
       "保存できませんでした"},
      {{"--detect", damaged},
       RLIM_INFINITY,
       damaged,
       "cannot be read as a picture",
       "画像として読み込めません"},
      {{"--detect", huge}, rlim_t(512) << 20, huge, "not enough memory", "メモリが足りません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const TRun english =
        Straighten(c.arguments, QStringLiteral("C"), {.AddressSpace = c.addressSpace});
    EXPECT_EQ(english.Status, 1);
    EXPECT_TRUE(english.Errors.contains(c.named + ": " + c.english))
        << english.Errors.toStdString();
    // Every character of the English errors must be below 0x80, so no Japanese text appears in
    // them.
    EXPECT_TRUE(std::all_of(english.Errors.begin(), english.Errors.end(),
                            [](QChar c) { return c.unicode() < 0x80; }))
        << "English only: " << english.Errors.toStdString();
    const TRun japanese =
        Straighten(c.arguments, QStringLiteral("ja_JP.UTF-8"), {.AddressSpace = c.addressSpace});
    EXPECT_EQ(japanese.Status, 1);
    // The Japanese run checks only that the file is named and the message is translated.
    EXPECT_TRUE(japanese.Errors.contains(c.named)) << japanese.Errors.toStdString();
    EXPECT_TRUE(japanese.Errors.contains(QString::fromUtf8(c.japanese)))
        << japanese.Errors.toStdString();
  }
}

TEST_F(StraightenToolTest, UnsurePicturesAreWrittenUnchanged) {
  const QString clouds = Clouds("clouds.png"), page = Page("page.png", 2.5),
                line = Page("line.png", 2.5, tiltpages::TContent::OneLine);
  const QString out = Dir.filePath("out");
  // Pictures below 0.8 confidence are copied unchanged instead of turned; the clouds picture tells
  // no tilt at all.
  const TRun run = Straighten({"--min-confidence", "0.8", "-o", out, clouds, page, line});
  // Leaving unsure pictures as they are is not a failure, so the status is 0.
  EXPECT_EQ(run.Status, 0);
  ASSERT_EQ(run.Lines.size(), 3);
  // A single line of words is measured, but less surely than asked: written as it was.
  EXPECT_LT(run.Lines[2].split(u'\t').at(2).toDouble(), 0.8) << run.Lines[2].toStdString();
  EXPECT_EQ(Bytes(out + "/clouds.png"), Bytes(clouds));
  EXPECT_EQ(Bytes(out + "/line.png"), Bytes(line));
  // The page of text is measured surely and turned.
  EXPECT_GE(run.Lines[1].split(u'\t').at(2).toDouble(), 0.8);
  // A turned picture gets a larger canvas, so its size differs from the input's.
  EXPECT_NE(QImage(out + "/page.png").size(), QImage(page).size());
}

TEST_F(StraightenToolTest, BadArgumentsAreRefusedInTheUsersLanguage) {
  const QString page = Page("page.png", 1);
  const struct {
    QStringList arguments;
    const char* english;
    const char* japanese;
  } cases[] = {
      {{"-o", Dir.path()}, "No files given.", "ファイルが指定されていません。"},
      {{page}, "Give where to write", "書き出し先"},
      {{"--min-confidence", "1.5", "-o", "x", page},
       "--min-confidence: \"1.5\" is not a valid number.",
       "正しい数値ではありません"},
      {{"--opacity", "300", "-o", "x", page}, "is not a valid number", "正しい数値ではありません"},
      {{"--background", "red", "-o", "x", page}, "give it as #RRGGBB", "#RRGGBB の形で"},
      {{"--detect", "--in-place", page}, "--detect cannot be used", "--detect は書き出しの"},
      {{"--frobnicate", page}, "Unknown option --frobnicate.", "不明なオプション"},
      {{"-o"}, "-o needs a value.", "値が必要です"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const TRun english = Straighten(c.arguments);
    // Status 2 marks wrong arguments, different from the 1 for failed files, and a usage text
    // follows the message.
    EXPECT_EQ(english.Status, 2);
    EXPECT_TRUE(english.Errors.contains(QString::fromUtf8(c.english)))
        << english.Errors.toStdString();
    EXPECT_TRUE(english.Errors.contains("Usage:"));
    const TRun japanese = Straighten(c.arguments, QStringLiteral("ja_JP.UTF-8"));
    EXPECT_TRUE(japanese.Errors.contains(QString::fromUtf8(c.japanese)))
        << japanese.Errors.toStdString();
  }
  // A read failure outside the argument cases is translated as well.
  EXPECT_TRUE(Straighten({"--detect", Dir.filePath("none.png")}, QStringLiteral("ja_JP.UTF-8"))
                  .Errors.contains(QStringLiteral("画像として読み込めません")));
}

}  // namespace
