/*
 * Checks how TMarkTracker turns left-button presses, moves and releases into a marked line in
 * revise mode, or a rectangle in select mode. The fixture counts the selection-changed and
 * line-complete callbacks, and records whether a mark existed at the last change. Revise mode is
 * set through SetEditMode before the clicks. A line takes two clicks, or a drag and a click, and
 * its end follows the pointer in between.
 */
#include <gtest/gtest.h>

#include "MarkTracker.h"

namespace {

class MarkTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Recording Selected at each change lets tests check order: a new press clears the old mark
    // before the owner hears of it.
    Marks.SetOnSelectionChanged([this] {
      ++Changes;
      SelectedAtChange = Marks.Selected();
    });
    // A completed line must already be selected and no longer dragging by the time this callback
    // runs.
    Marks.SetOnLineComplete([this] {
      ++Lines;
      EXPECT_TRUE(Marks.Selected());
      EXPECT_FALSE(Marks.Dragging());
    });
  }
  void Click(TPoint P) {
    // Press returns whether the tracker took the press; a click presses and releases at the same
    // point.
    EXPECT_TRUE(Marks.Press(Qt::LeftButton, Qt::LeftButton, P));
    Marks.Release(Qt::LeftButton, P);
  }
  void Revising() { Marks.SetEditMode(TEditMode::emRevise); }

  TMarkTracker Marks;
  int Changes = 0;
  int Lines = 0;
  bool SelectedAtChange = false;
};

TEST_F(MarkTrackerTest, TwoClicksMarkALineWhoseEndFollowsThePointerBetweenThem) {
  Revising();
  Click({0, 0});
  EXPECT_TRUE(Marks.Dragging()) << "the first release leaves the line following the pointer";
  EXPECT_FALSE(Marks.Selected());
  EXPECT_TRUE(Marks.Move({50, 7}));
  EXPECT_EQ(Marks.Points().P2, (TPoint{50, 7}));
  EXPECT_EQ(Lines, 0);

  Click({100, 10});
  EXPECT_TRUE(Marks.Selected());
  EXPECT_FALSE(Marks.Dragging());
  EXPECT_EQ(Marks.Points().P1, (TPoint{0, 0}));
  EXPECT_EQ(Marks.Points().P2, (TPoint{100, 10}));
  EXPECT_EQ(Lines, 1);
  EXPECT_EQ(Changes, 3) << "each press, and the completion";
  EXPECT_FALSE(Marks.Move({3, 3}));
  EXPECT_EQ(Marks.Points().P2, (TPoint{100, 10})) << "a finished line stays put";
}

TEST_F(MarkTrackerTest, ADragThenOneMoreClickMarksALineToo) {
  Revising();
  ASSERT_TRUE(Marks.Press(Qt::LeftButton, Qt::LeftButton, {5, 5}));
  Marks.Move({40, 9});
  Marks.Release(Qt::LeftButton, {40, 9});
  EXPECT_FALSE(Marks.Selected());
  ASSERT_TRUE(Marks.Press(Qt::LeftButton, Qt::LeftButton, {60, 9}));
  Marks.Move({70, 12});  // moves with the button held still move the end
  Marks.Release(Qt::LeftButton, {70, 12});
  EXPECT_TRUE(Marks.Selected());
  EXPECT_EQ(Marks.Points().P1, (TPoint{5, 5}));
  EXPECT_EQ(Marks.Points().P2, (TPoint{70, 12}));
  EXPECT_EQ(Lines, 1);
}

// A second click back on the first point drops the half-made line instead of marking one of zero
// length.
TEST_F(MarkTrackerTest, ASecondClickOnTheFirstPointMarksNothingAndTheNextPairCompletesALine) {
  Revising();
  Click({20, 20});
  Click({20, 20});
  EXPECT_FALSE(Marks.Selected());
  EXPECT_FALSE(Marks.Dragging());
  EXPECT_EQ(Lines, 0);
  Click({30, 40});
  EXPECT_FALSE(Marks.Selected()) << "the next click starts a new line";
  Click({80, 40});
  EXPECT_TRUE(Marks.Selected());
  EXPECT_EQ(Marks.Points().P1, (TPoint{30, 40}));
  EXPECT_EQ(Marks.Points().P2, (TPoint{80, 40}));
  EXPECT_EQ(Lines, 1);
}

struct PressCase {
  const char* Name;
  Qt::MouseButton Button;
  Qt::MouseButtons Held;
};

class OtherPressTest : public MarkTrackerTest, public ::testing::WithParamInterface<PressCase> {};

// Only a left press with no other button held is taken. A right or middle press, or a left press
// with another button held, returns false in both modes.
TEST_P(OtherPressTest, ChangesNothingInEitherMode) {
  const PressCase& c = GetParam();
  for (TEditMode mode : {TEditMode::emSelect, TEditMode::emRevise}) {
    Marks.SetEditMode(mode);
    EXPECT_FALSE(Marks.Press(c.Button, c.Held, {5, 5}));
    EXPECT_FALSE(Marks.Dragging());
    EXPECT_EQ(Changes, 0);
  }
  // Nor does it count as the first click of a line, or end a drag on release.
  Click({1, 1});
  // A right release while a line follows the pointer leaves it following, and the next left click
  // still completes it.
  Marks.Release(Qt::RightButton, {9, 9});
  EXPECT_TRUE(Marks.Dragging());
  Click({9, 9});
  EXPECT_TRUE(Marks.Selected());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, OtherPressTest,
    ::testing::Values(PressCase{"Right", Qt::RightButton, Qt::RightButton},
                      PressCase{"Middle", Qt::MiddleButton, Qt::MiddleButton},
                      PressCase{"LeftWithRightHeld", Qt::LeftButton,
                                Qt::LeftButton | Qt::RightButton},
                      PressCase{"LeftWithMiddleHeld", Qt::LeftButton,
                                Qt::LeftButton | Qt::MiddleButton}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MarkTrackerTest, InSelectModeADragMarksARectangleAndANewPressClearsItFirst) {
  ASSERT_TRUE(Marks.Press(Qt::LeftButton, Qt::LeftButton, {30, 5}));
  EXPECT_TRUE(Marks.Move({10, 20}));
  Marks.Release(Qt::LeftButton, {10, 20});
  EXPECT_TRUE(Marks.Selected());
  // The rectangle is normalised from the corners (30,5) and (10,20) to left 10, top 5, 20 wide and
  // 15 high.
  EXPECT_EQ(Marks.Points().Rect(), QRect(10, 5, 20, 15));
  EXPECT_EQ(Lines, 0);

  const int before = Changes;
  ASSERT_TRUE(Marks.Press(Qt::LeftButton, Qt::LeftButton, {50, 50}));
  EXPECT_EQ(Changes, before + 1);
  EXPECT_FALSE(SelectedAtChange) << "the old rectangle is gone when the owner hears of it";
  Marks.Release(Qt::LeftButton, {50, 50});
  EXPECT_FALSE(Marks.Selected()) << "a click without a drag marks nothing";
  EXPECT_FALSE(Marks.Dragging());
}

TEST_F(MarkTrackerTest, AModeChangeEndsTheLineAndUnmarksOnlyWhatIsMarked) {
  Revising();
  Click({1, 1});
  ASSERT_TRUE(Marks.Dragging());
  Changes = 0;
  // Leaving revise mode with a half-made line ends the drag without a change, since nothing was
  // marked.
  Marks.SetEditMode(TEditMode::emSelect);
  EXPECT_FALSE(Marks.Dragging());
  EXPECT_EQ(Changes, 0) << "nothing was marked";
  Revising();
  Click({5, 5});
  EXPECT_FALSE(Marks.Selected()) << "a fresh line after the change";
  Click({25, 8});
  ASSERT_TRUE(Marks.Selected());

  Changes = 0;
  // Setting the current mode again is ignored, while switching away from a marked line unmarks it
  // with exactly one change.
  Revising();
  EXPECT_EQ(Changes, 0) << "the same mode changes nothing";
  Marks.SetEditMode(TEditMode::emSelect);
  EXPECT_FALSE(Marks.Selected());
  EXPECT_EQ(Changes, 1);
}

TEST_F(MarkTrackerTest, MarkLineMarksAtOnceOnlyInReviseMode) {
  const TPoints line{{10, 10}, {90, 30}};
  // Outside revise mode, MarkLine marks nothing and raises no change.
  Marks.MarkLine(line);
  EXPECT_FALSE(Marks.Selected());
  EXPECT_EQ(Changes, 0);

  Revising();
  Click({3, 3});  // a line half made is replaced
  Marks.MarkLine(line);
  EXPECT_TRUE(Marks.Selected());
  EXPECT_FALSE(Marks.Dragging());
  EXPECT_EQ(Marks.Points().P2, line.P2);
  EXPECT_EQ(Lines, 0) << "the caller opens the pop-up where it wants it";
  Click({40, 40});
  EXPECT_FALSE(Marks.Selected()) << "the next click starts a new line";

  // A line whose two ends are the same point is not marked.
  Marks.MarkLine({{7, 7}, {7, 7}});
  EXPECT_FALSE(Marks.Selected()) << "a line of no length";
  Marks.Deselect();
  EXPECT_FALSE(SelectedAtChange);
}

}  // namespace
