#pragma once

#include <Qt>
#include <cstdint>
#include <functional>

#include "untDefine.h"

// The marking of a line or a rectangle over the picture, from presses, moves and releases in
// image pixels. In emSelect a rectangle is one press-drag-release. In emRevise a line takes two
// clicks: the first press fixes P1 and its release is ignored, so the line follows the pointer
// while no button is held; the second press fixes P2, and its release completes the line.
class TMarkTracker {
 public:
  using TNotifyEvent = std::function<void()>;

  TEditMode EditMode() const { return FEditMode; }
  // A different mode ends any drag and unmarks what was marked.
  void SetEditMode(TEditMode Value);
  // A line or rectangle is being drawn.
  bool Dragging() const { return FDragging; }
  // A finished line or rectangle is marked.
  bool Selected() const { return FSelected; }
  const TPoints& Points() const { return FPoints; }

  // Raised whenever Selected may have changed: at a press, at the end of a drag, at a mode change
  // that unmarks, at Deselect and at MarkLine.
  void SetOnSelectionChanged(TNotifyEvent Value) { FOnSelectionChanged = std::move(Value); }
  // Raised once a line marked by two clicks in emRevise is complete, after its selection change.
  void SetOnLineComplete(TNotifyEvent Value) { FOnLineComplete = std::move(Value); }

  // A pointer press at P. Only a plain left press counts: true when it did.
  bool Press(Qt::MouseButton Button, Qt::MouseButtons Held, TPoint P);
  // The pointer at P: while dragging the end follows it. True when the mark moved.
  bool Move(TPoint P);
  // A release at P: ends a rectangle's drag, or a line's at its second click.
  void Release(Qt::MouseButton Button, TPoint P);
  // Marks Line at once, as two clicks on its ends would, without raising OnLineComplete; only in
  // emRevise. A line of no length marks nothing.
  void MarkLine(const TPoints& Line);
  // Unmarks what is marked, and says so even when nothing was.
  void Deselect();

 private:
  void RaiseSelectionChanged();

  bool FDragging = false;
  TEditMode FEditMode = TEditMode::emSelect;
  TPoints FPoints;
  // Clicks made so far for the current line in emRevise: 0, 1 or 2.
  int8_t FReviseCount = 0;
  bool FSelected = false;
  TNotifyEvent FOnSelectionChanged;
  TNotifyEvent FOnLineComplete;
};
