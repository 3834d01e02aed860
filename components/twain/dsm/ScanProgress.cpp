#include "ScanProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "BoxNames.h"
#include "ScanJob.h"

bool WaitResponsively(const std::function<bool()>& Done, std::chrono::milliseconds Limit) {
  if (Done()) return true;
  const TBusyCursor busy;
  const QDeadlineTimer deadline(Limit);
  // Wakes the wait below to look again.
  QTimer poll;
  poll.start(20);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                    QEventLoop::ExcludeUserInputEvents);
  }
  return true;
}

TScanProgress::TScanProgress(QWidget* Parent)
    : FDialog(QStringLiteral("スキャナーを準備しています…"), QStringLiteral("キャンセル"), 0, 0,
              Parent) {
  FDialog.setObjectName(QStringLiteral("ScanProgress"));
  FDialog.setWindowTitle(QStringLiteral("スキャン"));
  NameProgressBar(FDialog, QStringLiteral("スキャンの進み具合"));
  FDialog.setWindowModality(Qt::ApplicationModal);
  FDialog.setAutoClose(false);
  FDialog.setAutoReset(false);
  // The window is shown here, by elapsed time, and not by the dialog's own estimate: with an
  // unknown length the dialog never leaves its minimum and would never show.
  FDialog.setMinimumDuration(std::numeric_limits<int>::max());
  FShowTimer.setSingleShot(true);
  FShowTimer.setInterval(ShowAfterMs);
  QObject::connect(&FShowTimer, &QTimer::timeout, [this] { Show(); });
  FUpdateTimer.setInterval(UpdateEveryMs);
}

void TScanProgress::FrameReady() { QMetaObject::invokeMethod(&FLoop, &QEventLoop::quit); }

void TScanProgress::Show() {
  // The cancel button must not look busy.
  FBusy.reset();
  FDialog.show();
}

void TScanProgress::Update(const TScanJob& Job) {
  if (FDialog.wasCanceled()) return;
  const size_t expected = Job.ExpectedBytes();
  if (expected == 0 && Job.BytesRead() == 0) return;
  FDialog.setLabelText(QStringLiteral("スキャンしています…"));
  if (expected == 0) return;  // the device does not know how long the frame is
  FDialog.setMaximum(Steps);
  FDialog.setValue(static_cast<int>(std::min(Job.BytesRead(), expected) * Steps / expected));
}

bool TScanProgress::Wait(TScanJob& Job) {
  QObject::connect(&FDialog, &QProgressDialog::canceled, [this] {
    FDialog.setLabelText(QStringLiteral("キャンセルしています…"));
    if (auto* button = FDialog.findChild<QPushButton*>()) button->setEnabled(false);
    FLoop.quit();
  });
  QObject::connect(&FUpdateTimer, &QTimer::timeout, [this, &Job] { Update(Job); });
  FShowTimer.start();
  FUpdateTimer.start();
  // The loop ends with the frame, with Cancel, or when the application quits.
  if (!Job.FrameReady()) FLoop.exec();
  FShowTimer.stop();
  FUpdateTimer.stop();
  if (Job.FrameReady()) return true;
  Job.Cancel();
  return WaitResponsively([&Job] { return Job.FrameReady(); }, EndOfScanLimit);
}
