/*
 * Exercises how the main window opens pictures from the command line and through its open dialog:
 * which files count as pictures, order and the front window, memory reports, files that do not
 * decode, pipes, and the dialog's folder, filter memory and preview pane. Each test writes its
 * files into the harness directory with WriteImage or File, starts the main window and reads
 * results through EditorCount, Active, the MDI window list and the harness Errors list. Dialogs
 * are answered inside WhenModal callbacks while Trigger is running. The last test covers the full
 * stop the error box adds.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>

#include "MainHarness.h"
#include "TGPBitmap.h"

namespace {

TEST_F(MainTest, CommandLineOpensPicturesInOrderAndSkipsTheRest) {
  const QString a = WriteImage("a.png");
  const QString b = WriteImage("b.JPEG", QSize(30, 20), "JPEG");
  const QString notes = File("notes.txt");
  QFile(notes).open(QIODevice::WriteOnly);
  // The missing file and the text file are skipped; only a.png and b.JPEG open, in that order,
  // with b in front.
  Start({a, File("missing.jpg"), notes, b});
  ExpectOpenedLastInFront({"a.png", "b.JPEG"}, b);
}

TEST_F(MainTest, APictureTooLargeForTheMemoryIsReportedAndTheOthersStillOpen) {
  const QString a = WriteImage("a.png");
  const QString large = WriteImage("large.png", QSize(4000, 3000));
  const QString b = WriteImage("b.png");
  {
    // The cap is scoped to Start alone; 40 << 20 is 40 MiB, too little for the 4000×3000 picture
    // but enough for the small ones.
    const imaging::TPixelMemoryLimit cap(40 << 20);
    Start({a, large, b});
  }
  // Creation order keeps the check independent of which window ends up active.
  const auto windows = Main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 2);
  EXPECT_EQ(windows[0]->windowTitle(), "a.png");
  EXPECT_EQ(windows[1]->windowTitle(), "b.png");
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("メモリが足りません")) << Errors[0].toStdString();
}

TEST_F(MainTest, APipeNamedAsAPictureIsNotOneAndNothingWaits) {
  const QString pipe = File("pipe.png");
  // Opening a FIFO for reading blocks until a writer appears, so the test would hang if the
  // program opened it as a file.
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  Start();
  WhenModal([&](QWidget* w) { Choose(qobject_cast<QFileDialog*>(w), Dir.path(), "pipe.png"); });
  Trigger(TCommand::actOpen);
  EXPECT_EQ(EditorCount(), 0);
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainTest, CommandLineMatchesExtensionsInAnyCaseAndNeedsAFile) {
  const QString scan = WriteImage("scan.Tif", QSize(20, 20), "TIFF");
  const QString bare = WriteImage("picture", QSize(20, 20), "PNG");
  // A folder named x.png and a PNG without extension are both refused; only the mixed-case .Tif
  // opens.
  QDir(Dir.path()).mkdir("x.png");
  Start({File("x.png"), bare, scan});
  ASSERT_EQ(EditorCount(), 1);
  EXPECT_EQ(Active()->windowTitle(), "scan.Tif");
}

TEST_F(MainTest, AFileThatDoesNotDecodeLeavesNoTraceAndTheEarlierEditorActive) {
  const QString good = WriteImage("good.png");
  const QString bad = File("bad.png");
  QFile text(bad);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("plain text, not a picture");
  text.close();
  TfrmMain& main = Start({good});
  ASSERT_EQ(EditorCount(), 1);
  TfrmEdit* first = Active();

  main.OpenFile(bad);
  // Idle lets queued work finish before the window count and commands are checked.
  Idle();
  EXPECT_EQ(EditorCount(), 1);
  EXPECT_EQ(Active(), first);
  EXPECT_TRUE(Act(TCommand::actSave)->isEnabled()) << "the earlier editor has its commands back";
  EXPECT_TRUE(Act(TCommand::actZoomIn)->isEnabled());
  EXPECT_TRUE(Errors.isEmpty()) << "no message for a picture that does not decode";
}

TEST_F(MainTest, OpenDialogStartsInTheLastFolderWithAnEmptyNameAndTheLastFilter) {
  const QString first = WriteImage("first.png");
  TfrmMain& main = Start();
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "画像を開く");
    EXPECT_EQ(dialog->nameFilters().size(), 8);
    EXPECT_EQ(dialog->nameFilters().at(0),
              "すべて (*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)");
    // The pane beside the list previews the picture under the cursor.
    emit dialog->currentChanged(first);
    EXPECT_FALSE(main.dlgOpen().Preview()->pixmap().isNull());
    // A folder path must clear the preview.
    emit dialog->currentChanged(Dir.path());
    EXPECT_TRUE(main.dlgOpen().Preview()->pixmap().isNull());
    // The third filter is chosen here so the second opening can show it was kept.
    dialog->selectNameFilter(dialog->nameFilters().at(2));
    Choose(dialog, Dir.path(), "first.png");
  });
  Trigger(TCommand::actOpen);
  ASSERT_EQ(EditorCount(), 1);
  EXPECT_EQ(Active()->FileName(), first);

  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    // Canonical paths keep links in the temporary path from causing a false mismatch.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(Dir.path()).canonicalPath());
    EXPECT_EQ(dialog->selectedNameFilter(), dialog->nameFilters().at(2));
    EXPECT_TRUE(main.dlgOpen().FileName().isEmpty());
    dialog->reject();
  });
  Trigger(TCommand::actOpen);
  EXPECT_EQ(EditorCount(), 1) << "a cancelled dialog opens nothing";
}

TEST_F(MainTest, ThePreviewShowsOnlyWhatOpeningWouldOpen) {
  const QString photo = WriteImage("photo.jpg", QSize(400, 300), "JPEG");
  QFile whole(photo);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray jpeg = whole.readAll();
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(File(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  // Half a real JPEG makes a cut file, and the PNG-named file holds SVG text; the preview must
  // refuse both.
  const QString cut = write("cut.jpg", jpeg.left(jpeg.size() / 2));
  const QString drawing = write("drawing.png",
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" "
                                "height=\"200\"><rect width=\"300\" height=\"200\"/></svg>");
  TfrmMain& main = Start();
  QFileDialog* dialog = main.dlgOpen().Dialog();
  QLabel* pane = main.dlgOpen().Preview();
  emit dialog->currentChanged(photo);
  ASSERT_FALSE(pane->pixmap().isNull());
  // The preview is scaled to fit the pane's width.
  EXPECT_LE(pane->pixmap().width(), pane->width());
  for (const QString& refused : {cut, drawing}) {
    emit dialog->currentChanged(refused);
    EXPECT_TRUE(pane->pixmap().isNull()) << refused.toStdString();
  }
  // A picture too large for the memory: nothing shown and nothing said; opening it says why.
  {
    // A 100 KiB cap is too small for the 400×300 photo: the preview stays empty and adds no error.
    const imaging::TPixelMemoryLimit cap(100 << 10);
    emit dialog->currentChanged(photo);
  }
  EXPECT_TRUE(pane->pixmap().isNull());
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainTest, ErrorBoxGetsAFullStopAfterTextThatEndsAboveIt) {
  EXPECT_EQ(ErrorBoxText("保存できません"), "保存できません.");
  EXPECT_EQ(ErrorBoxText("Disk full"), "Disk full.");
  EXPECT_EQ(ErrorBoxText("Done."), "Done.");
  // A stop is added only after a last character above '.': 'n' and the Japanese text get one,
  // while "Done." ends with '.' itself, '!' sorts below it, and empty text stays empty.
  EXPECT_EQ(ErrorBoxText("Really!"), "Really!") << "'!' sorts below '.'";
  EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace
