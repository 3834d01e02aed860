#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

// The local files a drag carries, in its order; links to anything else are left out.
QStringList DroppedFiles(const QMimeData* Data);

// Lets a window take files dropped on it from a file manager: a drag that carries local files is
// accepted anywhere over the window, and the drop hands them to Open once the drop itself has
// finished, so that the source is not kept waiting while pictures load.
class TFileDropTarget : public QObject {
 public:
  using TOpen = std::function<void(const QStringList& Files)>;
  TFileDropTarget(QWidget* Window, TOpen Open);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TOpen FOpen;
};
