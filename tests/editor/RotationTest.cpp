/*
 * Drives an editor window through its rotation workflow with simulated clicks and direct calls. In
 * revise mode two clicks mark a line, and the pop-up menu offers four turns derived from that
 * line's angle. Choosing one turns the bitmap, re-zooms it at the same rate and pushes one undo
 * snapshot. The fixture counts the window's select notifications, so a test can tell when a marked
 * line was cleared. Other tests cover select mode's band rectangle, undo removing a mark before a
 * snapshot, and a turn that fails for lack of pixel memory.
 */
#include <QMenu>

#include "EditorHarness.h"
#include "ErrorGuard.h"
#include "PixelMemory.h"

namespace {

class RotationTest : public EditorTest {
 protected:
  // Builds an editor at rate 1.0 so widget points equal image pixels, puts it in revise mode, and
  // counts each select notification in Selects.
  TfrmEdit* Revising(const QImage& Image) {
    TfrmEdit* editor = NewEditor(Image);
    editor->Zoom(TZoomState::zsZoomAs, 1.0);
    editor->SetEditMode(TEditMode::emRevise);
    editor->SetOnSelect([this](TfrmEdit*) { ++Selects; });
    return editor;
  }
  // Presses and releases the left button at one point of the picture widget; in revise mode each
  // such click supplies one end of the line.
  static void Click(TfrmEdit* Editor, QPoint P) {
    QTest::mousePress(Editor->pbxEdit(), Qt::LeftButton, {}, P);
    QTest::mouseRelease(Editor->pbxEdit(), Qt::LeftButton, {}, P);
  }
  // Read before and after an action to tell how many select notifications that action caused.
  int Selects = 0;
};

TEST_F(RotationTest, TwoClicksOfferFourTurnsAndTheChosenOneTurnsTheImage) {
  // The corners of the enlarged canvas lie outside the turned picture and should take this colour.
  Host.Back = 0xFF00FF00;
  TfrmEdit* editor = Revising(Pattern(640, 480));
  // QTest takes the point (0, 0) for "the middle of the widget": the same line one pixel lower.
  Click(editor, QPoint(1, 1));
  EXPECT_FALSE(editor->Selected());
  EXPECT_FALSE(editor->ppmRotate()->isVisible());
  // With the first end at (1, 1) the line runs 100 across and 10 down, a slope of 0.1, so the
  // turns below are atan(0.1) ≈ 5.7° and its complements to 90° and 180°.
  Click(editor, QPoint(101, 11));
  ASSERT_TRUE(editor->Selected());
  EXPECT_TRUE(editor->ppmRotate()->isVisible());
  EXPECT_EQ(editor->pmitLeftHorz()->text(), "水平(5.7°)(&H)");
  EXPECT_EQ(editor->pmitLeftVert()->text(), "垂直(95.7°)(&V)");
  EXPECT_EQ(editor->pmitRightHorz()->text(), "水平(174.3°)(&H)");
  EXPECT_EQ(editor->pmitRightVert()->text(), "垂直(84.3°)(&V)");

  editor->pmitLeftHorz()->trigger();
  editor->ppmRotate()->hide();
  EXPECT_FALSE(editor->Selected());
  // Turning 640×480 by 5.71° needs 640·cos + 480·sin ≈ 636.8 + 47.8 ≈ 685 across and 640·sin +
  // 480·cos ≈ 63.7 + 477.6 ≈ 541 down.
  EXPECT_EQ(editor->Bitmap()->Width(), 685);
  EXPECT_EQ(editor->Bitmap()->Height(), 541);
  EXPECT_EQ(editor->Bitmap()->Image().pixel(0, 0), 0xFF00FF00u) << "the host's background";
  EXPECT_EQ(editor->StatusText(2), "685×541");
  EXPECT_EQ(editor->pbxEdit()->size(), QSize(685, 541)) << "re-zoomed at the same rate";
  EXPECT_TRUE(editor->Modified());
  EXPECT_EQ(editor->UndoStack().Count(), 1);
  EXPECT_EQ(Host.UndoChangedCalls, 1);
}

TEST_F(RotationTest, ClosingThePopupWithoutAChoiceLeavesTheLineMarked) {
  TfrmEdit* editor = Revising(Pattern(200, 100));
  Click(editor, QPoint(10, 10));
  Click(editor, QPoint(90, 30));
  // Hiding the menu without a choice keeps the line, and the mark alone is enough for CanUndo.
  editor->ppmRotate()->hide();
  EXPECT_TRUE(editor->Selected());
  EXPECT_TRUE(editor->CanUndo());
  const int before = Selects;
  // Cancel clears the line with exactly one select notification and pushes no snapshot.
  editor->pmitRotateCancel()->trigger();
  EXPECT_FALSE(editor->Selected());
  EXPECT_EQ(Selects, before + 1);
  EXPECT_EQ(editor->UndoStack().Count(), 0);
}

TEST_F(RotationTest, SelectModeDragsARectangleDrawnInTheBandColour) {
  Host.Band = 0x000000FF;  // red, as 0x00BBGGRR
  QImage white(100, 60, QImage::Format_RGB32);
  white.fill(Qt::white);
  TfrmEdit* editor = NewEditor(white);
  editor->Zoom(TZoomState::zsZoomAs, 1.0);
  // Drives the mouse handlers directly with widget coordinates; at rate 1.0 these are picture
  // pixels.
  editor->pbxEditMouseDown(Qt::LeftButton, Qt::LeftButton, 10, 10);
  editor->pbxEditMouseMove(50, 40);
  // While dragging, status panel 3 shows both corners; the release below empties it.
  EXPECT_EQ(editor->StatusText(3), "(10, 10)-(50, 40)");
  editor->pbxEditMouseUp(Qt::LeftButton, 50, 40);
  EXPECT_TRUE(editor->Selected());
  EXPECT_EQ(editor->StatusText(3), "");
  const QImage view = editor->pbxEdit()->grab().toImage();
  // (10, 25) lies on the left edge and (30, 10) on the top edge, while (30, 25) is inside the box.
  EXPECT_EQ(view.pixel(10, 25), qRgb(255, 0, 0));
  EXPECT_EQ(view.pixel(30, 10), qRgb(255, 0, 0));
  EXPECT_EQ(view.pixel(30, 25), qRgb(255, 255, 255)) << "an outline, not a filled box";

  // A new press first clears the old rectangle.
  int selectsSeen = 0;
  editor->SetOnSelect([&](TfrmEdit* e) {
    ++selectsSeen;
    EXPECT_FALSE(e->Selected());
  });
  // The callback itself asserts that the old rectangle is already gone when it runs.
  editor->pbxEditMouseDown(Qt::LeftButton, Qt::LeftButton, 70, 20);
  EXPECT_EQ(selectsSeen, 1);
}

TEST_F(RotationTest, UndoRemovesTheMarkFirstThenTheLastSnapshotAtTheSameRate) {
  TfrmEdit* editor = NewEditor(Pattern(100, 50));
  editor->SetModified(false);
  EXPECT_FALSE(editor->CanUndo());
  // Rotate(90) on 100×50 gives a 50-wide picture and leaves one snapshot of the 100-wide original
  // on the undo stack.
  editor->Rotate(90);
  // The rate changes after the turn, so the restored snapshot must be shown at 2.0, not at the
  // rate in force when it was taken.
  editor->Zoom(TZoomState::zsZoomAs, 2.0);
  editor->pbxEditMouseDown(Qt::LeftButton, Qt::LeftButton, 2, 2);
  editor->pbxEditMouseUp(Qt::LeftButton, 40, 40);
  ASSERT_TRUE(editor->Selected());

  editor->Undo();
  EXPECT_FALSE(editor->Selected());
  EXPECT_EQ(editor->Bitmap()->Width(), 50) << "the first undo only removes the mark";
  editor->Undo();
  EXPECT_EQ(editor->Bitmap()->Width(), 100);
  EXPECT_EQ(editor->ShowRate(), 2.0);
  // 100×50 at rate 2.0 gives a 200×100 widget.
  EXPECT_EQ(editor->pbxEdit()->size(), QSize(200, 100));
  EXPECT_EQ(editor->StatusText(2), "100×50");
  EXPECT_TRUE(editor->Modified()) << "undo leaves Modified as it was";
  EXPECT_FALSE(editor->CanUndo());
}

// The window hands the document its host's colour and, when a turn fails, keeps its picture and
// panels; through the pop-up the line is used up all the same, and the host hears of it.
TEST_F(RotationTest, ATurnThatFailsLeavesTheWindowAsItWasButUsesUpTheLine) {
  QStringList errors;
  SetErrorBoxHandler([&](const QString& text) { errors << text; });
  TfrmEdit* editor = Revising(Pattern(300, 200));
  editor->SetModified(false);
  const imaging::TGPBitmap* before = editor->Bitmap();
  {
    // A cap equal to what is already in use leaves no room for any new picture, so both the direct
    // turn and the menu turn fail.
    const imaging::TPixelMemoryLimit cap(imaging::PixelMemory::InUse());
    // Called directly, the failure reaches the caller as an exception and the host is not told
    // anything.
    EXPECT_ANY_THROW(editor->Rotate(10));
    EXPECT_EQ(Host.UndoChangedCalls, 0);
    Click(editor, QPoint(10, 10));
    Click(editor, QPoint(90, 30));
    editor->ppmRotate()->hide();
    ASSERT_TRUE(editor->Selected());
    const int selects = Selects;
    // From the menu the failure is caught and shown in one error box, yet the line is still
    // cleared and the host told.
    editor->pmitRightHorz()->trigger();
    EXPECT_EQ(Selects, selects + 1);
  }
  SetErrorBoxHandler(nullptr);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("メモリが足りません")) << errors[0].toStdString();
  // Comparing pointers shows the window still holds the very bitmap it had before.
  EXPECT_EQ(editor->Bitmap(), before);
  EXPECT_EQ(editor->StatusText(2), "300×200");
  EXPECT_EQ(editor->pbxEdit()->size(), QSize(300, 200));
  EXPECT_FALSE(editor->Modified());
  EXPECT_EQ(editor->UndoStack().Count(), 0);
  EXPECT_FALSE(editor->Selected());
  EXPECT_FALSE(editor->CanUndo());
  EXPECT_EQ(Host.UndoChangedCalls, 1) << "told that the line no longer counts for undo";
}

}  // namespace
