/*
 * Tests RunLongCommand as the interface thread sees it while the work runs. A repeating QTimer
 * checks for the wait cursor, repaints a watched window and looks for the named progress dialog,
 * while the worker lambda spins until that timer sets Release. The timer can only fire if
 * RunLongCommand keeps handling events while the work runs; otherwise the worker would spin
 * forever. The cases cover when the dialog appears with and without a total, a short job that
 * shows only the cursor, and a close request plus an exception during the work.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPainter>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "Exception.h"
#include "LongCommand.h"

namespace {

// A window that counts its paints and whether it was closed.
class TWatched : public QWidget {
 public:
  // Raised by each paintEvent, so a growing count proves that events are being handled.
  int Paints = 0;
  bool Closed = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++Paints;
    QPainter(this).fillRect(rect(), Qt::white);
  }
  void closeEvent(QCloseEvent* Event) override {
    Closed = true;
    QWidget::closeEvent(Event);
  }
};

// Returns the first visible top-level widget carrying the progress object name. It returns null
// when none is visible, or when the match is not a QProgressDialog.
QProgressDialog* ProgressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(kLongCommandProgressName) && w->isVisible())
      return qobject_cast<QProgressDialog*>(w);
  return nullptr;
}

// Looks only at the topmost override cursor; true only when one is set and its shape is the wait
// cursor.
bool Busy() {
  return QApplication::overrideCursor() &&
         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// Runs work that ends when Release is set, checking from the interface thread, while it runs,
// what the user would see.
struct Watch {
  // Set on the interface thread and read in the worker's spin loop, hence atomic; the worker ends
  // only once it is true.
  std::atomic<bool> Release{false};
  bool BusyWhileRunning = false;
  int PaintsWhileRunning = 0;
  // Milliseconds since Clock started at the first tick that saw the dialog; stays -1 if the dialog
  // never appeared.
  int ShownAtMs = -1;
  // The dialog's value at that first sighting; later ticks never overwrite it.
  int ShownValue = -1;
};

// Every 50 ms this samples the cursor, forces a repaint and copies the paint count. Only the first
// sighting of the dialog is recorded. The worker is released once the dialog is seen or GiveUpMs
// has passed, so every test ends either way. The parentless timer deletes itself through
// deleteLater from its own slot, and the captured references stay valid because they are fixture
// members.
void WatchUntilShownOrTimeout(Watch& Seen, TWatched& Window, QElapsedTimer& Clock, int GiveUpMs) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [&Seen, &Window, &Clock, poll, GiveUpMs] {
    Seen.BusyWhileRunning = Busy();
    // update only schedules a paint, so the count copied next reflects paints already handled
    // during the wait.
    Window.update();
    Seen.PaintsWhileRunning = Window.Paints;
    if (QProgressDialog* dialog = ProgressWindow(); dialog && Seen.ShownAtMs < 0) {
      Seen.ShownAtMs = int(Clock.elapsed());
      Seen.ShownValue = dialog->value();
    }
    if (Seen.ShownAtMs >= 0 || Clock.elapsed() > GiveUpMs) {
      Seen.Release = true;
      poll->deleteLater();
    }
  });
  poll->start(50);
}

class LongCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Window.resize(200, 100);
    Window.show();
    // The window must be exposed before the work starts; otherwise its paints would not count as a
    // sign of a responsive interface.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  }
  TWatched Window;
  Watch Seen;
  QElapsedTimer Clock;
};

TEST_F(LongCommand, LongWorkKeepsPaintingAndShowsItsShareOnceItLooksLong) {
  Clock.start();
  WatchUntilShownOrTimeout(Seen, Window, Clock, 30000);
  RunLongCommand(&Window, QStringLiteral("保存しています…"), [&](TWorkProgress& progress) {
    progress.SetTotal(100);
    progress.Advance(10);  // a tenth done: the whole will take ten times what has passed
    while (!Seen.Release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  EXPECT_TRUE(Seen.BusyWhileRunning);
  EXPECT_GT(Seen.PaintsWhileRunning, 1);
  // Even when the estimate already says the work is long, the dialog must hold back for at least
  // half a second.
  ASSERT_GE(Seen.ShownAtMs, 500) << "no progress window, or one before half a second";
  EXPECT_EQ(Seen.ShownValue, 100);  // of 1000 steps
  EXPECT_FALSE(Busy());
  // After RunLongCommand returns, the cursor is restored and no visible progress dialog is left
  // over.
  EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(LongCommand, WorkWithoutATotalShowsItsWindowAfterTwoSeconds) {
  Clock.start();
  WatchUntilShownOrTimeout(Seen, Window, Clock, 30000);
  RunLongCommand(&Window, QStringLiteral("開いています…"), [&](TWorkProgress&) {
    while (!Seen.Release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  // With no total there is no estimate, so the dialog may appear only after two seconds of work.
  EXPECT_GE(Seen.ShownAtMs, 2000);
}

TEST_F(LongCommand, WorkThatWillSoonBeDoneShowsOnlyTheCursor) {
  Clock.start();
  // Gives up after 600 ms, which also frees the worker; a dialog seen before then fails the test.
  WatchUntilShownOrTimeout(Seen, Window, Clock, 600);
  RunLongCommand(&Window, QStringLiteral("回転しています…"), [&](TWorkProgress& progress) {
    progress.SetTotal(100);
    // Nearly all done at once: the whole will not make two seconds.
    progress.Advance(99);
    while (!Seen.Release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  EXPECT_TRUE(Seen.BusyWhileRunning);
  EXPECT_EQ(Seen.ShownAtMs, -1);
}

TEST_F(LongCommand, AskingToCloseWaitsAndAnErrorReachesTheCaller) {
  try {
    RunLongCommand(&Window, QStringLiteral("保存しています…"), [&](TWorkProgress&) {
      // The close is queued to the interface thread, so it arrives while RunLongCommand is
      // waiting, and the 300 ms sleep gives it time to be handled before the throw.
      QMetaObject::invokeMethod(
          &Window, [&] { Window.close(); }, Qt::QueuedConnection);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      throw Exception(QStringLiteral("ディスクの空きが足りません。"));
    });
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ディスクの空きが足りません。"));
  }
  // The close request made during the work left the window open. The exception thrown on the
  // worker thread came out of RunLongCommand in the caller.
  EXPECT_FALSE(Window.Closed);
  EXPECT_TRUE(Window.isVisible());
  EXPECT_FALSE(Busy());
}

}  // namespace
