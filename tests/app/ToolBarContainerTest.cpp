/*
 * Tests a widget that lays toolbars out in rows, with a grip before each bar by which the bar is
 * dragged. The fixture adds six bars, with fixed button and separator counts, at their first-run
 * bounds. Tests then move bars with mouse drags on the grips or with SetBarBounds, and check the
 * resulting bounds, the container's height and how often LayoutChanged fires. ExpectSoundLayout
 * checks what every layout must keep: row-aligned tops, a fixed bar height, room for each grip,
 * and a height that matches the rows in use. The placement rules are pinned in a parameterised
 * table of requested and expected rectangles.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "ToolBarContainer.h"

namespace {

// Buttons is the number of actions. A separator goes before buttons 1 to Separators, so Edit, with
// 2, gets one before its second button and one before its third.
struct TBarSpec {
  const char* Name;
  int Buttons;
  int Separators;
  QRect Bounds;
};

// The program's six bars with their button counts and first-run bounds.
const TBarSpec FirstRunBars[] = {
    {"atbFile", 4, 0, QRect(11, 2, 110, 26)},   {"atbEdit", 7, 2, QRect(134, 2, 207, 26)},
    {"atbShow", 7, 1, QRect(354, 2, 191, 26)},  {"atbRevise", 1, 0, QRect(558, 2, 34, 26)},
    {"atbWindow", 3, 0, QRect(11, 32, 82, 26)}, {"atbHelp", 2, 0, QRect(106, 32, 59, 26)},
};
// Indexes into FirstRunBars and into the container's bars, in the order the bars are added.
enum { File, Edit, Show, Revise, Window, Help };

QIcon SquareIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::darkBlue);
  return QIcon(pixmap);
}

class ToolBarContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FContainer = std::make_unique<TToolBarContainer>();
    for (const TBarSpec& spec : FirstRunBars) {
      auto* bar = new QToolBar(QString::fromLatin1(spec.Name));
      for (int i = 0; i < spec.Buttons; ++i) {
        if (i > 0 && i <= spec.Separators) bar->addSeparator();
        bar->addAction(SquareIcon(), QStringLiteral("command %1").arg(i));
      }
      // AddBar receives the stored first-run bounds, which FirstRunBoundsGiveTwoRows expects to
      // come back unchanged.
      FContainer->AddBar(bar, spec.Bounds);
    }
    // A width of 800 leaves room beyond the first row's last bar, which ends at 592, for
    // placements out to 620 plus a bar's width.
    FContainer->resize(800, FContainer->height());
    FContainer->show();
    // The tests send mouse events to the widget, so it is shown and exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FContainer.get()));
  }

  // A point on the grip just left of the bar.
  QPoint GripOf(int index) const {
    // The point lies half a grip width left of the bar's left edge, at mid-height. For Help, whose
    // left is 106, x is 106 - kGripWidth/2.
    const QRect bounds = FContainer->BarBounds(index);
    return QPoint(bounds.left() - TToolBarContainer::kGripWidth / 2, bounds.center().y());
  }

  void Drag(int index, const QPoint& to) {
    const QPoint from = GripOf(index);
    // The halfway move gives the container a move event between the press and the target.
    QTest::mousePress(FContainer.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(FContainer.get(), (from + to) / 2);
    QTest::mouseMove(FContainer.get(), to);
    QTest::mouseRelease(FContainer.get(), Qt::LeftButton, {}, to);
  }

  // Every bar sits in a row, keeps clear of its neighbours' grips, shows where it is reported, and
  // the container is exactly as high as the used rows.
  void ExpectSoundLayout() const {
    // The row count comes from the lowest bar. With rows 30 high, a top of 32 gives 32/30 + 1 = 2
    // rows.
    int rows = 0;
    for (int i = 0; i < FContainer->BarCount(); ++i) {
      const QRect bounds = FContainer->BarBounds(i);
      SCOPED_TRACE(FirstRunBars[i].Name);
      EXPECT_EQ((bounds.top() - TToolBarContainer::kBarTop) % TToolBarContainer::kRowHeight, 0);
      EXPECT_EQ(bounds.height(), TToolBarContainer::kBarHeight);
      EXPECT_GE(bounds.left(), TToolBarContainer::kGripWidth);
      EXPECT_EQ(FContainer->Bar(i)->geometry(), bounds);
      rows = std::max(rows, bounds.top() / TToolBarContainer::kRowHeight + 1);
      // Widening the bar leftwards by the grip width and requiring no overlap keeps every other
      // bar off this bar's grip as well as its body.
      const QRect band = bounds.adjusted(-TToolBarContainer::kGripWidth, 0, 0, 0);
      for (int j = 0; j < FContainer->BarCount(); ++j) {
        if (j == i) continue;
        EXPECT_FALSE(band.intersects(FContainer->BarBounds(j))) << FirstRunBars[j].Name;
      }
    }
    EXPECT_EQ(FContainer->height(), rows * TToolBarContainer::kRowHeight);
    // The size hint must report the same height as the widget.
    EXPECT_EQ(FContainer->sizeHint().height(), FContainer->height());
  }

  std::unique_ptr<TToolBarContainer> FContainer;
};

TEST_F(ToolBarContainerTest, FirstRunBoundsGiveTwoRows) {
  ASSERT_EQ(FContainer->BarCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(FContainer->BarBounds(i), FirstRunBars[i].Bounds) << FirstRunBars[i].Name;
    EXPECT_EQ(FContainer->Bar(i)->windowTitle(), QString::fromLatin1(FirstRunBars[i].Name));
  }
  // Two rows of 30 pixels each.
  EXPECT_EQ(FContainer->height(), 60);
  // Out-of-range indexes give a null bar and an empty rectangle.
  EXPECT_EQ(FContainer->Bar(6), nullptr);
  EXPECT_EQ(FContainer->BarBounds(-1), QRect());
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, BarDraggedFromSecondRowToFirstStaysThere) {
  QSignalSpy changed(FContainer.get(), &TToolBarContainer::LayoutChanged);
  // dx moves Help's left from 106 to 620, and -30 lifts it one row, into row 0 behind Revise,
  // which ends at 592.
  const int dx = 620 - FirstRunBars[Help].Bounds.left();
  Drag(Help, GripOf(Help) + QPoint(dx, -30));

  EXPECT_EQ(FContainer->BarBounds(Help), QRect(620, 2, 59, 26));
  // Window keeps its place, and the height stays 60 because Window still occupies row 1.
  EXPECT_EQ(FContainer->BarBounds(Window), FirstRunBars[Window].Bounds);
  EXPECT_EQ(FContainer->height(), 60);
  // A drag with two moves emits LayoutChanged once, not once per move.
  EXPECT_EQ(changed.count(), 1);
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, DragWithinRowMovesBarAlongIt) {
  // Moving 200 pixels right takes Window's left from 11 to 211, beyond Help (106 to 165), so Help
  // keeps its bounds and now comes first in the row.
  Drag(Window, GripOf(Window) + QPoint(200, 0));
  EXPECT_EQ(FContainer->BarBounds(Window), QRect(211, 32, 82, 26));
  EXPECT_EQ(FContainer->BarBounds(Help), FirstRunBars[Help].Bounds);  // now in front of it
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, BarsPushedDuringDragComeBackWhenItMovesOn) {
  const QPoint from = GripOf(Revise);
  QTest::mousePress(FContainer.get(), Qt::LeftButton, {}, from);
  // At x 2, left of every bar in row 0, Revise takes the row start at 11 and File is pushed right.
  QTest::mouseMove(FContainer.get(), QPoint(2, from.y()));  // in front of every bar of row 0
  EXPECT_EQ(FContainer->BarBounds(Revise).left(), 11);
  EXPECT_GT(FContainer->BarBounds(File).left(), 11);
  const QPoint to(400, 45);  // then on to the end of row 1
  QTest::mouseMove(FContainer.get(), to);
  QTest::mouseRelease(FContainer.get(), Qt::LeftButton, {}, to);

  // Once the drag has moved on to row 1 and ended there, every pushed bar is back at its first-run
  // bounds, so pushes made during a drag do not last.
  for (int i : {File, Edit, Show, Window, Help}) {
    EXPECT_EQ(FContainer->BarBounds(i), FirstRunBars[i].Bounds) << FirstRunBars[i].Name;
  }
  EXPECT_EQ(FContainer->BarBounds(Revise).top(), 32);
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, DragBelowLastRowOpensNewRow) {
  QSignalSpy changed(FContainer.get(), &TToolBarContainer::LayoutChanged);
  // A y of 75 lies below row 1, whose bars span 32 to 58, so a third row opens at top 62 and the
  // container grows to 90.
  Drag(Revise, QPoint(GripOf(Revise).x(), 75));
  EXPECT_EQ(FContainer->BarBounds(Revise), QRect(558, 62, 34, 26));
  EXPECT_EQ(FContainer->height(), 90);
  EXPECT_EQ(changed.count(), 1);
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, DragFarBelowOpensOnlyOneNewRow) {
  // A y of 500 lies many rows down, yet only one row is added: top 62 and height 90.
  Drag(Revise, QPoint(GripOf(Revise).x(), 500));
  EXPECT_EQ(FContainer->BarBounds(Revise).top(), 62);
  EXPECT_EQ(FContainer->height(), 90);
}

TEST_F(ToolBarContainerTest, PressOutsideGripsMovesNothing) {
  QSignalSpy changed(FContainer.get(), &TToolBarContainer::LayoutChanged);
  // (700,45) is in row 1 but right of every bar there, so no grip is hit and the move that follows
  // changes nothing.
  const QPoint empty(700, 45);
  QTest::mousePress(FContainer.get(), Qt::LeftButton, {}, empty);
  QTest::mouseMove(FContainer.get(), QPoint(20, 15));
  QTest::mouseRelease(FContainer.get(), Qt::LeftButton, {}, QPoint(20, 15));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(FContainer->BarBounds(i), FirstRunBars[i].Bounds);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(ToolBarContainerTest, DragBackToStartReportsNoChange) {
  QSignalSpy changed(FContainer.get(), &TToolBarContainer::LayoutChanged);
  const QPoint from = GripOf(Help);
  QTest::mousePress(FContainer.get(), Qt::LeftButton, {}, from);
  // Moving away and then releasing at the press point restores the first-run bounds and emits no
  // LayoutChanged.
  QTest::mouseMove(FContainer.get(), from + QPoint(100, -30));
  QTest::mouseRelease(FContainer.get(), Qt::LeftButton, {}, from);
  EXPECT_EQ(FContainer->BarBounds(Help), FirstRunBars[Help].Bounds);
  EXPECT_EQ(changed.count(), 0);
}

// Requested is passed to SetBarBounds, Expected is what BarBounds must report afterwards, and
// Height is the container height after the call.
struct TPlacementCase {
  const char* Name;
  int Bar;
  QRect Requested;
  QRect Expected;
  int Height;
};

// GoogleTest prints a case by its name instead of dumping its bytes.
void PrintTo(const TPlacementCase& c, std::ostream* os) { *os << c.Name; }

class ToolBarPlacementTest : public ToolBarContainerTest,
                             public ::testing::WithParamInterface<TPlacementCase> {};

TEST_P(ToolBarPlacementTest, SetBarBoundsPlacesBarInItsRow) {
  const TPlacementCase& c = GetParam();
  QSignalSpy changed(FContainer.get(), &TToolBarContainer::LayoutChanged);
  FContainer->SetBarBounds(c.Bar, c.Requested);
  EXPECT_EQ(FContainer->BarBounds(c.Bar), c.Expected);
  EXPECT_EQ(FContainer->height(), c.Height);
  EXPECT_EQ(changed.count(), 1);
  ExpectSoundLayout();
}

// In TopNormalisedToRow, top 17 and height 20 snap to row 0's top of 2 and height of 26. In
// TooCloseBehindIsMovedClear, Revise ends at 592, so a left of 593 is moved to 592 + 2 + 11 = 605.
// In OverAnotherGoesBehindIt, a left of 140 falls on Edit (134 to 341), and Help lands at 354,
// Show's first-run left. In RowFarBelowClosesUp, a top of 302 becomes the next row at 62.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolBarPlacementTest,
    ::testing::Values(TPlacementCase{"BehindLastOfFirstRow", Help, QRect(620, 2, 59, 26),
                                     QRect(620, 2, 59, 26), 60},
                      TPlacementCase{"TopNormalisedToRow", Help, QRect(620, 17, 59, 20),
                                     QRect(620, 2, 59, 26), 60},
                      TPlacementCase{"TooCloseBehindIsMovedClear", Help, QRect(593, 2, 59, 26),
                                     QRect(592 + 2 + 11, 2, 59, 26), 60},
                      TPlacementCase{"OverAnotherGoesBehindIt", Help, QRect(140, 2, 59, 26),
                                     QRect(354, 2, 59, 26), 60},
                      TPlacementCase{"NegativeLeftGoesToRowStart", Help, QRect(-40, 32, 59, 26),
                                     QRect(11, 32, 59, 26), 60},
                      TPlacementCase{"WiderThanNeededKeepsWidth", Help, QRect(106, 32, 150, 26),
                                     QRect(106, 32, 150, 26), 60},
                      TPlacementCase{"NextRowIsNewRow", Revise, QRect(11, 62, 34, 26),
                                     QRect(11, 62, 34, 26), 90},
                      TPlacementCase{"RowFarBelowClosesUp", Revise, QRect(11, 302, 34, 26),
                                     QRect(11, 62, 34, 26), 90},
                      TPlacementCase{"NegativeTopIsFirstRow", Help, QRect(620, -50, 59, 26),
                                     QRect(620, 2, 59, 26), 60}),
    [](const ::testing::TestParamInfo<TPlacementCase>& info) {
      return std::string(info.param.Name);
    });

TEST_F(ToolBarContainerTest, BarPlacedInFrontPushesLaterOnesRight) {
  // A left of 100 falls inside File (11 to 121), so Help goes after File, at 134. Edit, Show and
  // Revise each move right in turn, each by the width of the bar before it plus the 13-pixel gap,
  // so Edit goes to 134 + 59 + 13 = 206.
  FContainer->SetBarBounds(Help, QRect(100, 2, 59, 26));
  EXPECT_EQ(FContainer->BarBounds(Help).left(), 134);
  EXPECT_EQ(FContainer->BarBounds(Edit).left(), 134 + 59 + 13);
  EXPECT_EQ(FContainer->BarBounds(Show).left(), 134 + 59 + 13 + 207 + 13);
  EXPECT_EQ(FContainer->BarBounds(Revise).left(), 134 + 59 + 13 + 207 + 13 + 191 + 13);
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, EqualLeftsAreResolvedWithoutOverlap) {
  // Both bars leave row 1, which then closes up, leaving a height of 30.
  FContainer->SetBarBounds(Window, QRect(134, 2, 82, 26));
  FContainer->SetBarBounds(Help, QRect(134, 2, 59, 26));
  // The bar placed last takes the place; the others follow it.
  EXPECT_EQ(FContainer->BarBounds(Help).left(), 134);
  EXPECT_EQ(FContainer->BarBounds(Window).left(), 134 + 59 + 13);
  EXPECT_EQ(FContainer->height(), 30);
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, EmptiedRowClosesUp) {
  // With Window and Help moved behind row 0's bars, row 1 empties. The size hint is Help's right
  // edge (720 + 59) plus 2 wide, and one row high.
  FContainer->SetBarBounds(Window, QRect(620, 2, 82, 26));
  FContainer->SetBarBounds(Help, QRect(720, 2, 59, 26));
  EXPECT_EQ(FContainer->height(), 30);
  EXPECT_EQ(FContainer->sizeHint(), QSize(720 + 59 + 2, 30));
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, NarrowStoredWidthKeepsNaturalWidth) {
  // A stored width below the bar's natural width is widened to it, while larger widths are kept,
  // as the WiderThanNeededKeepsWidth case shows.
  const int natural = FContainer->Bar(Edit)->sizeHint().width();
  FContainer->SetBarBounds(Edit, QRect(134, 2, 10, 26));
  EXPECT_EQ(FContainer->BarBounds(Edit).width(), std::max(natural, 10));
  EXPECT_GT(FContainer->BarBounds(Edit).width(), 10);
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, UnchangedBoundsReportNoChange) {
  QSignalSpy changed(FContainer.get(), &TToolBarContainer::LayoutChanged);
  FContainer->SetBarBounds(Help, FirstRunBars[Help].Bounds);
  // Index 7 is out of range and is ignored without a signal.
  FContainer->SetBarBounds(7, QRect(0, 0, 10, 10));
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(ToolBarContainerTest, BarGrowingWithNewButtonsPushesNeighbours) {
  QToolBar* bar = FContainer->Bar(File);
  // Six extra actions make File want more than its stored 110 pixels. The container follows the
  // bar's size hint without being called, which the wait observes.
  for (int i = 0; i < 6; ++i) bar->addAction(SquareIcon(), QStringLiteral("extra %1").arg(i));
  // QTRY_VERIFY cannot fail a GoogleTest test: the wait is checked here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FContainer->BarBounds(File).width() > 110; }));
  EXPECT_EQ(FContainer->BarBounds(File).width(), bar->sizeHint().width());
  // Edit is pushed right so that the gap after File remains.
  EXPECT_GT(FContainer->BarBounds(Edit).left(), 134);
  ExpectSoundLayout();
}

TEST_F(ToolBarContainerTest, BarsShowImagesOnlyInTheirFont) {
  QToolBar* bar = FContainer->Bar(Edit);
  // The bars are expected to use icon-only buttons, 16-pixel icons and an 11-pixel font of a fixed
  // family.
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(bar->iconSize(), QSize(16, 16));
  EXPECT_EQ(bar->font().pixelSize(), 11);
  EXPECT_EQ(bar->font().family(), QStringLiteral("Tahoma"));
}

}  // namespace
