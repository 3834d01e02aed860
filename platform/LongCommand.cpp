#include "LongCommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <limits>
#include <optional>
#include <thread>

#include "BoxNames.h"
#include "BusyCursor.h"

namespace {

constexpr qint64 kFirstLookMs = 500;
constexpr qint64 kLongMs = 2000;
constexpr int kSteps = 1000;

// Holds back requests to close a window while the work runs: closing the picture being saved or
// turned would pull it from under the work.
class TCloseHold : public QObject {
 public:
  TCloseHold() { qApp->installEventFilter(this); }
  ~TCloseHold() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() != QEvent::Close) return false;
    Event->ignore();
    return true;
  }
};

// The progress window, made only when the work turns out long.
class TProgressWindow {
 public:
  TProgressWindow(QWidget* Parent, const QString& Caption) : FParent(Parent), FCaption(Caption) {
    FElapsed.start();
  }

  void Update(const TWorkProgress& Progress) {
    const double share = Progress.Share();
    if (!FDialog) {
      const qint64 elapsed = FElapsed.elapsed();
      const bool looksLong =
          elapsed >= kFirstLookMs && share > 0 && double(elapsed) / share >= double(kLongMs);
      if (elapsed < kLongMs && !looksLong) return;
      Show();
    }
    if (share < 0) {
      FDialog->setRange(0, 0);  // the moving bar of work that states no total
    } else {
      FDialog->setRange(0, kSteps);
      FDialog->setValue(int(share * kSteps));
    }
  }

 private:
  void Show() {
    FDialog.emplace(FCaption, QString(), 0, kSteps, FParent);
    FDialog->setObjectName(QString::fromLatin1(kLongCommandProgressName));
    FDialog->setWindowTitle(QApplication::applicationDisplayName());
    NameProgressBar(*FDialog, FCaption);
    FDialog->setWindowModality(Qt::ApplicationModal);
    FDialog->setAutoClose(false);
    FDialog->setAutoReset(false);
    // Shown here, by the rule above, not by the dialog's own estimate.
    FDialog->setMinimumDuration(std::numeric_limits<int>::max());
    FDialog->show();
  }

  QWidget* FParent;
  QString FCaption;
  QElapsedTimer FElapsed;
  std::optional<QProgressDialog> FDialog;
};

}  // namespace

void RunLongCommand(QWidget* Parent, const QString& Caption,
                    const std::function<void(TWorkProgress& Progress)>& Work) {
  TBusyCursor busy;
  TCloseHold hold;
  TWorkProgress progress;
  TProgressWindow window(Parent, Caption);
  QEventLoop loop;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] { window.Update(progress); });
  ticks.start(100);
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      Work(progress);
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Paint and timer events go on; input waits in the queue until the work is over.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}
