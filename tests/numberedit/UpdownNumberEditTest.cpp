/*
 * Checks TUpdownNumberEdit, a number edit with a TInnerUpdown of spin buttons. It covers where the
 * buttons sit and how much text margin they take, and how button clicks and arrow keys step the
 * value through the OnUDClick handler. Limits, wrap, veto, read-only mode, auto-repeat and
 * re-creation of deleted buttons are also exercised. The fixture records every OnUDClick call with
 * the allow flag as it arrived, may then overwrite that flag, and counts OnUDChanged. Dialog tests
 * put the edit among default buttons and check that Enter in the edit reaches only an enabled,
 * visible default button.
 */
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <vector>

#include "UpdownNumberEdit.h"
#include "WidgetTestSupport.h"

namespace {

using enum TUpDownDirection;

// One recorded OnUDClick call; the defaulted == lets whole vectors be compared.
struct TUDClick {
  bool AllowChange;
  long double NewValue;
  TUpDownDirection Direction;
  bool operator==(const TUDClick&) const = default;
};

class UpdownNumberEditTest : public ::testing::Test {
 protected:
  UpdownNumberEditTest() {
    // The allow flag is recorded before veto or allowAll change it, so clicks shows what the edit
    // proposed. allowAll is applied last, so it wins if both are set.
    edit.SetOnUDClick([this](TUpdownNumberEdit&, bool& allow, long double v, TUpDownDirection d) {
      clicks.push_back({allow, v, d});
      if (veto) allow = false;
      if (allowAll) allow = true;
    });
    edit.SetOnUDChanged([this](TUpdownNumberEdit&) { ++udChanged; });
  }
  // The zoom dialog's field.
  void ZoomField() {
    edit.SetFigure(0);
    edit.SetIncrement(10);
    edit.SetLimit(true);
    edit.SetMax(400);
    edit.SetMin(20);
    edit.SetMaxIntLength(3);
    edit.SetValue(20);
    edit.SetZeroEnabled(false);
  }
  void Click(TUpDownDirection direction) {
    TInnerUpdown* updown = edit.Updown();
    // Button rectangles are in the updown's own coordinates, so the click is sent to the updown
    // widget.
    QTest::mouseClick(updown, Qt::LeftButton, {}, updown->ButtonRect(direction).center());
  }

  TEditWindow<TUpdownNumberEdit> w;
  TUpdownNumberEdit& edit = *w.Edit;
  std::vector<TUDClick> clicks;
  int udChanged = 0;
  bool veto = false;
  bool allowAll = false;
};

TEST_F(UpdownNumberEditTest, SpinButtonsSitInsideTheRightEdgeAndTheTextStopsShortOfThem) {
  w.Window.resize(200, 80);
  // Lets the resize reach the edit so the buttons are laid out before anything is measured.
  QTest::qWait(10);
  TInnerUpdown* updown = edit.Updown();
  const int extent = edit.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &edit);
  EXPECT_TRUE(updown->isVisible());
  EXPECT_EQ(updown->width(), extent);
  EXPECT_TRUE(edit.rect().contains(updown->geometry()));
  // The buttons' right side lies within 5 pixels of the edit's right edge.
  EXPECT_GT(updown->geometry().right(), edit.width() - 5);
  EXPECT_EQ(edit.textMargins().right(), extent);

  edit.SetOrientation(TUDOrientation::udHorizontal);
  // Horizontal buttons are 10 pixels wider than the scroll bar extent, and the text margin grows
  // with them.
  EXPECT_EQ(updown->width(), extent + 10);
  EXPECT_EQ(edit.textMargins().right(), extent + 10);

  edit.SetVisibleUpdown(false);
  EXPECT_FALSE(updown->isVisible());
  EXPECT_EQ(edit.textMargins().right(), 0);  // the text reaches the frame
  edit.SetVisibleUpdown(true);
  EXPECT_TRUE(updown->isVisible());
  // Showing the buttons again keeps the horizontal width.
  EXPECT_EQ(updown->width(), extent + 10);
}

TEST_F(UpdownNumberEditTest, ZoomFieldStopsAtItsLimits) {
  ZoomField();
  // At the minimum, a down step is proposed as 20 with allow true. OnUDChanged is still raised and
  // the edit is marked modified, although the text stays "20".
  Click(updDown);
  EXPECT_EQ(edit.text(), "20");
  EXPECT_EQ(clicks, (std::vector<TUDClick>{{true, 20, updDown}}));
  EXPECT_EQ(udChanged, 1);
  EXPECT_TRUE(edit.isModified());

  edit.SetValue(395);
  // 395 + 10 would be 405, which is clamped to 400.
  Click(updUp);
  EXPECT_EQ(edit.text(), "400");

  clicks.clear();
  // At 400 an up step can change nothing, so OnUDClick receives allow already false. udChanged
  // stays at the 2 from the two button clicks.
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.text(), "400");
  EXPECT_EQ(clicks, (std::vector<TUDClick>{{false, 400, updUp}}));  // no change: vetoed already
  EXPECT_EQ(udChanged, 2);  // the arrow keys do not raise OnUDChanged
}

TEST_F(UpdownNumberEditTest, VetoInOnUDClickLeavesEverythingAlone) {
  edit.SetValue(5);
  veto = true;
  // Both the button click and the arrow key go through OnUDClick, which is why two calls are
  // recorded.
  Click(updUp);
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edit.text(), "5");
  EXPECT_EQ(edit.Value(), 5);
  EXPECT_FALSE(edit.isModified());
  EXPECT_EQ(udChanged, 0);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(UpdownNumberEditTest, ArrowKeysWrapButButtonsStopAtTheLimit) {
  edit.SetLimit(true);
  edit.SetMax(10);
  edit.SetWrap(true);
  edit.SetValue(10);
  // At the maximum the button leaves the value at 10, while the arrow key wraps it to 0.
  Click(updUp);
  EXPECT_EQ(edit.Value(), 10);
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.Value(), 0);
}

TEST_F(UpdownNumberEditTest, AllowingAVetoedArrowStepAssignsTheSameValueAgain) {
  edit.SetLimit(true);
  edit.SetMax(400);
  w.Enter();
  // "0400" already holds the maximum, so the Up step arrives vetoed. Forcing allow assigns the
  // value again and normalises the text to "400".
  QTest::keyClicks(&edit, "0400");
  allowAll = true;
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_FALSE(clicks.at(0).AllowChange);
  EXPECT_EQ(edit.text(), "400");
}

TEST_F(UpdownNumberEditTest, HiddenButtonsLeaveTheArrowKeysToOnArrowKeyChange) {
  std::vector<TArrowKeyDirection> arrows;
  edit.SetOnArrowKeyChange(
      [&](TNumberEditModel&, TArrowKeyDirection d, long double&) { arrows.push_back(d); });
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_TRUE(arrows.empty());
  // While the buttons are shown, the arrow key goes to OnUDClick only.
  EXPECT_EQ(clicks.size(), 1u);
  edit.SetVisibleUpdown(false);
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(arrows, std::vector{TArrowKeyDirection::adUp});
  EXPECT_EQ(clicks.size(), 1u);
  // Two up steps from 0, one through each route.
  EXPECT_EQ(edit.Value(), 2);
}

TEST_F(UpdownNumberEditTest, AButtonClickBringsTheFocusIntoTheEdit) {
  w.Other->setFocus();
  Click(updUp);
  // The click moves focus from the other widget into the edit before stepping.
  EXPECT_TRUE(edit.hasFocus());
  EXPECT_EQ(edit.text(), "1");
  EXPECT_EQ(edit.selectedText(), "");  // the step replaced the selected text of the entry
}

TEST_F(UpdownNumberEditTest, ReadOnlyIgnoresButtonsButStepsWithArrowKeys) {
  edit.setReadOnly(true);
  // Clicks on a read-only edit never reach OnUDClick.
  Click(updUp);
  EXPECT_EQ(edit.Value(), 0);
  EXPECT_TRUE(clicks.empty());
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.Value(), 1);
}

TEST_F(UpdownNumberEditTest, HoldingAButtonRepeatsUntilReleased) {
  TInnerUpdown* updown = edit.Updown();
  const QPoint up = updown->ButtonRect(updUp).center();
  QTest::mousePress(updown, Qt::LeftButton, {}, up);
  // QTRY_VERIFY cannot fail a GoogleTest test: the wait is checked here.
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit.Value() >= 3; }, 2000));
  QTest::mouseRelease(updown, Qt::LeftButton, {}, up);
  const long double released = edit.Value();
  // 350 ms with no further change shows that repeating stopped on release.
  QTest::qWait(350);
  EXPECT_EQ(edit.Value(), released);
  // Each repeated step raises OnUDChanged once, so counting up from 0 in steps of 1 makes the
  // count equal the final value; for example, four steps reach 4 with udChanged at 4.
  EXPECT_EQ(udChanged, int(released));
}

TEST_F(UpdownNumberEditTest, HorizontalButtonsStepDownOnTheLeft) {
  edit.SetOrientation(TUDOrientation::udHorizontal);
  EXPECT_EQ(edit.Orientation(), TUDOrientation::udHorizontal);
  TInnerUpdown* updown = edit.Updown();
  // x = 2 is at the left end, where the down button sits in the horizontal layout; with no limit,
  // 0 steps to -1.
  QTest::mouseClick(updown, Qt::LeftButton, {}, QPoint(2, updown->height() / 2));
  EXPECT_EQ(edit.Value(), -1);
}

TEST_F(UpdownNumberEditTest, ButtonsFollowEnabledAndComeBackWhenDestroyed) {
  edit.setEnabled(false);
  // Disabling the edit disables its buttons as well.
  EXPECT_FALSE(edit.Updown()->isEnabled());
  edit.setEnabled(true);
  delete edit.Updown();
  EXPECT_EQ(edit.findChild<TInnerUpdown*>(), nullptr);
  // After a resize the edit has a new updown, which findChild locates.
  edit.resize(edit.width() + 10, edit.height());
  auto* updown = edit.findChild<TInnerUpdown*>();
  ASSERT_NE(updown, nullptr);
  EXPECT_TRUE(updown->isVisible());
  Click(updUp);
  EXPECT_EQ(edit.Value(), 1);
}

// A dialog like the program's: the field inside a group box, OK the default button.
class TDialog {
 public:
  TDialog() {
    auto* layout = new QVBoxLayout(&Dialog);
    auto* group = new QGroupBox(&Dialog);
    auto* groupLayout = new QVBoxLayout(group);
    // The edit sits inside a group box, so Enter has to get past the edit's direct parent to reach
    // the dialog's default OK button.
    Edit = new TUpdownNumberEdit(group);
    groupLayout->addWidget(Edit);
    Ok = new QPushButton(QStringLiteral("OK"), &Dialog);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &Dialog);
    Ok->setDefault(true);
    layout->addWidget(group);
    layout->addWidget(Ok);
    layout->addWidget(cancel);
    QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &Dialog, &QDialog::reject);
    // open() shows the dialog without blocking; waiting for activation makes the later key clicks
    // land in it.
    Dialog.open();
    Dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    Edit->setFocus();
  }
  QDialog Dialog;
  TUpdownNumberEdit* Edit;
  QPushButton* Ok;
};

TEST(UpdownNumberEditDialogTest, EnterPressesTheDefaultButton) {
  TDialog d;
  QTest::keyClicks(d.Edit, "42");
  QTest::keyClick(d.Edit, Qt::Key_Return);
  // Return in the edit triggers OK, which accepts and hides the dialog, and the typed text is
  // kept.
  EXPECT_EQ(d.Dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(d.Dialog.isVisible());
  EXPECT_EQ(d.Edit->text(), "42");
}

TEST(UpdownNumberEditDialogTest, EnterWithoutAnEnabledDefaultButtonOnlyReachesOnKeyPress) {
  TDialog d;
  QString keys;
  d.Edit->SetOnKeyPress([&](TNumberEditModel&, QChar& key) { keys += key; });
  d.Ok->setEnabled(false);
  // The keypad Enter key.
  QTest::keyClick(d.Edit, Qt::Key_Enter);
  EXPECT_TRUE(d.Dialog.isVisible());
  // OnKeyPress still sees the key as character 13, but no button acts and the text stays "0".
  EXPECT_EQ(keys, QString(QChar(13)));
  EXPECT_EQ(d.Edit->text(), "0");
}

}  // namespace

namespace {

TEST(UpdownNumberEditDialogTest, EnterSkipsDisabledAndHiddenDefaultButtonsUpTheChain) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* inner = new QWidget(&window);
  auto* innerLayout = new QVBoxLayout(inner);
  auto* edit = new TUpdownNumberEdit(inner);
  auto* disabled = new QPushButton(QStringLiteral("A"), inner);
  auto* hidden = new QPushButton(QStringLiteral("B"), inner);
  auto* outer = new QPushButton(QStringLiteral("C"), &window);
  innerLayout->addWidget(edit);
  innerLayout->addWidget(disabled);
  innerLayout->addWidget(hidden);
  layout->addWidget(inner);
  layout->addWidget(outer);
  std::vector<QString> clicked;
  // All three buttons are marked default. A is disabled and B is hidden, so only C in the outer
  // window responds.
  for (QPushButton* b : {disabled, hidden, outer}) {
    b->setDefault(true);
    QObject::connect(b, &QPushButton::clicked, [&clicked, b] { clicked.push_back(b->text()); });
  }
  disabled->setEnabled(false);
  window.show();
  hidden->hide();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  // Exactly one click, from C.
  EXPECT_EQ(clicked, std::vector<QString>{QStringLiteral("C")});
}

}  // namespace
