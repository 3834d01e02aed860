/*
 * Drives the main window through save, save-as, close and exit, and checks what reaches disk by
 * reading each file's leading bytes and by decoding it back. Each test starts the program through
 * the harness and queues dialog answers or save-as names before it triggers a command. It then
 * inspects the editor's modified flag, file name and title, together with the questions and errors
 * the harness recorded. The parameterised suites pin how the chosen filter and the typed or
 * existing extension pick the encoder. The failure cases simulate a full disk with a file-size
 * limit, and a read-only folder with permission bits or a read-only mount.
 */
#include <QFile>
#include <QImageReader>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "MainHarness.h"

namespace {

using C = TCommand;

// Identifies the encoding from the first four bytes alone, so the result does not depend on the
// file's extension. An unopenable path gives "missing" and an unrecognised header gives "unknown".
// The TIFF headers are built with an explicit length because each contains a NUL byte, where a
// plain string literal would end.
QString Format(const QString& Path) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) return "missing";
  const QByteArray head = file.read(4);
  if (head.startsWith("\x89PNG")) return "PNG";
  if (head.startsWith("GIF8")) return "GIF";
  if (head.startsWith("\xFF\xD8\xFF")) return "JPEG";
  if (head.startsWith("BM")) return "BMP";
  if (head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4)) return "TIFF";
  return "unknown";
}

QImage Read(const QString& Path) {
  QImageReader reader(Path);
  // The decoder is chosen from the content, so the read-back check does not rely on what the
  // extension suggests.
  reader.setDecideFormatFromContent(true);
  // Converting to ARGB32 means pixel() returns the same channel layout whatever the decoder
  // produced, for example from a paletted GIF or a 24-bit BMP.
  return reader.read().convertToFormat(QImage::Format_ARGB32);
}

class SavingTest : public MainTest {
 protected:
  // A new, modified image in front, as a paste makes it.
  TfrmEdit* NewImage() {
    // A 24x16 image of one colour. The save-as test reads this size back and checks the colour at
    // (5,5) within 6 per channel, which leaves room for JPEG loss.
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(qRgb(10, 200, 30));
    Main->OpenBitmap(image);
    Idle();
    return Active();
  }
  // Raw file contents, used to show that a refused or failed save left the file unchanged byte for
  // byte.
  QByteArray Bytes(const QString& Path) {
    QFile f(Path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
};

// Typed is the name entered in the save dialog and Filter the index of the chosen file type.
// Written is the file name expected in the test folder, and Format is the value Format() should
// return for it.
struct SaveAsCase {
  const char* Name;
  const char* Typed;
  int Filter;
  const char* Written;
  const char* Format;
};

class SaveAsTest : public SavingTest, public ::testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAsTest, TheFilterDecidesTheFormatAndTheExtension) {
  const SaveAsCase& c = GetParam();
  Start();
  TfrmEdit* editor = NewImage();
  // SaveAs queues the name and filter for the next save dialog, so it must come before the command
  // is triggered.
  SaveAs(c.Typed, c.Filter);
  Trigger(C::actSaveAs);
  const QString written = File(c.Written);
  EXPECT_EQ(Format(written), c.Format);
  EXPECT_FALSE(editor->Modified());
  EXPECT_EQ(editor->FileName(), written);
  // The title shows only the file name, without the folder.
  EXPECT_EQ(editor->windowTitle(), c.Written);
  const QImage back = Read(written);
  ASSERT_EQ(back.size(), QSize(24, 16));
  const QRgb pixel = back.pixel(5, 5);
  EXPECT_NEAR(qRed(pixel), 10, 6);
  EXPECT_NEAR(qGreen(pixel), 200, 6);
  EXPECT_NEAR(qBlue(pixel), 30, 6);
}

// The cases trace the extension rule. "photo" with filter 2 gains .png, and "photo.JPG" with
// filter 3 keeps its own extension whatever its case. "photo.png" with filter 1 has .gif appended
// rather than replaced, and "photo.jpeg" with filter 3 becomes photo.jpeg.jpg, so only the
// filter's own extension counts as a match.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveAsTest,
    ::testing::Values(SaveAsCase{"PlainNameGetsThePng", "photo", 2, "photo.png", "PNG"},
                      SaveAsCase{"OwnExtensionAnyCase", "photo.JPG", 3, "photo.JPG", "JPEG"},
                      SaveAsCase{"OtherExtensionIsKept", "photo.png", 1, "photo.png.gif", "GIF"},
                      SaveAsCase{"JpegIsNotJpg", "photo.jpeg", 3, "photo.jpeg.jpg", "JPEG"},
                      SaveAsCase{"Bitmap", "photo", 5, "photo.bmp", "BMP"},
                      SaveAsCase{"Tiff", "photo", 7, "photo.tiff", "TIFF"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct OverwriteCase {
  const char* Name;
  const char* File;
  const char* Format;
};

class OverwriteTest : public SavingTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwriteTest, TheExtensionChoosesTheEncoder) {
  const OverwriteCase& c = GetParam();
  // Every file starts as PNG data under its own extension, so a different format afterwards shows
  // that Save re-encoded by extension.
  const QString path = WriteImage(c.File, QSize(30, 20), "PNG");
  Start({path});
  ASSERT_NE(Active(), nullptr);
  // Mirroring marks the editor modified, so Save has changes to write.
  Trigger(C::actMirror);
  EXPECT_TRUE(Active()->Modified());
  Trigger(C::actSave);
  EXPECT_EQ(Format(path), c.Format);
  EXPECT_FALSE(Active()->Modified());
  EXPECT_EQ(Active()->windowTitle(), QFileInfo(path).fileName());
}

// icon.ico has no matching encoder and is expected to get bitmap data. A name ending in a dot is
// expected to come out as TIFF.
INSTANTIATE_TEST_SUITE_P(
    Extensions, OverwriteTest,
    ::testing::Values(OverwriteCase{"Tiff", "scan.TIFF", "TIFF"},
                      OverwriteCase{"UnknownGetsBitmapData", "icon.ico", "BMP"},
                      OverwriteCase{"TrailingDotMatchesEveryMask", "odd.", "TIFF"},
                      OverwriteCase{"Jpeg", "shot.jpeg", "JPEG"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SavingTest, OverwritingANewImageAsksForAName) {
  Start();
  TfrmEdit* editor = NewImage();
  // WhenModal runs the callback on the next modal widget. Here the save dialog must open with an
  // empty name field and is then rejected, so the editor keeps its changes and stays unnamed.
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "");
    dialog->reject();
  });
  Trigger(C::actSave);
  EXPECT_TRUE(editor->Modified());
  EXPECT_TRUE(editor->FileName().isEmpty());
}

TEST_F(SavingTest, ReplacingAnExistingFileIsAskedFirst) {
  // The existing photo.png is exactly where "photo" with filter 2 will be written, so the save-as
  // has to ask before replacing it.
  const QString existing = WriteImage("photo.png");
  const QByteArray before = Bytes(existing);
  Start();
  TfrmEdit* editor = NewImage();
  SaveAs("photo", 2);
  // With No queued, the file keeps its bytes, the editor stays modified and exactly one question
  // is recorded.
  Answer(TAnswer::anNo);
  Trigger(C::actSaveAs);
  EXPECT_EQ(Bytes(existing), before);
  EXPECT_TRUE(editor->Modified());
  ASSERT_EQ(Questions.size(), 1);
  EXPECT_EQ(Questions[0], "photo.pngは既に存在します。置き換えますか？");

  // A second round queues the name again together with Yes, after which the file content differs
  // and the editor is clean.
  SaveAs("photo", 2);
  Answer(TAnswer::anYes);
  Trigger(C::actSaveAs);
  EXPECT_NE(Bytes(existing), before);
  EXPECT_FALSE(editor->Modified());
}

TEST_F(SavingTest, ClosingAModifiedNewImageAsksAndCancelKeepsIt) {
  Start();
  // Two new images are opened, so the one in front carries the number 2 in its title.
  NewImage();
  TfrmEdit* editor = NewImage();
  ASSERT_EQ(editor->windowTitle(), "新規画像2");
  // Yes to the save question opens the save dialog, which CancelDialog cancels. The close then
  // stops, and both editors remain.
  Answer(TAnswer::anYes);
  CancelDialog();
  Trigger(C::actClose);
  EXPECT_EQ(Questions.value(0), "新規画像2は変更されています。保存しますか？");
  EXPECT_EQ(EditorCount(), 2);
  EXPECT_TRUE(editor->Modified());

  // No closes the window without saving, which leaves one editor.
  Answer(TAnswer::anNo);
  Trigger(C::actClose);
  EXPECT_EQ(EditorCount(), 1) << "no closes the window with its changes lost";
}

TEST_F(SavingTest, ExitAsksEveryModifiedEditorAndCancelStopsIt) {
  const QString named = WriteImage("named.png");
  Start({named});
  TfrmEdit* first = Active();
  // Flipping marks the named editor modified. The new image opened after it lies in front of it.
  Trigger(C::actFlip);
  TfrmEdit* second = NewImage();
  // Front to back: the new image first, then the named one.
  Answer(TAnswer::anCancel);
  // Cancel at the first question stops the exit: the main window stays visible and no editor is
  // closed.
  Trigger(C::actExit);
  EXPECT_TRUE(Main->isVisible());
  EXPECT_EQ(EditorCount(), 2);

  // With the named editor in front it is asked first. Yes saves it to named.png, then Cancel at
  // the new image's question stops the exit again. That makes three questions in total, one from
  // the first exit and two from this one.
  Main->MdiArea()->setActiveSubWindow(first);
  Idle();
  const QByteArray before = Bytes(named);
  Answer(TAnswer::anYes);
  Answer(TAnswer::anCancel);
  Trigger(C::actExit);
  EXPECT_TRUE(Main->isVisible()) << "a cancel keeps the program running";
  EXPECT_EQ(EditorCount(), 2);
  EXPECT_FALSE(first->Modified()) << "the editor saved on the way stays saved";
  EXPECT_NE(Bytes(named), before);
  EXPECT_TRUE(second->Modified());
  ASSERT_EQ(Questions.size(), 3);
  EXPECT_EQ(Questions[1], "named.pngは変更されています。保存しますか？");
}

// Writes are limited to a few bytes for as long as the object lives: the disk is "full".
class FullDisk {
 public:
  // Lowers the soft RLIMIT_FSIZE to 16 bytes, so any write past that length fails. SIGXFSZ is
  // ignored first, so that exceeding the limit makes the write return an error instead of the
  // signal ending the test process.
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = FOld;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // Restores the limit and then the previous signal handler, so later tests write normally.
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

 private:
  // The whole old limit is kept and only rlim_cur is lowered, so the hard limit is left as it was.
  rlimit FOld{};
  void (*FOldHandler)(int);
};

TEST_F(SavingTest, AFailedWriteKeepsTheFileTheNameAndTheChanges) {
  // Any PNG file is longer than the 16-byte limit, so saving this image must fail while the limit
  // is in force.
  const QString path = WriteImage("keep.png", QSize(120, 90));
  const QByteArray before = Bytes(path);
  Start({path});
  TfrmEdit* editor = Active();
  Trigger(C::actMirror);
  {
    FullDisk full;
    Trigger(C::actSave);
  }
  // The failure is reported once and names the file, and the original bytes remain, so the failed
  // write must not have truncated the file in place.
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("keep.png")) << Errors[0].toStdString();
  EXPECT_EQ(Bytes(path), before) << "the file on disk is untouched";
  EXPECT_TRUE(editor->Modified());
  EXPECT_EQ(editor->FileName(), path);

  // From the close question the window stays open.
  Answer(TAnswer::anYes);
  {
    FullDisk full;
    // Closing answers Yes to the save question. The save fails under the limit, so the window
    // stays open and a second error is recorded.
    Trigger(C::actClose);
  }
  EXPECT_EQ(EditorCount(), 1);
  EXPECT_EQ(Errors.size(), 2);
  EXPECT_EQ(Bytes(path), before);
}

TEST_F(SavingTest, SavingIntoAReadOnlyFolderReportsAndChangesNothing) {
  const QString folder = File("readonly");
  QDir().mkpath(folder);
  const QString path = folder + "/pic.png";
  WriteImage("readonly/pic.png");
  const QByteArray before = Bytes(path);
  // Root writes through permission bits, so there the folder becomes a read-only mount.
  const bool root = geteuid() == 0;
  if (root) {
    // Mounting tmpfs over the folder hides the file written earlier, so the file is written again
    // inside the mount before the folder is remounted read-only.
    ASSERT_EQ(mount("tmpfs", folder.toLocal8Bit(), "tmpfs", 0, "size=1m"), 0);
    QFile::remove(path);
    WriteImage("readonly/pic.png");
    ASSERT_EQ(mount(nullptr, folder.toLocal8Bit(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    // A writable file in such a folder is written in place: here neither takes anything new.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }
  // mounted is what the save must leave in place; before is the file as first written, which is
  // seen again once the mount is gone.
  const QByteArray mounted = Bytes(path);
  Start({path});
  TfrmEdit* editor = Active();
  ASSERT_NE(editor, nullptr);
  Trigger(C::actFlip);
  Trigger(C::actSave);
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_EQ(Bytes(path), mounted);
  EXPECT_TRUE(editor->Modified());
  Main.reset();
  if (root)
    umount(folder.toLocal8Bit());
  else
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
  // The file is made writable again on both paths. After unmounting, the file underneath is the
  // one written first.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(Bytes(path), before);
}

}  // namespace
