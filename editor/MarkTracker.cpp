/*
 * Turns pointer events into the rectangle or line that TMarkTracker marks, raising its callbacks
 * when the selection may change or when a two-click line is done.
 */
#include "MarkTracker.h"

void TMarkTracker::RaiseSelectionChanged() {
  if (FOnSelectionChanged) FOnSelectionChanged();
}

void TMarkTracker::Deselect() {
  FSelected = false;
  RaiseSelectionChanged();
}

void TMarkTracker::SetEditMode(TEditMode Value) {
  if (Value == FEditMode) return;
  FEditMode = Value;
  FDragging = false;
  FReviseCount = 0;
  if (FSelected) Deselect();
}

bool TMarkTracker::Press(Qt::MouseButton Button, Qt::MouseButtons Held, TPoint P) {
  // Any other button, or a left press while the right or middle button is held, is ignored and
  // returns false.
  if (Button != Qt::LeftButton || (Held & (Qt::RightButton | Qt::MiddleButton))) return false;
  // A second click on the first point marked nothing and left the count at 2: this click then
  // starts a new line, so that any later pair of clicks completes one.
  if (FReviseCount >= 2) FReviseCount = 0;
  FDragging = true;
  FSelected = false;
  RaiseSelectionChanged();
  // The second click of a line moves only P2; every other press starts the mark afresh at P.
  if (FEditMode == TEditMode::emRevise && FReviseCount != 0) {
    FPoints.P2 = P;
  } else {
    FPoints.P1 = P;
    FPoints.P2 = P;
  }
  if (FEditMode == TEditMode::emRevise) ++FReviseCount;
  return true;
}

bool TMarkTracker::Move(TPoint P) {
  if (!FDragging) return false;
  FPoints.P2 = P;
  return true;
}

void TMarkTracker::Release(Qt::MouseButton Button, TPoint P) {
  if (Button != Qt::LeftButton || !FDragging) return;
  // In emRevise after one click nothing happens, and the drag goes on so the line follows the
  // pointer.
  if (FEditMode == TEditMode::emSelect || FReviseCount == 2) {
    FDragging = false;
    // A release on P1 gives a mark of no size, which is not selected.
    FSelected = !(P == FPoints.P1);
    FPoints.P2 = P;
    RaiseSelectionChanged();
  }
  if (FSelected && FEditMode == TEditMode::emRevise && FReviseCount == 2) {
    FReviseCount = 0;
    if (FOnLineComplete) FOnLineComplete();
  }
}

void TMarkTracker::MarkLine(const TPoints& Line) {
  if (FEditMode != TEditMode::emRevise) return;
  FDragging = false;
  FReviseCount = 0;
  FPoints = Line;
  FSelected = !(Line.P1 == Line.P2);
  RaiseSelectionChanged();
}
