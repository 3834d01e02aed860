/*
 * Checks which frame commands are enabled or checked as editors open, mark, trim, undo, rotate,
 * switch and close, and what the shortcuts and window-arrangement commands do. Enabled reads every
 * action by command number, so a test compares the whole enabled set at once. Key sends a key to
 * the frame and lets it fall idle. Drag marks a rectangle through the editor's mouse handlers in
 * widget coordinates, which equal image pixels at zoom 1. Some tests call frmEditActivate directly
 * because undo counts a fresh mark only once the editor is activated again.
 */
#include <QMdiSubWindow>
#include <set>

#include "MainHarness.h"
#include "PixelMemory.h"
#include "TGPBitmap.h"

namespace {

using C = TCommand;

// Walks command numbers 0 to kCommandCount − 1 and keeps those whose action is enabled; the set's
// own ordering makes the comparison ignore the order found.
std::set<TCommand> Enabled(const TfrmMain& main) {
  std::set<TCommand> result;
  for (int i = 0; i < kCommandCount; ++i)
    if (main.Action(static_cast<TCommand>(i))->isEnabled()) result.insert(static_cast<TCommand>(i));
  return result;
}

class EnablingTest : public MainTest {
 protected:
  void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(Main.get(), static_cast<Qt::Key>(Key), Modifiers);
    Idle();
  }
  void Drag(TfrmEdit* Editor, QPoint From, QPoint To) {
    Editor->pbxEditMouseDown(Qt::LeftButton, Qt::LeftButton, From.x(), From.y());
    Editor->pbxEditMouseMove(To.x(), To.y());
    Editor->pbxEditMouseUp(Qt::LeftButton, To.x(), To.y());
  }
};

TEST_F(EnablingTest, FreshStartOffersOnlyTheCommandsThatNeedNoImage) {
  TfrmMain& main = Start();
  const std::set<TCommand> expected = {C::actOpen,  C::actScan,  C::actSelectTwain, C::actOption,
                                       C::actExit,  C::actPaste, C::actLoupe,       C::actRevise,
                                       C::actShowHelp, C::actAbout};
  EXPECT_EQ(Enabled(main), expected);
  // With no editor, the save and undo keys must open nothing.
  Key(Qt::Key_S, Qt::ControlModifier);
  Key(Qt::Key_U, Qt::ControlModifier);
  EXPECT_TRUE(Answers.empty());
  EXPECT_FALSE(Act(C::actRevise)->isChecked());
  Key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(Act(C::actRevise)->isChecked()) << "with no editor Ctrl+R only flips the check";

  // A newly opened editor starts in selection mode, and the check follows it, clearing the earlier
  // Ctrl+R.
  main.OpenFile(WriteImage("a.png"));
  Idle();
  EXPECT_FALSE(Act(C::actRevise)->isChecked()) << "the new editor is in selection mode";
  EXPECT_EQ(Active()->EditMode(), TEditMode::emSelect);
}

TEST_F(EnablingTest, RectangleTrimAndUndoFollowTheirRules) {
  TfrmMain& main = Start({WriteImage("a.png", QSize(60, 40))});
  TfrmEdit* editor = Active();
  editor->Zoom(TZoomState::zsZoomAs, 1.0);
  // A 20 × 15 mark on the 60 × 40 picture turns copy and trim on and leaves the whole-picture
  // edits off.
  Drag(editor, QPoint(10, 5), QPoint(30, 20));
  EXPECT_TRUE(Act(C::actCopy)->isEnabled());
  EXPECT_TRUE(Act(C::actTrim)->isEnabled());
  for (C c : {C::actMirror, C::actFlip, C::actRotate}) EXPECT_FALSE(Act(c)->isEnabled());
  EXPECT_FALSE(Act(C::actUndo)->isEnabled()) << "a selection does not refresh undo";
  main.frmEditActivate(editor);
  EXPECT_TRUE(Act(C::actUndo)->isEnabled()) << "activation counts the mark";

  // Ctrl+X trims to the mark; with no mark left, trim goes off and the edits come back.
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(editor->Bitmap()->Width(), 20);
  EXPECT_EQ(editor->Bitmap()->Height(), 15);
  EXPECT_TRUE(Act(C::actUndo)->isEnabled());
  for (C c : {C::actMirror, C::actFlip, C::actRotate}) EXPECT_TRUE(Act(c)->isEnabled());
  EXPECT_FALSE(Act(C::actTrim)->isEnabled());

  // Ctrl+U undoes the trim, restoring width 60 and emptying the stack, so undo goes off.
  Key(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(editor->Bitmap()->Width(), 60);
  EXPECT_FALSE(Act(C::actUndo)->isEnabled());
}

TEST_F(EnablingTest, CorrectionCheckFollowsTheActiveEditor) {
  TfrmMain& main = Start({WriteImage("a.png"), WriteImage("b.png")});
  auto windows = main.MdiArea()->subWindowList(QMdiArea::CreationOrder);
  auto* a = qobject_cast<TfrmEdit*>(windows[0]);
  auto* b = qobject_cast<TfrmEdit*>(windows[1]);
  ASSERT_EQ(Active(), b);
  // The correction mode belongs to each editor: set on b, it is absent on a, and the check shows
  // whichever editor is active.
  Key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(Act(C::actRevise)->isChecked());
  EXPECT_EQ(b->EditMode(), TEditMode::emRevise);
  main.MdiArea()->setActiveSubWindow(a);
  Idle();
  EXPECT_FALSE(Act(C::actRevise)->isChecked());
  EXPECT_EQ(a->EditMode(), TEditMode::emSelect);
  main.MdiArea()->setActiveSubWindow(b);
  Idle();
  EXPECT_TRUE(Act(C::actRevise)->isChecked());
}

TEST_F(EnablingTest, ACompletedCorrectionLineRefusesCopyTrimAndTheEdits) {
  Start({WriteImage("a.png", QSize(200, 100))});
  TfrmEdit* editor = Active();
  editor->Zoom(TZoomState::zsZoomAs, 1.0);
  Key(Qt::Key_R, Qt::ControlModifier);
  const bool undoBefore = Act(C::actUndo)->isEnabled();
  // In correction mode each click is a press and a release at one point; two points complete a
  // line, which counts as a selection.
  for (QPoint p : {QPoint(10, 10), QPoint(90, 20)}) {
    editor->pbxEditMouseDown(Qt::LeftButton, Qt::LeftButton, p.x(), p.y());
    editor->pbxEditMouseUp(Qt::LeftButton, p.x(), p.y());
  }
  ASSERT_TRUE(editor->Selected());
  // The completed line leaves the rotation pop-up showing; it is hidden so the enabled states are
  // read without it.
  editor->ppmRotate()->hide();
  for (C c : {C::actCopy, C::actTrim, C::actMirror, C::actFlip, C::actRotate})
    EXPECT_FALSE(Act(c)->isEnabled());
  // Drawing the line changes no undo state.
  EXPECT_EQ(Act(C::actUndo)->isEnabled(), undoBefore);
}

TEST_F(EnablingTest, ARotationFromThePopUpThatFailsLeavesTheCommandsForAnUnmarkedPicture) {
  TfrmMain& main = Start({WriteImage("a.png", QSize(200, 100))});
  TfrmEdit* editor = Active();
  editor->Zoom(TZoomState::zsZoomAs, 1.0);
  Key(Qt::Key_R, Qt::ControlModifier);
  for (QPoint p : {QPoint(10, 10), QPoint(90, 20)}) {
    editor->pbxEditMouseDown(Qt::LeftButton, Qt::LeftButton, p.x(), p.y());
    editor->pbxEditMouseUp(Qt::LeftButton, p.x(), p.y());
  }
  // Refreshes the commands so that undo counts the line as a mark.
  main.frmEditActivate(editor);
  ASSERT_TRUE(Act(C::actUndo)->isEnabled()) << "the mark counts for undo";
  // No memory for the turned canvas: 反時計回りに回転(&L), then 水平(&H), by their keys.
  {
    // A cap at what is in use now leaves nothing for a new canvas, and the limit lifts when the
    // block ends.
    const imaging::TPixelMemoryLimit cap(imaging::PixelMemory::InUse());
    QTest::keyClick(editor->ppmRotate(), Qt::Key_L);
    QWidget* submenu = QApplication::activePopupWidget();
    // L must open a submenu, a pop-up other than ppmRotate, before H is sent to it.
    ASSERT_NE(submenu, editor->ppmRotate());
    QTest::keyClick(submenu, Qt::Key_H);
  }
  Idle();
  // The failure is reported once and leaves an unmarked picture with no snapshot: undo and trim
  // are off, copy and the edits on.
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_FALSE(editor->Selected());
  EXPECT_EQ(editor->UndoStack().Count(), 0);
  EXPECT_FALSE(Act(C::actUndo)->isEnabled());
  for (C c : {C::actCopy, C::actMirror, C::actFlip, C::actRotate}) EXPECT_TRUE(Act(c)->isEnabled());
  EXPECT_FALSE(Act(C::actTrim)->isEnabled());
}

TEST_F(EnablingTest, SwitchingEditorsDeactivatesTheOldOneFirst) {
  TfrmMain& main = Start({WriteImage("a.png")});
  TfrmEdit* a = Active();
  std::vector<std::string> order;
  // The replacement handler records the call and then forwards it to frmEditDeactivate, so the
  // frame still does its deactivation work.
  a->SetOnDeactivate([&](TfrmEdit* e) {
    order.push_back("deactivate a");
    main.frmEditDeactivate(e);
  });
  // Opening b must deactivate a before anything else is recorded, and Save being enabled
  // afterwards shows that a's deactivation left the commands on.
  main.OpenFile(WriteImage("b.png"));
  Idle();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "deactivate a");
  EXPECT_TRUE(Act(C::actSave)->isEnabled()) << "the new editor's image enabled the commands";
  EXPECT_EQ(Active()->windowTitle(), "b.png");
}

TEST_F(EnablingTest, ClosingEveryEditorDisablesTheEditorAndWindowCommands) {
  Start({WriteImage("a.png"), WriteImage("b.png"), WriteImage("c.png")});
  EXPECT_TRUE(Act(C::actWinCascade)->isEnabled());
  // The three editors are unmodified, so closing them asks nothing; afterwards every editor
  // command and window command is off.
  for (int i = 0; i < 3; ++i) Trigger(C::actClose);
  EXPECT_EQ(EditorCount(), 0);
  for (C c : {C::actSave, C::actClose, C::actSaveAs, C::actUndo, C::actCopy, C::actTrim,
              C::actMirror, C::actFlip, C::actRotate, C::actZoomSame, C::actZoomAll, C::actZoomIn,
              C::actZoomOut, C::actZoomAs, C::actFitWindow, C::actRevise, C::actDetectTilt, C::actWinCascade,
              C::actWinTileHorz, C::actWinTileVert, C::actWinArrange})
    EXPECT_FALSE(Act(c)->isEnabled()) << QString::fromUtf16(CommandInfo(c).Caption).toStdString();
}

TEST_F(EnablingTest, ZoomShortcuts) {
  Start({WriteImage("a.png", QSize(50, 50))});
  TfrmEdit* editor = Active();
  // Ctrl+Z sets rate 1.0 and F4 steps to 1.2; the two Shift+F4 steps must land exactly on the
  // double 0.8, because EXPECT_EQ allows no tolerance.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->ShowRate(), 1.0);
  Key(Qt::Key_F4);
  EXPECT_EQ(editor->ShowRate(), 1.2);
  Key(Qt::Key_F4, Qt::ShiftModifier);
  Key(Qt::Key_F4, Qt::ShiftModifier);
  EXPECT_EQ(editor->ShowRate(), 0.8) << "steps in extended precision, one rounding each";
}

TEST_F(EnablingTest, TilingFillsTheFrameInBothDirections) {
  TfrmMain& main = Start({WriteImage("a.png"), WriteImage("b.png")});
  // Tiling is measured against the MDI viewport once the resize has been laid out.
  main.resize(800, 600);
  Idle();
  const QRect area = main.MdiArea()->viewport()->rect();
  const auto windows = main.MdiArea()->subWindowList(QMdiArea::CreationOrder);
  // Horizontal tiling stacks the two editors at full width, their heights adding up to the
  // viewport's, with the second starting where the first ends.
  Trigger(C::actWinTileHorz);
  for (QMdiSubWindow* w : windows) EXPECT_EQ(w->width(), area.width());
  EXPECT_EQ(windows[0]->height() + windows[1]->height(), area.height());
  EXPECT_EQ(windows[1]->y(), windows[0]->height());
  Trigger(C::actWinTileVert);
  for (QMdiSubWindow* w : windows) EXPECT_EQ(w->height(), area.height());
  EXPECT_EQ(windows[0]->width() + windows[1]->width(), area.width());
  // Minimized editors are lined up along the viewport's bottom edge, the second starting where the
  // first ends.
  for (QMdiSubWindow* w : windows) w->showMinimized();
  Trigger(C::actWinArrange);
  for (QMdiSubWindow* w : windows) EXPECT_EQ(w->geometry().bottom(), area.bottom());
  EXPECT_EQ(windows[1]->x(), windows[0]->width());
}

}  // namespace

namespace {

TEST_F(EnablingTest, EveryShortcutIsACommandsOrCtrlF4ThatClosesTheActiveEditor) {
  TfrmMain& main = Start({WriteImage("a.png"), WriteImage("b.png")});
  // What the user can press, over every action of the frame and its editors' window menus.
  QStringList shortcuts;
  // Collects the shortcuts of every action whose owning widget, past any menus, is in the frame's
  // window.
  for (QAction* action : main.findChildren<QAction*>()) {
    // The keys of the file dialogs' own actions work only in those dialogs.
    auto* owner = qobject_cast<QWidget*>(action->parent());
    while (qobject_cast<QMenu*>(owner)) owner = owner->parentWidget();
    if (!owner || owner->window() != &main) continue;
    for (const QKeySequence& key : action->shortcuts())
      shortcuts << key.toString(QKeySequence::PortableText);
  }
  shortcuts.sort();
  QStringList expected = {"Ctrl+O", "Ctrl+S", "Ctrl+U", "Ctrl+C",    "Ctrl+V", "Ctrl+X",
                          "Ctrl+Z", "F4",     "Shift+F4", "Ctrl+R", "Ctrl+H"};
  // Each editor's window menu has its own Ctrl+F4, so two editors add two.
  for (int editor = 0; editor < EditorCount(); ++editor) expected << "Ctrl+F4";
  expected.sort();
  EXPECT_EQ(shortcuts, expected);

  // An ASSERT in this lambda returns only from the lambda, so the test goes on after a failed
  // activation.
  auto press = [this](int Key) {
    // The frame has the keys again after a question, as when its box closes on a desktop.
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Key), Qt::ControlModifier);
    Idle();
  };
  TfrmEdit* b = Active();
  ASSERT_EQ(b->windowTitle(), "b.png");
  // Ctrl+W closes nothing, and Ctrl+Tab moves to the other editor and back again.
  press(Qt::Key_W);
  EXPECT_EQ(EditorCount(), 2) << "Ctrl+W closes nothing";
  press(Qt::Key_Tab);
  EXPECT_EQ(Active()->windowTitle(), "a.png") << "Ctrl+Tab goes to the other editor";
  press(Qt::Key_Tab);
  ASSERT_EQ(Active(), b);

  // A modified editor asks before it closes: Cancel keeps both editors, and No closes b unsaved
  // and leaves a in front.
  b->SetModified(true);
  Answer(TAnswer::anCancel);
  press(Qt::Key_F4);
  EXPECT_EQ(Questions, QStringList{"b.pngは変更されています。保存しますか？"});
  EXPECT_EQ(EditorCount(), 2);
  Answer(TAnswer::anNo);
  press(Qt::Key_F4);
  EXPECT_EQ(EditorCount(), 1);
  EXPECT_EQ(Active()->windowTitle(), "a.png");
}

}  // namespace
