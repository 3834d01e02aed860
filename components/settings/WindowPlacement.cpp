/*
 * Converts between a top-level widget's geometry and state and a stored window placement, and
 * applies stored bounds so that a window can still be reached. GetWindowPlacement records the
 * state and the normal rectangle. SetWindowPlacement drops any non-normal state, sets the bounds
 * through SetClientBounds, then applies the show command. SetClientBounds clamps the stored
 * numbers and, for windows, passes them through ReachableBounds against the screens' available
 * areas.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Any of these states makes geometry() differ from the normal bounds.
constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// Keeps a coordinate within what QWidget accepts, so an int64 from a damaged file cannot wrap when
// narrowed to int.
int ClampCoordinate(int64_t Value) {
  return static_cast<int>(std::clamp<int64_t>(Value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

int ClampSize(int64_t Value) {
  return static_cast<int>(std::clamp<int64_t>(Value, 0, QWIDGETSIZE_MAX));
}

// How much of the top edge must lie on a screen for the window to be grabbed and moved.
constexpr int kGrip = 64;

// The top must lie at least kGrip/2 pixels above the screen's bottom. The top edge must also share
// at least min(width, kGrip) pixels with the screen horizontally. Example: a window at left 1900
// and 800 wide, on a screen spanning 0..1919, overlaps by 1919 - 1900 + 1 = 20 pixels, which is
// under 64, so it fails.
bool TopEdgeOn(const QRect& Bounds, const QRect& Screen) {
  const int Overlap = std::min(Bounds.right(), Screen.right()) - std::max(Bounds.left(), Screen.left()) + 1;
  return Bounds.top() >= Screen.top() && Bounds.top() <= Screen.bottom() - kGrip / 2 &&
         Overlap >= std::min(Bounds.width(), kGrip);
}

QList<QRect> AvailableScreens() {
  QList<QRect> Screens;
  for (const QScreen* Screen : QGuiApplication::screens()) Screens.append(Screen->availableGeometry());
  return Screens;
}

}  // namespace

QRect ReachableBounds(const QRect& Bounds, const QList<QRect>& Screens) {
  // Without screen information there is nothing to fit to, so the bounds are kept.
  if (Screens.isEmpty()) return Bounds;
  for (const QRect& Screen : Screens)
    if (TopEdgeOn(Bounds, Screen)) return Bounds;
  // The screen it overlaps most, or else the one nearest to its centre.
  const auto Overlap = [&](const QRect& Screen) {
    const QRect Common = Bounds & Screen;
    return qint64(Common.width()) * Common.height();
  };
  const auto Distance = [&](const QRect& Screen) {
    const QPoint Apart = Screen.center() - Bounds.center();
    return qint64(Apart.x()) * Apart.x() + qint64(Apart.y()) * Apart.y();
  };
  const QRect* Target = &Screens.front();
  for (const QRect& Screen : Screens) {
    // A larger area of overlap wins. The distance between centres breaks ties only when neither
    // screen overlaps at all, so the first screen wins equal nonzero overlaps.
    const qint64 Better = Overlap(Screen) - Overlap(*Target);
    if (Better > 0 || (Better == 0 && Overlap(Screen) == 0 && Distance(Screen) < Distance(*Target)))
      Target = &Screen;
  }
  // The size is bounded first, so each clamp's upper limit is never below its lower one. Example:
  // target 0,0 1920x1080 and bounds 2500,100 800x600 give left clamp(2500, 0, 1120) = 1120 and top
  // 100.
  const QSize Size = Bounds.size().boundedTo(Target->size());
  const int Left = std::clamp(Bounds.left(), Target->left(), Target->right() + 1 - Size.width());
  const int Top = std::clamp(Bounds.top(), Target->top(), Target->bottom() + 1 - Size.height());
  return QRect(QPoint(Left, Top), Size);
}

TWindowPlacement GetWindowPlacement(const QWidget& Form) {
  const Qt::WindowStates State = Form.windowState();
  TWindowPlacement Placement;
  Placement.ShowCmd = State & Qt::WindowMinimized                            ? kShowMinimized
                      : State & (Qt::WindowMaximized | Qt::WindowFullScreen) ? kShowMaximized
                                                                             : kShowNormal;
  // MaxPosition stays {-1, -1} unless the window is maximised; a full-screen window counts as
  // maximised for ShowCmd but gets no MaxPosition.
  if (State & Qt::WindowMaximized)
    Placement.MaxPosition = TPoint{Form.geometry().x(), Form.geometry().y()};
  // normalGeometry() is only used when the window is out of its normal state and Qt has kept a
  // valid rectangle; otherwise the current geometry is the normal one.
  const QRect Normal = State & kNotNormal && Form.normalGeometry().isValid() ? Form.normalGeometry()
                                                                             : Form.geometry();
  // Right and Bottom are exclusive, so SetWindowPlacement gets the width back as Right - Left.
  // Example: x 100 and width 800 give Right 900.
  Placement.NormalPosition =
      TRect{Normal.x(), Normal.y(), Normal.x() + Normal.width(), Normal.y() + Normal.height()};
  return Placement;
}

// The sizes arrive as int64, so Right - Left of two extreme int32 values cannot overflow before
// clamping.
void SetClientBounds(QWidget& Widget, int64_t Left, int64_t Top, int64_t Width, int64_t Height) {
  const QRect Bounds(ClampCoordinate(Left), ClampCoordinate(Top), ClampSize(Width),
                     ClampSize(Height));
  Widget.setGeometry(Widget.isWindow() ? ReachableBounds(Bounds, AvailableScreens()) : Bounds);
}

void SetWindowPlacement(QWidget& Form, const TWindowPlacement& Placement) {
  const TRect& Normal = Placement.NormalPosition;
  // The non-normal states are cleared first so that setGeometry sets the normal bounds rather than
  // those of a maximised or minimised window.
  Form.setWindowState(Form.windowState() & ~kNotNormal);
  SetClientBounds(Form, Normal.Left, Normal.Top, int64_t{Normal.Right} - Normal.Left,
                  int64_t{Normal.Bottom} - Normal.Top);
  switch (Placement.ShowCmd) {
    case kShowHide:
      Form.hide();
      break;
    case kShowMinimized:
      Form.showMinimized();
      break;
    case kShowMaximized:
      Form.showMaximized();
      break;
    default:
      Form.showNormal();
      break;
  }
}
