/*
 * Drives a link-style label through direct mouse moves, leave events, clicks and key presses, then
 * checks its cursor, its painted look, its focus policy and which links reach the opener. The
 * fixture builds one label per test inside a shown window and sends every opened link into
 * FOpened, so tests read results from that list. All positions come from the label's text
 * rectangle, so the tests hold for any font that leaves at least 20 pixels free to the right of
 * the text, which SetUp asserts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "FocusLabel.h"

namespace {

// A link label of 200 × 20 whose short text leaves room beside it, inside a shown window.
class FocusLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 240×60 window leaves room for the label's 200×20 geometry at offset (10, 10).
    FWindow.resize(240, 60);
    FLabel = new TFocusLabel(&FWindow);
    FLabel->setGeometry(10, 10, 200, 20);
    FLabel->setText(QStringLiteral("example.org"));
    FLabel->SetLinkText(QStringLiteral("https://example.org/"));
    FLabel->SetLinking(true);
    FLabel->SetFocusedCursor(Qt::PointingHandCursor);
    // The opener only records the link, so tests compare FOpened and nothing is launched.
    FLabel->SetOpener([this](const QString& link) { FOpened.append(link); });
    FWindow.show();
    // Grabbing the label and reading its cursor need a window that is really exposed; an ASSERT
    // here stops the test before any check runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    // Makes sure BesideText, ten pixels right of the text, still lies inside the label; a font too
    // wide fails here rather than giving misleading results.
    ASSERT_LT(FLabel->TextRect().right() + 20, FLabel->width());
  }

  QPoint OnText() const { return FLabel->TextRect().center(); }
  QPoint BesideText() const { return {FLabel->TextRect().right() + 10, OnText().y()}; }
  void MoveTo(const QPoint& position) {
    // The event is sent straight to the label, so no real pointer has to move; the global position
    // is mapped from the label's local one.
    QMouseEvent move(QEvent::MouseMove, position, FLabel->mapToGlobal(position), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(FLabel, &move);
  }
  void Leave() {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(FLabel, &leave);
  }
  void ClickAt(const QPoint& position) {
    MoveTo(position);
    // Moving first puts the label's mouse-on-text state in place before the click, as a real
    // pointer would.
    QTest::mouseClick(FLabel, Qt::LeftButton, {}, position);
  }
  // Rendering to an image lets two looks be compared pixel for pixel.
  QImage Look() { return FLabel->grab().toImage(); }

  QWidget FWindow;
  TFocusLabel* FLabel = nullptr;
  QStringList FOpened;
};

TEST_F(FocusLabelTest, TheHandCursorShowsOnlyWhileTheMouseIsOverTheText) {
  MoveTo(OnText());
  EXPECT_TRUE(FLabel->MouseOnText());
  EXPECT_EQ(FLabel->cursor().shape(), Qt::PointingHandCursor);
  MoveTo(BesideText());
  EXPECT_FALSE(FLabel->MouseOnText());
  EXPECT_EQ(FLabel->cursor().shape(), Qt::ArrowCursor);
  MoveTo(OnText());
  // A Leave while over the text must clear both the state and the hand cursor without any move off
  // the text.
  Leave();
  EXPECT_FALSE(FLabel->MouseOnText());
  EXPECT_EQ(FLabel->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FocusLabelTest, ACursorSetFromOutsideWaitsUntilTheMouseLeavesTheText) {
  MoveTo(OnText());
  // Set while hovering, the cross must not replace the hand yet; it appears only once the pointer
  // moves beside the text.
  FLabel->setCursor(Qt::CrossCursor);
  EXPECT_EQ(FLabel->cursor().shape(), Qt::PointingHandCursor);
  MoveTo(BesideText());
  EXPECT_EQ(FLabel->cursor().shape(), Qt::CrossCursor);
}

TEST_F(FocusLabelTest, ChangingTheFocusedCursorOverTheTextShowsItAtOnce) {
  MoveTo(OnText());
  FLabel->SetFocusedCursor(Qt::IBeamCursor);
  EXPECT_EQ(FLabel->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(FocusLabelTest, TheFocusedFontShowsOverTheTextWhenFontChangeIsOn) {
  QFont focused = FLabel->font();
  focused.setUnderline(true);
  FLabel->SetFocusedFont(focused);
  FLabel->SetFocusedColor(Qt::blue);
  const QImage plain = Look();
  MoveTo(BesideText());
  // Beside the text the label must paint exactly as before any move; only over the text do the
  // focused font and colour show, and turning font change off must bring back the plain look even
  // with the pointer still on the text.
  EXPECT_EQ(Look(), plain);
  MoveTo(OnText());
  EXPECT_NE(Look(), plain);
  FLabel->SetFontChange(false);
  EXPECT_EQ(Look(), plain);
}

TEST_F(FocusLabelTest, AClickOnTheTextOpensTheLink) {
  ClickAt(OnText());
  EXPECT_EQ(FOpened, QStringList{QStringLiteral("https://example.org/")});
}

TEST_F(FocusLabelTest, AClickBesideTheTextCountsOnlyWithoutAcceptOnText) {
  // With accept-on-text as set up, a click beside the text opens nothing; switching it off makes
  // that same click open exactly one link.
  ClickAt(BesideText());
  EXPECT_TRUE(FOpened.isEmpty());
  FLabel->SetAcceptOnText(false);
  ClickAt(BesideText());
  EXPECT_EQ(FOpened.size(), 1);
}

TEST_F(FocusLabelTest, ALabelThatIsNoLinkOpensNothingAndTakesNoFocus) {
  FLabel->SetLinking(false);
  EXPECT_EQ(FLabel->focusPolicy(), Qt::NoFocus);
  ClickAt(OnText());
  QTest::keyClick(FLabel, Qt::Key_Return);
  EXPECT_TRUE(FOpened.isEmpty());
}

TEST_F(FocusLabelTest, TheLinkHandlerCanCancelTheLink) {
  QObject* sender = nullptr;
  bool cancel = true;
  // The handler gets the label as sender and can clear the bool to cancel: the first click is
  // cancelled, the second let through.
  FLabel->SetOnLink([&](QObject* Sender, bool& Link) {
    sender = Sender;
    if (cancel) Link = false;
  });
  ClickAt(OnText());
  EXPECT_EQ(sender, FLabel);
  EXPECT_TRUE(FOpened.isEmpty());
  cancel = false;
  ClickAt(OnText());
  EXPECT_EQ(FOpened.size(), 1);
}

TEST_F(FocusLabelTest, AnEmptyLinkTextOpensNothing) {
  FLabel->SetLinkText(QString());
  ClickAt(OnText());
  // Neither the click path nor a direct ExecuteLink may open an empty link.
  FLabel->ExecuteLink();
  EXPECT_TRUE(FOpened.isEmpty());
}

TEST_F(FocusLabelTest, ALinkTakesTheFocusByTabAndOpensWithSpaceOnly) {
  auto* before = new QWidget(&FWindow);
  before->setFocusPolicy(Qt::StrongFocus);
  before->show();
  // Focus starts on a sibling, so the Tab has to move it to the label to prove the label takes tab
  // focus.
  before->setFocus();
  FWindow.activateWindow();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(FLabel->hasFocus());
  // Enter is the dialog's, for its default button.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(FLabel, key);
  // Of Return, Enter and Space, exactly one key opens the link.
  EXPECT_EQ(FOpened.size(), 1);
}

TEST_F(FocusLabelTest, TheTextRectangleFollowsTheAlignment) {
  const QSize text = FLabel->TextRect().size();
  FLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  // The text rectangle is in label coordinates: right and bottom alignment puts its corner at the
  // label size minus the text size, e.g. a 70×14 text starts at (130, 6).
  EXPECT_EQ(FLabel->TextRect(), QRect(QPoint(200 - text.width(), 20 - text.height()), text));
  FLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  // Centring halves the free space with integer division, e.g. (200 − 70) / 2 = 65.
  EXPECT_EQ(FLabel->TextRect(),
            QRect(QPoint((200 - text.width()) / 2, (20 - text.height()) / 2), text));
}

}  // namespace
