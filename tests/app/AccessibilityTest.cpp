/*
 * Checks that the main window, the magnifier, each command dialog, the help chooser, the open
 * dialog's preview pane, the message boxes and the progress window have no control without an
 * accessible name, using UnnamedAccessibles to list any that lack one. Modal dialogs are inspected
 * inside WhenModal callbacks, which run while the dialog is up and then close it so the call that
 * opened it can return. The status bar test also reads each panel's name and description through
 * Qt's accessibility interface.
 */
#include <QElapsedTimer>
#include <QStatusBar>
#include <atomic>
#include <thread>

#include "../AccessibleNames.h"
#include "LongCommand.h"
#include "MainHarness.h"
#include "untHelp.h"
#include "untLupe.h"

namespace {

class AccessibilityTest : public MainTest {
 protected:
  // Answers the next modal dialog by checking its names, then closing it.
  void CheckNamesOfNextDialog(const char* Which) {
    // Which is captured by value as a pointer to a string literal, so it is still valid when the
    // callback runs later.
    WhenModal([Which](QWidget* w) {
      EXPECT_EQ(UnnamedAccessibles(w), QStringList()) << Which;
      // Rejecting closes the dialog so the Trigger that opened it returns; the cast assumes the
      // modal widget is a QDialog.
      qobject_cast<QDialog*>(w)->reject();
    });
  }
};

TEST_F(AccessibilityTest, EveryCommandWindowPanelAndDialogControlHasAName) {
  const QString a = WriteImage("a.png");
  TfrmMain& main = Start({a});
  ASSERT_EQ(EditorCount(), 1);
  ASSERT_NE(frmLupe, nullptr);
  EXPECT_EQ(UnnamedAccessibles(&main), QStringList());
  EXPECT_EQ(UnnamedAccessibles(frmLupe), QStringList());

  CheckNamesOfNextDialog("options");
  Trigger(TCommand::actOption);
  CheckNamesOfNextDialog("zoom");
  Trigger(TCommand::actZoomAs);
  CheckNamesOfNextDialog("angle");
  Trigger(TCommand::actRotate);
  CheckNamesOfNextDialog("about");
  Trigger(TCommand::actAbout);

  // Two empty files give the help chooser something to offer from Dir.
  for (const char* name : {"readme.txt", "manual.pdf"})
    QFile(File(name)).open(QIODevice::WriteOnly);
  TfrmHelp chooser(&main, Dir.path());
  chooser.show();
  EXPECT_EQ(UnnamedAccessibles(&chooser), QStringList());
}

// The pane the program adds to Qt's file dialog; the dialog's own controls are Qt's.
TEST_F(AccessibilityTest, TheOpenDialogNamesEveryControlAndItsPreviewWhileItShowsAPicture) {
  const QString a = WriteImage("a.png");
  TfrmMain& main = Start();
  // Starts non-empty so that, if the dialog never appears, the final comparison fails and shows
  // this text.
  QStringList unnamed{QStringLiteral("the dialog never showed")};
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // Emitting currentChanged with a picture puts it in the preview, so the pane is checked while
    // it shows an image.
    emit dialog->currentChanged(a);
    QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(main.dlgOpen().Preview());
    EXPECT_EQ(pane->role(), QAccessible::Graphic);
    unnamed = UnnamedAccessibles(dialog);
    dialog->reject();
  });
  Trigger(TCommand::actOpen);
  EXPECT_EQ(unnamed, QStringList());
}

// The real boxes, not the answers the harness gives in their place.
TEST_F(AccessibilityTest, TheQuestionErrorInformationAndProgressWindowsNameEveryControl) {
  // Clearing the handlers lets the real boxes come up instead of the harness answers, so WhenModal
  // sees them.
  SetQuestionBoxHandler(nullptr);
  SetErrorBoxHandler(nullptr);
  CheckNamesOfNextDialog("question");
  AskQuestion(nullptr, QStringLiteral("a.pngは変更されています。保存しますか?"), TAnswer::anYes,
              true);
  CheckNamesOfNextDialog("error");
  ShowErrorBox(QStringLiteral("a.pngに書き込めません"));
  SetInformationBoxHandler(nullptr);
  CheckNamesOfNextDialog("information");
  ShowInformation(nullptr, QStringLiteral("傾きを検出できませんでした。"));

  // Work that looks long at once brings its progress window up after half a second.
  QStringList progress{QStringLiteral("the progress window never showed")};
  // Atomic because the work body polls it while the modal callback sets it.
  std::atomic<bool> walked = false;
  WhenModal([&](QWidget* w) {
    progress = UnnamedAccessibles(w);
    walked = true;
  });
  RunLongCommand(nullptr, QStringLiteral("保存しています…"), [&](TWorkProgress& Progress) {
    // A total of 1000 with one step done makes the work look long at once; the loop then keeps it
    // running until the progress window has been checked or ten seconds pass.
    Progress.SetTotal(1000);
    Progress.Advance(1);
    QElapsedTimer clock;
    clock.start();
    while (!walked && clock.elapsed() < 10000)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  EXPECT_EQ(progress, QStringList());
}

TEST_F(AccessibilityTest, StatusPanelsAreReadAsTheirTextAndWhatTheyTell) {
  Start({WriteImage("a.png", QSize(60, 40))});
  auto* status = Active()->findChild<QStatusBar*>();
  ASSERT_NE(status, nullptr);
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(status);
  EXPECT_EQ(bar->text(QAccessible::Name), "ステータスバー");
  QStringList texts, meanings;
  for (int i = 0; i < bar->childCount(); ++i) {
    texts << bar->child(i)->text(QAccessible::Name);
    meanings << bar->child(i)->text(QAccessible::Description);
  }
  // Pointer position and selection panels are empty at start, the zoom panel matches StatusText(1)
  // and the size panel shows the 60×40 picture.
  EXPECT_EQ(texts, QStringList({"", Active()->StatusText(1), "60×40", ""}));
  EXPECT_EQ(meanings, QStringList({"ポインターの位置", "表示倍率", "画像のサイズ", "指定範囲"}));
}

}  // namespace
