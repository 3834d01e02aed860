// e2e-clipboard-owner TYPE FILE: offers FILE's bytes on the clipboard as TYPE, as another program
// would, and keeps them there until it is ended. Prints "offered" once the clipboard is its own.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: e2e-clipboard-owner TYPE FILE\n");
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  auto* offer = new QMimeData;
  offer->setData(QString::fromLocal8Bit(argv[1]), file.readAll());
  QApplication::clipboard()->setMimeData(offer);
  QTimer::singleShot(0, [] {
    std::printf("offered\n");
    std::fflush(stdout);
  });
  return application.exec();
}
