// e2e-drag-source FILE...: a small window that, when pressed, drags links to FILE... as a file
// manager does, so that the end-to-end tests drop files on the program through the window system.
// Prints the action the target took when the drag ends.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class TDragSource : public QWidget {
 public:
  explicit TDragSource(QList<QUrl> Urls) : FUrls(std::move(Urls)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* data = new QMimeData;
    data->setUrls(FUrls);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("dropped: %d\n", static_cast<int>(action));
    std::fflush(stdout);
  }

 private:
  QList<QUrl> FUrls;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  TDragSource source(urls);
  source.setWindowTitle(QStringLiteral("drag source"));
  source.setGeometry(900, 600, 200, 150);
  source.show();
  return application.exec();
}
