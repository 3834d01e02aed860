/*
 * Implements a QLabel that acts as a link when linking is on and restyles itself while the mouse
 * is over its text. Each mouse move compares the pointer with TextRect, the box of the single-line
 * text placed by the alignment, to swap between the focused and default cursors and to repaint in
 * the focused font and colour. A left click inside the label, or Space while it has focus, goes
 * through Link: FOnLink may clear the flag it is handed, and otherwise the opener receives the
 * link text. FCursorChanging tells the label's own cursor changes apart from cursors set from
 * outside.
 */
#include "FocusLabel.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

#include "ErrorGuard.h"

namespace {

void OpenInDesktop(const QString& LinkText) {
  // fromUserInput also takes text that is not a full URL, such as a bare host name or a local
  // path.
  QDesktopServices::openUrl(QUrl::fromUserInput(LinkText));
}

}  // namespace

// Both cursors, the focused font and the focused colour start as the label's own, so an
// unconfigured label looks the same whether hovered or not.
TFocusLabel::TFocusLabel(QWidget* Parent)
    : QLabel(Parent),
      FDefaultCursor(cursor()),
      FFocusedCursor(cursor()),
      FFocusedFont(font()),
      FFocusedColor(palette().color(QPalette::WindowText)),
      FOpener(OpenInDesktop) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMouseTracking(true);  // hover follows the mouse without a button held
  // Linking is off at first, so the label stays out of the Tab order until SetLinking.
  setFocusPolicy(Qt::NoFocus);
}

void TFocusLabel::SetFontChange(bool Value) {
  FFontChange = Value;
  update();
}

void TFocusLabel::SetFocusedCursor(const QCursor& Value) {
  FFocusedCursor = Value;
  if (FMouseOnFlag) ChangeOwnCursor(FFocusedCursor);
}

void TFocusLabel::SetFocusedFont(const QFont& Value) {
  FFocusedFont = Value;
  update();
}

void TFocusLabel::SetFocusedColor(const QColor& Value) {
  FFocusedColor = Value;
  update();
}

// A link is reachable with Tab, so that it can be opened without a mouse (with Space).
void TFocusLabel::SetLinking(bool Value) {
  FLinking = Value;
  setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

void TFocusLabel::ExecuteLink() {
  // Nothing opens while the link text is empty, even on a linking label.
  if (!FLinkText.isEmpty()) FOpener(FLinkText);
}

// Measures the text as one line, even with word wrap, and places it by the layout-adjusted
// alignment. Example: a 200-wide label, right-aligned, with 80-wide text gives x from 120 to 200;
// top alignment keeps y at 0.
QRect TFocusLabel::TextRect() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  QRect rect(QPoint(0, 0), text);
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  if (align & Qt::AlignRight)
    rect.translate(width() - text.width(), 0);
  else if (align & Qt::AlignHCenter)
    rect.translate((width() - text.width()) / 2, 0);
  if (align & Qt::AlignVCenter)
    rect.translate(0, (height() - text.height()) / 2);
  else if (align & Qt::AlignBottom)
    rect.translate(0, height() - text.height());
  return rect;
}

void TFocusLabel::ChangeOwnCursor(const QCursor& Cursor) {
  // setCursor sends CursorChange synchronously; the flag marks that event as the label's own, so
  // event() does not overwrite FDefaultCursor with it.
  FCursorChanging = true;
  setCursor(Cursor);
  FCursorChanging = false;
}

// Someone else set the cursor: it becomes the one shown off the text, while the text keeps
// showing FocusedCursor.
void TFocusLabel::CursorChanged() {
  FDefaultCursor = cursor();
  if (FMouseOnFlag) ChangeOwnCursor(FFocusedCursor);
}

bool TFocusLabel::event(QEvent* Event) {
  if (Event->type() == QEvent::CursorChange && !FCursorChanging)
    RunGuarded([this] { CursorChanged(); });
  return QLabel::event(Event);
}

void TFocusLabel::mouseMoveEvent(QMouseEvent* Event) {
  RunGuarded([&] {
    FMousePosition = Event->position().toPoint();
    const bool over = TextRect().contains(FMousePosition);
    // The cursor and the repaint change only when the pointer crosses the text's edge, not on
    // every move.
    if (over != FMouseOnFlag) {
      FMouseOnFlag = over;
      ChangeOwnCursor(over ? FFocusedCursor : FDefaultCursor);
      update();
    }
  });
  QLabel::mouseMoveEvent(Event);
}

void TFocusLabel::enterEvent(QEnterEvent* Event) {
  // Entering only records the position; FMouseOnFlag waits for the first move event.
  FMousePosition = Event->position().toPoint();
  update();
  QLabel::enterEvent(Event);
}

void TFocusLabel::leaveEvent(QEvent* Event) {
  RunGuarded([this] {
    FMouseOnFlag = false;
    // With FMouseOnFlag false, the next paint uses the plain font and colour.
    FMousePosition = QPoint(-1, -1);
    ChangeOwnCursor(FDefaultCursor);
    update();
  });
  QLabel::leaveEvent(Event);
}

void TFocusLabel::mousePressEvent(QMouseEvent* Event) {
  // Only a left press arms the click; any other press disarms it.
  FPressed = Event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(Event);
}

// A click is a left press and release inside the label.
void TFocusLabel::mouseReleaseEvent(QMouseEvent* Event) {
  // The release must fall inside the whole label; Click narrows this to the text only when
  // FAcceptOnText is set.
  const bool clicked =
      FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
  FPressed = false;
  if (clicked) RunGuarded([&] { Click(Event->position().toPoint()); });
  QLabel::mouseReleaseEvent(Event);
}

void TFocusLabel::keyPressEvent(QKeyEvent* Event) {
  // Space opens a focused link, as it presses a focused button; Enter is left to the dialog,
  // whose default button it presses.
  if (FLinking && Event->key() == Qt::Key_Space) {
    RunGuarded([this] { Link(); });
    Event->accept();
    return;
  }
  QLabel::keyPressEvent(Event);
}

void TFocusLabel::Click(const QPoint& Position) {
  if (FAcceptOnText && !TextRect().contains(Position)) return;
  if (FLinking) Link();
}

void TFocusLabel::Link() {
  // The link opens unless a handler clears link.
  bool link = true;
  if (FOnLink) FOnLink(this, link);
  if (link) ExecuteLink();
}

void TFocusLabel::paintEvent(QPaintEvent*) {
  const QRect textRect = TextRect();
  // The focused style needs font change on and the pointer over the text at paint time.
  const bool focused = FFontChange && FMouseOnFlag && textRect.contains(FMousePosition);
  QPainter painter(this);
  painter.setFont(focused ? FFocusedFont : font());
  painter.setPen(focused ? FFocusedColor : palette().color(foregroundRole()));
  int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
  flags |= wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
  painter.drawText(contentsRect(), flags, text());
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The focus rectangle hugs the text and is cut to the label's bounds.
    option.rect = textRect.intersected(rect());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}
