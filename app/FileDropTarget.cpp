/*
 * Filters a window's drag and drop events. It accepts only drags that carry local files and passes
 * the dropped list to a callback after the drop event returns.
 */
#include "FileDropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "ErrorGuard.h"

QStringList DroppedFiles(const QMimeData* Data) {
  QStringList files;
  if (!Data) return files;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

TFileDropTarget::TFileDropTarget(QWidget* Window, TOpen Open)
    : QObject(Window), FOpen(std::move(Open)) {
  Window->setAcceptDrops(true);
  Window->installEventFilter(this);
}

bool TFileDropTarget::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // One cast serves both event types because DragEnter's event derives from QDragMoveEvent.
      // Returning true keeps the window from handling the drag itself.
      auto* drag = static_cast<QDragMoveEvent*>(Event);
      if (DroppedFiles(drag->mimeData()).isEmpty())
        drag->ignore();
      else
        drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(Event);
      const QStringList files = DroppedFiles(drop->mimeData());
      if (files.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // The zero-delay timer runs the callback from the event loop after the drop has finished.
      // The list is captured by value because the event no longer exists by then.
      QTimer::singleShot(0, this, [this, files] { RunGuarded([&] { FOpen(files); }); });
      return true;
    }
    default:
      return QObject::eventFilter(Watched, Event);
  }
}
