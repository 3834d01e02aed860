#include <QStatusBar>

#include "../AccessibleNames.h"
#include "MainHarness.h"
#include "untHelp.h"
#include "untLupe.h"

namespace {

class AccessibilityTest : public MainTest {
 protected:
  // Answers the next modal dialog by checking its names, then closing it.
  void CheckNamesOfNextDialog(const char* Which) {
    WhenModal([Which](QWidget* w) {
      EXPECT_EQ(UnnamedAccessibles(w), QStringList()) << Which;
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

  for (const char* name : {"readme.txt", "manual.pdf"})
    QFile(File(name)).open(QIODevice::WriteOnly);
  TfrmHelp chooser(&main, Dir.path());
  chooser.show();
  EXPECT_EQ(UnnamedAccessibles(&chooser), QStringList());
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
  EXPECT_EQ(texts, QStringList({"", Active()->StatusText(1), "60×40", ""}));
  EXPECT_EQ(meanings, QStringList({"ポインターの位置", "表示倍率", "画像のサイズ", "指定範囲"}));
}

}  // namespace
