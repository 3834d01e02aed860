/*
 * Tests the main window's tool windows and dialogs through the main-window harness: the loupe
 * window, the options, angle and zoom dialogs, the about box and the scan command. Modal dialogs
 * are driven by callbacks registered with WhenModal before the command is triggered. The tests
 * then check the effect on the main window, the active editor and the stored settings. The global
 * form pointers are expected to be null once their window is closed.
 */
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include "ExtIniFile.h"
#include "MainHarness.h"
#include "UpdownNumberEdit.h"
#include "untAngle.h"
#include "untLupe.h"
#include "untOption.h"
#include "untZoom.h"

namespace {

using C = TCommand;

class ToolWindowsTest : public MainTest {
 protected:
  // Clicks the named button on the dialog, and fails the current test instead of dereferencing
  // null if the button is absent. The angle dialog confirms with btnExec.
  static void Ok(QWidget* Dialog, const char* Button = "btnOk") {
    auto* ok = Dialog->findChild<QPushButton*>(QString::fromLatin1(Button));
    ASSERT_NE(ok, nullptr);
    ok->click();
  }
};

TEST_F(ToolWindowsTest, TheLoupeFollowsItsCommandAndThePointer) {
  Start({WriteImage("a.png", QSize(40, 30))});
  ASSERT_TRUE(Act(C::actLoupe)->isChecked()) << "shown by default";
  ASSERT_NE(frmLupe, nullptr);
  TfrmEdit* editor = Active();
  // A pointer move over the editor sets that editor as the loupe's target.
  editor->pbxEditMouseMove(0, 0);
  EXPECT_EQ(frmLupe->Target(), editor);

  Trigger(C::actLoupe);
  EXPECT_FALSE(Act(C::actLoupe)->isChecked());
  EXPECT_EQ(frmLupe, nullptr) << "closing frees the loupe";
  editor->pbxEditMouseMove(3, 3);  // no loupe to feed

  Trigger(C::actLoupe);
  ASSERT_NE(frmLupe, nullptr);
  EXPECT_EQ(frmLupe->Target(), editor) << "a new loupe starts on the active editor";
  // The new loupe is expected at point 0,0, not at the 3,3 sent while no loupe was open.
  EXPECT_EQ(frmLupe->Points(), (TPoint{0, 0}));
}

TEST_F(ToolWindowsTest, ALoupeWithoutAPlaceStandsBesideTheFrameOnlyWhereTheScreenHasRoom) {
  TfrmMain& main = Start();
  const QRect screen = main.screen()->availableGeometry();
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "normal");
    if (maximised) {
      main.showMaximized();
    } else {
      main.showNormal();
      main.setGeometry(screen.left() + 10, screen.top() + 40, 200, 150);
    }
    Idle();
    // Opened afresh without a stored place.
    if (frmLupe != nullptr) Trigger(C::actLoupe);
    // Deleting the stored place makes the loupe choose its own position.
    main.iniMain().DeleteItem("Forms", "frmLupe");
    Trigger(C::actLoupe);
    ASSERT_NE(frmLupe, nullptr);
    // "Beside" means 8 pixels right of the frame, level with the top of the client area.
    const QRect beside(main.frameGeometry().right() + 8, main.geometry().top(), frmLupe->width(),
                       frmLupe->height());
    if (maximised) {
      // When maximised, that spot lies off the available screen, so the loupe must fit fully on
      // the screen instead.
      ASSERT_FALSE(screen.intersects(beside)) << "the frame leaves no room beside it";
      EXPECT_TRUE(screen.contains(frmLupe->geometry()));
    } else {
      EXPECT_EQ(frmLupe->geometry(), beside);
    }
  }
}

TEST_F(ToolWindowsTest, ConfirmedOptionsTakeEffectAtOnce) {
  TfrmMain& main = Start();
  WhenModal([&](QWidget* w) {
    EXPECT_EQ(static_cast<QWidget*>(frmOption), w);
    // 64 out of 255 for the background alpha. OK applies it at once as 0x40 in the colour's top
    // byte and stores it in the settings file.
    w->findChild<QSlider*>(QStringLiteral("trkTrans"))->setValue(64);
    Ok(w);
  });
  Trigger(C::actOption);
  EXPECT_EQ(frmOption, nullptr);
  EXPECT_EQ(main.BackColor(), 0x40FFFFFFu);
  EXPECT_EQ(main.iniMain().ReadInt("Options", "BackAlpha", 255), 64);

  // A cancelled second dialog leaves the colour as it was set.
  CancelDialog();
  Trigger(C::actOption);
  EXPECT_EQ(main.BackColor(), 0x40FFFFFFu);
}

TEST_F(ToolWindowsTest, RotationByATypedAngle) {
  Start({WriteImage("a.png", QSize(100, 50))});
  TfrmEdit* editor = Active();
  WhenModal([&](QWidget* w) {
    EXPECT_EQ(static_cast<QWidget*>(frmAngle), w);
    // Turning by 90 degrees swaps 100x50 to 50x100.
    w->findChild<TUpdownNumberEdit*>(QStringLiteral("edtAngle"))->SetValue(90);
    Ok(w, "btnExec");
  });
  Trigger(C::actRotate);
  EXPECT_EQ(editor->Bitmap()->Image().size(), QSize(50, 100));
  CancelDialog();
  Trigger(C::actRotate);
  // Only the first rotation is on the undo stack.
  EXPECT_EQ(editor->UndoStack().Count(), 1) << "a cancelled dialog turns nothing";
}

TEST_F(ToolWindowsTest, ZoomDialogPreviewsAndCancelTakesItBack) {
  Start({WriteImage("a.png", QSize(100, 50))});
  TfrmEdit* editor = Active();
  editor->Zoom(TZoomState::zsZoomAs, 1.0);
  WhenModal([&](QWidget* w) {
    EXPECT_EQ(static_cast<QWidget*>(frmZoom), w);
    w->findChild<TUpdownNumberEdit*>(QStringLiteral("edtZoom"))->SetValue(250);
    // Entering 250 in the zoom box previews a rate of 2.5 while the dialog is still open.
    EXPECT_EQ(editor->ShowRate(), 2.5) << "the editor shows the rate while choosing";
    qobject_cast<QDialog*>(w)->reject();
  });
  Trigger(C::actZoomAs);
  EXPECT_EQ(editor->ShowRate(), 1.0);
}

}  // namespace

namespace {

TEST_F(ToolWindowsTest, TheAboutBoxNamesTheProgramAndItsVersion) {
  Start();
  WhenModal([&](QWidget* w) {
    QStringList texts;
    for (QLabel* label : w->findChildren<QLabel*>()) texts << label->text();
    const QString all = texts.join(u'\n');
    // The labels, joined together, must name the program and its version.
    EXPECT_TRUE(all.contains("Levelora")) << all.toStdString();
    EXPECT_TRUE(all.contains("6.0.0")) << all.toStdString();
    qobject_cast<QDialog*>(w)->reject();
  });
  Trigger(C::actAbout);
}

}  // namespace

namespace {

TEST_F(ToolWindowsTest, AScanThatCannotStartOpensNothingAndUsesNoNumber) {
  // The test program has no scanner source manager beside it.
  Start();
  // Without a scanner source, the command reports a single error naming the library it needed and
  // opens no editor.
  Trigger(C::actScan);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("TWAIN_32.DLL")) << Errors[0].toStdString();
  EXPECT_EQ(EditorCount(), 0);
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QApplication::clipboard()->setImage(picture);
  // The next new image is still numbered 1, so the failed scan used up no number.
  Trigger(C::actPaste);
  ASSERT_EQ(EditorCount(), 1);
  EXPECT_EQ(Active()->windowTitle(), "新規画像1");
}

}  // namespace
