#include <QAbstractScrollArea>
#include <QAccessible>
#include <QLabel>
#include <QStatusBar>

#include "MainHarness.h"
#include "untHelp.h"
#include "untLupe.h"

namespace {

// The roles a screen reader announces by name when it reaches them.
bool AnnouncedByName(QAccessible::Role Role) {
  switch (Role) {
    case QAccessible::MenuBar:
    case QAccessible::MenuItem:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::StaticText:
    case QAccessible::LayeredPane:
    case QAccessible::Dialog:
    case QAccessible::Window:
    case QAccessible::Grouping:
      return true;
    default:
      return false;
  }
}

// Every node under Root that is on screen and has no name although a screen reader would read
// one: the announced roles (a label showing no text has nothing to read), and the painted
// surfaces (leaf widgets without a role of their own), each described by its class and object
// name.
QStringList Unnamed(QAccessibleInterface* Root) {
  QStringList unnamed;
  for (int i = 0; i < Root->childCount(); ++i) {
    QAccessibleInterface* child = Root->child(i);
    if (!child || child->state().invisible) continue;
    const QAccessible::Role role = child->role();
    QObject* object = child->object();
    // A scroll area's viewport and a tool bar's separator are leaves with nothing to tell.
    const bool painted = role == QAccessible::Client && child->childCount() == 0 && object &&
                         !qobject_cast<QAbstractScrollArea*>(object->parent()) &&
                         !object->inherits("QToolBarSeparator");
    const bool blankLabel = role == QAccessible::StaticText && qobject_cast<QLabel*>(object) &&
                            qobject_cast<QLabel*>(object)->text().isEmpty();
    if ((AnnouncedByName(role) || painted) && !blankLabel &&
        child->text(QAccessible::Name).trimmed().isEmpty()) {
      unnamed << QStringLiteral("%1 %2 (role %3)")
                     .arg(object ? object->metaObject()->className() : "?",
                          object ? object->objectName() : QString())
                     .arg(role);
    }
    unnamed << Unnamed(child);
  }
  return unnamed;
}

QStringList Unnamed(QWidget* Window) {
  return Unnamed(QAccessible::queryAccessibleInterface(Window));
}

class AccessibilityTest : public MainTest {
 protected:
  // Answers the next modal dialog by checking its names, then closing it.
  void CheckNamesOfNextDialog(const char* Which) {
    WhenModal([Which](QWidget* w) {
      EXPECT_EQ(Unnamed(w), QStringList()) << Which;
      qobject_cast<QDialog*>(w)->reject();
    });
  }
};

TEST_F(AccessibilityTest, EveryCommandWindowPanelAndDialogControlHasAName) {
  const QString a = WriteImage("a.png");
  TfrmMain& main = Start({a});
  ASSERT_EQ(EditorCount(), 1);
  ASSERT_NE(frmLupe, nullptr);
  EXPECT_EQ(Unnamed(&main), QStringList());
  EXPECT_EQ(Unnamed(frmLupe), QStringList());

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
  EXPECT_EQ(Unnamed(&chooser), QStringList());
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
