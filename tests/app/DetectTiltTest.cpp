#include <QMenuBar>
#include <QToolBar>
#include <cmath>

#include "../AccessibleNames.h"
#include "MainHarness.h"
#include "TiltMeasure.h"
#include "TiltPages.h"

namespace {

using C = TCommand;

class DetectTiltTest : public MainTest {
 protected:
  // A small tilted page of text, saved as PNG.
  QString TiltedPage(double Tilt) {
    tiltpages::TScan scan;
    scan.Dpi = 100;
    scan.Tilt = Tilt;
    scan.Seed = 5;
    const QString path = File(QStringLiteral("page%1.png").arg(Tilt));
    EXPECT_TRUE(tiltpages::Scanned(scan).save(path));
    return path;
  }
  // Chooses an item of the open pop-up with its keys, as the user would.
  static void Choose(QMenu* Popup, Qt::Key Submenu, Qt::Key Item) {
    ASSERT_TRUE(Popup->isVisible());
    QTest::keyClick(Popup, Submenu);
    QMenu* open = nullptr;
    for (QAction* a : Popup->actions())
      if (a->menu() && a->menu()->isVisible()) open = a->menu();
    ASSERT_NE(open, nullptr) << "the submenu did not open";
    QTest::keyClick(open, Item);
    Idle();
  }
};

TEST_F(DetectTiltTest, StandsInTheCorrectionMenuAfterTheCorrectionWithoutShortcutOrButton) {
  TfrmMain& main = Start();
  QMenu* revise = nullptr;
  for (QAction* a : main.menuBar()->actions())
    if (a->text() == QStringLiteral("補正(&R)")) revise = a->menu();
  ASSERT_NE(revise, nullptr);
  ASSERT_EQ(revise->actions().size(), 2);
  EXPECT_EQ(revise->actions()[0], Act(C::actRevise));
  EXPECT_EQ(revise->actions()[1], Act(C::actDetectTilt));
  EXPECT_EQ(Act(C::actDetectTilt)->text(), QStringLiteral("傾きの自動検出(&D)"));
  EXPECT_TRUE(Act(C::actDetectTilt)->shortcut().isEmpty());
  for (QToolBar* bar : main.findChildren<QToolBar*>())
    EXPECT_FALSE(bar->actions().contains(Act(C::actDetectTilt))) << bar->objectName().toStdString();
}

TEST_F(DetectTiltTest, EnabledExactlyWhileAnEditorIsActive) {
  TfrmMain& main = Start();
  EXPECT_FALSE(Act(C::actDetectTilt)->isEnabled());
  main.OpenFile(WriteImage("a.png"));
  Idle();
  EXPECT_TRUE(Act(C::actDetectTilt)->isEnabled());
  // A marked rectangle, or correction mode with a marked line, leaves it on.
  Trigger(C::actRevise);
  EXPECT_TRUE(Act(C::actDetectTilt)->isEnabled());
  Trigger(C::actClose);
  EXPECT_FALSE(Act(C::actDetectTilt)->isEnabled());
}

// The whole path: measure, the marked line and its pop-up, the chosen turn, a level picture, undo.
TEST_F(DetectTiltTest, MarksTheMeasuredLineAndItsTurnLevelsThePicture) {
  const struct {
    double tilt;
    Qt::Key submenu;  // the turn that levels it: counter-clockwise for a clockwise tilt
    QAction* (TfrmEdit::*item)() const;
  } cases[] = {{6.3, Qt::Key_L, &TfrmEdit::pmitLeftHorz},
               {-4.2, Qt::Key_R, &TfrmEdit::pmitRightHorz}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tilt);
    Start({TiltedPage(c.tilt)});
    TfrmEdit* editor = Active();
    const QSize before(editor->Bitmap()->Width(), editor->Bitmap()->Height());
    const auto measured = tilt::MeasureTilt(editor->Bitmap()->Image());
    ASSERT_TRUE(measured);

    Trigger(C::actDetectTilt);
    EXPECT_EQ(editor->EditMode(), TEditMode::emRevise);
    EXPECT_TRUE(Act(C::actRevise)->isChecked());
    ASSERT_TRUE(editor->Selected());
    ASSERT_TRUE(editor->ppmRotate()->isVisible());
    // The turn the marked line offers is the measured one, through the middle of the picture.
    // How long the line is depends on which whole-pixel ends match the measured slope best, so
    // it changes with the last digits of the measurement; the line's own tests cover its length.
    const TRotateAngle line = TRotateAngle::Create(editor->Points());
    EXPECT_NEAR(line.Angle, measured->Angle, 0.03);
    const TPoints& p = editor->Points();
    EXPECT_NEAR((p.P1.X + p.P2.X) / 2.0, before.width() / 2.0, 2);
    EXPECT_NEAR((p.P1.Y + p.P2.Y) / 2.0, before.height() / 2.0, 2);
    EXPECT_EQ((editor->*c.item)()->text(),
              QStringLiteral("水平(%1°)(&H)").arg(std::abs(c.tilt), 0, 'f', 1));
    for (C off : {C::actCopy, C::actTrim, C::actMirror, C::actFlip, C::actRotate})
      EXPECT_FALSE(Act(off)->isEnabled());

    Choose(editor->ppmRotate(), c.submenu, Qt::Key_H);
    EXPECT_FALSE(editor->Selected());
    EXPECT_NE(QSize(editor->Bitmap()->Width(), editor->Bitmap()->Height()), before);
    const auto after = tilt::MeasureTilt(editor->Bitmap()->Image());
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->Angle, 0, 0.05);

    Trigger(C::actUndo);
    EXPECT_EQ(QSize(editor->Bitmap()->Width(), editor->Bitmap()->Height()), before);
    editor->SetModified(false);
    Main.reset();
  }
}

TEST_F(DetectTiltTest, APictureWithoutLinesSaysSoAndChangesNothing) {
  const QString clouds = File("clouds.png");
  ASSERT_TRUE(
      tiltpages::Structureless(tiltpages::TStructureless::Clouds, 400, 300, 3).save(clouds));
  Start({clouds});
  TfrmEdit* editor = Active();
  QString told;
  WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    told = box->text();
    EXPECT_EQ(UnnamedAccessibles(box), QStringList());
    ASSERT_EQ(box->buttons().size(), 1);
    box->buttons().front()->click();
  });
  Trigger(C::actDetectTilt);
  EXPECT_EQ(told, QStringLiteral("傾きを検出できませんでした。"));
  EXPECT_EQ(editor->EditMode(), TEditMode::emSelect);
  EXPECT_FALSE(editor->Selected());
  EXPECT_EQ(editor->UndoStack().Count(), 0);
  EXPECT_TRUE(Errors.isEmpty());
}

}  // namespace
