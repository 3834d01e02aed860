// Saving onto a small volume of its own: a full disk, a file-size limit, a read-only folder and a
// folder in the way must each leave the old file byte for byte and report the failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <random>

#include "../SmallVolume.h"
#include "Exception.h"
#include "TGPBitmap.h"
#include "TestImages.h"

namespace imaging {
namespace {

// Pairs a file extension with the encoder identifier that is handed to TGPBitmap::Save.
struct Format {
  const char* extension;
  const char16_t* clsid;
};
// The order matters: the in-place test picks entries 3 and 4, which are tif and png.
const Format kFormats[] = {{"bmp", kEncoderBmp},
                           {"jpg", kEncoderJpeg},
                           {"gif", kEncoderGif},
                           {"tif", kEncoderTiff},
                           {"png", kEncoderPng}};

// Noise does not compress: every format writes well over a hundred kilobytes of it.
QImage Noise(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  // A fixed seed gives the same noise on every run, so a failure repeats.
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, random() | 0xFF000000u);
  return image;
}

enum class Fault { DiskFull, SizeLimit, ReadOnlyFolder };

// Each test gets its own SmallVolume, built with 1024, which lives and dies with the fixture.
class SaveFault : public testing::Test {
 protected:
  void SetUp() override {
    // Skips the test rather than failing it when the volume could not be mounted.
    if (!volume.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root; save faults untested";
  }
  // Writes a small 60 x 40 picture as the file that every fault must leave untouched, and returns
  // its path.
  QString SaveOld(const Format& format, const QString& name = "old") {
    const QString path = volume.FilePath(name + "." + format.extension);
    TGPBitmap(test::PhotoLike(60, 40)).Save(path, QString::fromUtf16(format.clsid));
    return path;
  }
  // The save fails with a message naming the file.
  static void ExpectSaveFails(const QString& path, const Format& format, const QImage& image) {
    // A save that returns normally is counted as a failure. Only Exception is caught, and its
    // message must begin with the failure text with the path filled in; any other exception type
    // escapes and fails the test.
    try {
      TGPBitmap(image).Save(path, QString::fromUtf16(format.clsid));
      ADD_FAILURE() << "saved " << path.toStdString();
    } catch (const Exception& e) {
      EXPECT_TRUE(
          e.Message().startsWith(QStringLiteral("ファイル「%1」に保存できませんでした。").arg(path)))
          << e.what();
    }
  }
  QStringList Entries() const {
    // Hidden entries are listed as well, so a dot-named temporary file left by a failed save
    // changes the listing.
    return QDir(volume.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  ::test::SmallVolume volume{1024};
};

TEST_F(SaveFault, EachFaultLeavesTheOldFileOfEachFormatAndIsReported) {
  // 300 x 300 pixels of noise, large enough that every format runs past the room and the size
  // limit set below.
  const QImage large = Noise(300, 300);
  for (const Fault fault : {Fault::DiskFull, Fault::SizeLimit, Fault::ReadOnlyFolder}) {
    for (const Format& format : kFormats) {
      SCOPED_TRACE(testing::Message() << format.extension << ", fault " << int(fault));
      const QString path = SaveOld(format);
      // The old file's bytes are kept here and compared with the file after the failed save.
      const QByteArray before = ::test::FileBytes(path);
      ASSERT_FALSE(before.isEmpty());
      // The folder listing before the fault; it must be exactly the same afterwards.
      const QStringList entries = Entries();
      if (fault == Fault::DiskFull) {
        // A little room left, so the writer gets partway before the disk refuses.
        volume.Fill(16 << 10);
        ExpectSaveFails(path, format, large);
        // Deletes the filler that Fill wrote, so the next format starts with free space.
        QFile::remove(volume.FilePath("filler"));
      } else if (fault == Fault::SizeLimit) {
        ::test::FileSizeLimit limit(48 << 10);
        // The limit object exists only inside this branch, so it covers this one save. The value
        // passed, 48 << 10, is 49152.
        ExpectSaveFails(path, format, large);
      } else {
        ASSERT_TRUE(volume.SetReadOnly(true));
        ExpectSaveFails(path, format, large);
        // Write access is restored before the checks below, and before the next round's SaveOld,
        // which has to write a file.
        ASSERT_TRUE(volume.SetReadOnly(false));
      }
      EXPECT_EQ(::test::FileBytes(path), before);
      EXPECT_EQ(Entries(), entries) << "nothing left behind";
      // The kept file must still decode.
      EXPECT_TRUE(TGPBitmap::FromFile(path));
      // Removed so that each format and fault starts from an empty volume.
      QFile::remove(path);
    }
  }
}

TEST_F(SaveFault, AFolderInTheWayIsReportedAndKept) {
  for (const Format& format : kFormats) {
    const QString path = volume.FilePath(QStringLiteral("picture.") + format.extension);
    // mkpath creates a folder named like the target file, with a child folder inside, so the save
    // path is taken by a non-empty directory.
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    ExpectSaveFails(path, format, test::Marked(8, 8));
    // The directory and its child must survive the failed save.
    EXPECT_TRUE(QFileInfo(path + "/inside").isDir()) << format.extension;
  }
}

// This is not a fixture test. It mounts two volumes for each format: one holds the real file, the
// other holds the path being saved to.
TEST(SaveInPlace, AWritableFileInAFolderThatRefusesNewFilesIsWrittenWhenThereIsRoom) {
  // Only tif and png are tried.
  for (const Format& format : {kFormats[3], kFormats[4]}) {
    SCOPED_TRACE(format.extension);
    ::test::SmallVolume folder(1024), home(1024);
    if (!folder.Mounted() || !home.Mounted())
      GTEST_SKIP() << "mounting a small tmpfs needs root; saving in place untested";
    const QString name = QStringLiteral("picture.") + format.extension;
    const QString own = home.FilePath(name), path = folder.FilePath(name);
    TGPBitmap(test::PhotoLike(60, 40)).Save(own, QString::fromUtf16(format.clsid));
    // Owner read and write plus group read. The check after the save expects exactly these bits to
    // be kept.
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Creates the empty file at path that BindWritableFile then receives together with own.
    QFile(path).open(QIODevice::WriteOnly);
    ASSERT_TRUE(folder.BindWritableFile(path, own));

    const QImage image = Noise(120, 90);
    TGPBitmap(image).Save(path, QString::fromUtf16(format.clsid));
    const auto read = TGPBitmap::FromFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Image().size(), image.size());
    // Masking with 0x7077 drops the 0x0700 bits of Qt's permission flags and keeps the owner,
    // group and other bits.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    // Without the room the old file stays as it was.
    const QByteArray before = ::test::FileBytes(path);
    // Fills home, the volume that holds the bound file's data. The save of 300 x 300 noise below
    // is then expected to fail.
    home.Fill(4096);
    try {
      TGPBitmap(Noise(300, 300)).Save(path, QString::fromUtf16(format.clsid));
      ADD_FAILURE() << "saved without room";
    } catch (const Exception& e) {
      // Looks for one fixed phrase anywhere in the message, not at its start.
      EXPECT_TRUE(e.Message().contains(QStringLiteral("ディスクの空きが足りません"))) << e.what();
    }
    // The failed save must leave the earlier bytes of the bound file as they were.
    EXPECT_EQ(::test::FileBytes(path), before);
  }
}

}  // namespace
}  // namespace imaging
