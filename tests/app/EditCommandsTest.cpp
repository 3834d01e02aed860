/*
 * Drives the editor's trim, mirror, flip, copy and paste commands through the real main window and
 * checks the pixels, sizes, titles, undo snapshots and resolutions they leave. Each test starts
 * the frame, opens a picture with Open at zoom 1 so widget points equal image pixels, and marks a
 * rectangle with Mark's press, move and release. Commands then run through their actions, so the
 * same enabling and idle handling runs as for the user. Marked gives every pixel its own colour,
 * so a swapped axis or a shifted edge breaks an exact comparison.
 */
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QMimeData>

#include "MainHarness.h"
#include "TGPBitmap.h"

namespace {

using C = TCommand;

// 7 x 3 with a different colour in every pixel, so a wrong axis or an off-by-one shows.
QImage Marked() {
  QImage image(7, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) image.setPixel(x, y, qRgb(x * 36, y * 100, 255 - x * 30));
  return image;
}

class EditCommandsTest : public MainTest {
 protected:
  // Opens Image as an untitled editor and sets zoom 1 before returning it; Idle must run first so
  // that the new editor is the active one.
  TfrmEdit* Open(const QImage& Image) {
    Main->OpenBitmap(Image);
    Idle();
    Active()->Zoom(TZoomState::zsZoomAs, 1.0);
    return Active();
  }
  // One press, one move and a release at To, so the mark spans From and To in whichever order they
  // are given.
  static void Mark(TfrmEdit* Editor, QPoint From, QPoint To) {
    Editor->pbxEditMouseDown(Qt::LeftButton, Qt::LeftButton, From.x(), From.y());
    Editor->pbxEditMouseMove(To.x(), To.y());
    Editor->pbxEditMouseUp(Qt::LeftButton, To.x(), To.y());
  }
};

TEST_F(EditCommandsTest, TrimKeepsTheMarkedColumnsAndRowsAndUndoesInOneStep) {
  Start();
  QImage image(40, 30, QImage::Format_ARGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgb(x, y, 7));
  TfrmEdit* editor = Open(image);
  // The mark is dragged right to left and still covers columns 10 to 29 and rows 5 to 19, because
  // To's column and row are left out: 20 × 15.
  Mark(editor, QPoint(30, 5), QPoint(10, 20));
  Trigger(C::actTrim);
  const QImage& trimmed = editor->Bitmap()->Image();
  ASSERT_EQ(trimmed.size(), QSize(20, 15));
  // Each pixel holds its own coordinates, so (0,0) reads (10,5) and (19,14) reads (29,19).
  EXPECT_EQ(trimmed.pixel(0, 0), qRgb(10, 5, 7));
  EXPECT_EQ(trimmed.pixel(19, 14), qRgb(29, 19, 7));
  EXPECT_FALSE(editor->Selected());
  EXPECT_EQ(editor->StatusText(2), "20×15");
  EXPECT_TRUE(Act(C::actUndo)->isEnabled());
  // One undo brings back the whole 40 × 30 picture, so the trim records a single snapshot.
  Trigger(C::actUndo);
  EXPECT_EQ(editor->Bitmap()->Image(), image);
}

TEST_F(EditCommandsTest, TrimBeyondThePictureKeepsWhatLiesOnItAndRefusesNothing) {
  Start();
  TfrmEdit* editor = Open(Marked());
  editor->Zoom(TZoomState::zsZoomAs, 2.0);
  Mark(editor, QPoint(8, 2), QPoint(40, 20));  // image (4,1)-(20,10)
  Trigger(C::actTrim);
  // Clipped to the 7 × 3 picture, only columns 4 to 6 and rows 1 to 2 remain: 3 × 2.
  EXPECT_EQ(editor->Bitmap()->Image().size(), QSize(3, 2));
  EXPECT_EQ(editor->Bitmap()->Image().pixel(0, 0), Marked().pixel(4, 1));

  // With a mark wholly off the picture, DoTrim keeps the picture and records no snapshot, so the
  // count stays the same.
  const int snapshots = static_cast<int>(editor->UndoStack().Count());
  Mark(editor, QPoint(-40, -40), QPoint(-10, -20));
  editor->DoTrim();
  EXPECT_EQ(editor->Bitmap()->Image().size(), QSize(3, 2)) << "nothing to trim to";
  EXPECT_EQ(editor->UndoStack().Count(), snapshots);
}

TEST_F(EditCommandsTest, MirrorAndFlipMovePixelsExactly) {
  Start();
  TfrmEdit* editor = Open(Marked());
  Trigger(C::actMirror);
  const QImage source = Marked();
  // Mirror sends (x, y) to (6 − x, y) in the 7-wide picture.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(editor->Bitmap()->Image().pixel(6 - x, y), source.pixel(x, y));
  // The second mirror restores the picture, so the flip is checked against the source alone: (x,
  // y) goes to (x, 2 − y).
  Trigger(C::actMirror);
  Trigger(C::actFlip);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(editor->Bitmap()->Image().pixel(x, 2 - y), source.pixel(x, y));
  EXPECT_EQ(editor->Bitmap()->PixelFormat(), QImage::Format_ARGB32);
  // Three commands give three snapshots, and the 32-bit ARGB format is kept.
  EXPECT_EQ(editor->UndoStack().Count(), 3);
}

TEST_F(EditCommandsTest, HalfTransparentPixelsMirrorOntoTheBackground) {
  Start();
  QImage half(4, 2, QImage::Format_ARGB32);
  half.fill(qRgba(0, 0, 0, 128));
  TfrmEdit* editor = Open(half);
  // Over the opaque white background, black at alpha 128 leaves red near 255 − 128 = 127 and the
  // pixel fully opaque.
  ASSERT_EQ(Main->BackColor(), 0xFFFFFFFFu);
  Trigger(C::actMirror);
  const QRgb p = editor->Bitmap()->Image().pixel(1, 1);
  EXPECT_EQ(qAlpha(p), 255);
  EXPECT_NEAR(qRed(p), 127, 2);
}

TEST_F(EditCommandsTest, CopyAndPasteCarryTheMarkOrTheWholePicture) {
  Start();
  QImage image(40, 30, QImage::Format_ARGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgb(x * 5, y * 7, 33));
  TfrmEdit* editor = Open(image);
  Mark(editor, QPoint(10, 5), QPoint(30, 20));
  Trigger(C::actCopy);
  // The clipboard gets only the 20 × 15 mark, starting at image pixel (10, 5).
  QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(20, 15));
  EXPECT_EQ(copied.pixel(0, 0), image.pixel(10, 5));
  EXPECT_TRUE(editor->Selected()) << "copying leaves the mark";

  // Paste opens a new, modified editor whose title carries the next new-picture number: 2 here,
  // after the editor that Open made.
  Trigger(C::actPaste);
  TfrmEdit* pasted = Active();
  ASSERT_NE(pasted, editor);
  EXPECT_EQ(pasted->windowTitle(), "新規画像2");
  EXPECT_TRUE(pasted->Modified());
  EXPECT_EQ(pasted->Bitmap()->Image().convertToFormat(QImage::Format_ARGB32), copied
                                                                                 .convertToFormat(QImage::Format_ARGB32));
  EXPECT_NEAR(pasted->Bitmap()->HorizontalResolution(), 96, 0.5);

  // The pasted editor has no mark, so copy takes all of it, which is the same 20 × 15.
  Trigger(C::actCopy);
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(20, 15)) << "no mark: all of it";
  Main->MdiArea()->setActiveSubWindow(editor);
  Idle();
  // Undo on the first editor removes its mark and leaves the pixels alone, so the next copy takes
  // all 40 × 30.
  editor->Undo();
  Trigger(C::actCopy);
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(40, 30));
}

TEST_F(EditCommandsTest, PastingTextOpensNothingAndUsesNoNumber) {
  Start();
  // Text on the clipboard opens nothing, and the first picture pasted afterwards still gets number
  // 1.
  QApplication::clipboard()->setText("just words");
  Trigger(C::actPaste);
  EXPECT_EQ(EditorCount(), 0);
  QApplication::clipboard()->setImage(Marked());
  Trigger(C::actPaste);
  ASSERT_EQ(EditorCount(), 1);
  EXPECT_EQ(Active()->windowTitle(), "新規画像1");
}

// A picture another program offers is decoded by the program itself, beyond Qt's own 128 MB
// limit, and one too large for the memory is reported instead of taking it.
TEST_F(EditCommandsTest, APictureOfferedAsPngBytesOpensOrIsReportedTooLarge) {
  Start();
  // At 4 bytes a pixel, 6000 × 6000 is 144,000,000 bytes, above the 128 MB limit.
  QImage scan(6000, 6000, QImage::Format_RGB32);
  scan.fill(qRgb(250, 248, 240));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(scan.save(&buffer, "PNG"));
  auto* offer = new QMimeData;
  offer->setData("image/png", png);
  QApplication::clipboard()->setMimeData(offer);
  Trigger(C::actPaste);
  ASSERT_EQ(EditorCount(), 1);
  EXPECT_EQ(Active()->Bitmap()->Image().size(), QSize(6000, 6000));
  // Unmodified, so the close asks no question.
  Active()->SetModified(false);
  Trigger(C::actClose);

  {
    // Inside this block pixel memory is capped at 64 MiB (67,108,864 bytes), below the picture's
    // 144,000,000; the cap ends with the block.
    const imaging::TPixelMemoryLimit cap(64 << 20);
    Trigger(C::actPaste);
  }
  EXPECT_EQ(EditorCount(), 0);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("メモリが足りません")) << Errors[0].toStdString();
  QApplication::clipboard()->setImage(Marked());
  Trigger(C::actPaste);
  EXPECT_EQ(Active()->windowTitle(), "新規画像2") << "the refused picture used no number";
}

TEST_F(EditCommandsTest, AnEditedScanKeepsItsResolutionInEveryFormat) {
  QImage scan(80, 60, QImage::Format_RGB32);
  scan.fill(Qt::gray);
  // 300 dpi is 300 / 0.0254 ≈ 11811 dots per metre; read back, 11811 × 0.0254 ≈ 299.9994, well
  // inside the 0.5 tolerance.
  const int dpm = qRound(300 / 0.0254);
  scan.setDotsPerMeterX(dpm);
  scan.setDotsPerMeterY(dpm);
  ASSERT_TRUE(scan.save(File("scan.tif"), "TIFF"));
  Start({File("scan.tif")});
  TfrmEdit* editor = Active();
  editor->Zoom(TZoomState::zsZoomAs, 1.0);
  Mark(editor, QPoint(5, 5), QPoint(50, 40));
  // The trim makes a new image, which must still carry the scan's resolution into every writer.
  Trigger(C::actTrim);
  for (const char* name : {"out.png", "out.jpg", "out.tif", "out.bmp"}) {
    TfrmMain::WriteImage(File(name), *editor);
    QImageReader reader(File(name));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << name;
    EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 300, 0.5) << name;
    EXPECT_NEAR(back.dotsPerMeterY() * 0.0254, 300, 0.5) << name;
  }
}

}  // namespace
