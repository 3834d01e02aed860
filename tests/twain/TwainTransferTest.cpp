#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <unistd.h>

#include "../AccessibleNames.h"
#include "ErrorGuard.h"
#include "Exception.h"
#include "GlobalMemory.h"
#include "SaneFaults.h"
#include "SaneTestBackend.h"
#include "TwainUtils.h"

namespace {

QString TransferError(TTwain& Twain, QImage& Bitmap, bool UI = false) {
  try {
    Twain.TransferImage(Bitmap, UI, nullptr);
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

void ScanWith(const QString& Mode, int Resolution) {
  WhenShown(QStringLiteral("ScanDialog"), [=](QWidget* Dialog) {
    Dialog->findChild<QComboBox*>(QStringLiteral("cbxMode"))->setCurrentText(Mode);
    Dialog->findChild<QSpinBox*>(QStringLiteral("speResolution"))->setValue(Resolution);
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnScan")), Qt::LeftButton);
  });
}

void ExpectSourceDisabledAndOpen(const TTwain& Twain) {
  EXPECT_FALSE(Twain.SourceEnabled());
  EXPECT_TRUE(Twain.SourceOpen());
  EXPECT_TRUE(Twain.ManagerOpen());
}

}  // namespace

TEST(TwainTransfer, WithoutDialogScansAtTheSourcesSettings) {
  TSaneTestBackend backend;
  TTwain twain;
  QImage bitmap;
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  // The test device scans 80 x 100 mm, here at its default 50 dpi in gray.
  EXPECT_EQ(bitmap.size(), QSize(157, 196));
  EXPECT_TRUE(bitmap.isGrayscale());
  EXPECT_EQ(bitmap.pixel(10, 10) & 0xFFFFFF, 0u);  // "Solid black"
  EXPECT_STREQ(twain.Source().ProductName, "test:0");
  ExpectSourceDisabledAndOpen(twain);
}

TEST(TwainTransfer, DialogChoicesDecideModeAndResolution) {
  TSaneTestBackend backend({QStringLiteral("test-picture \"Color pattern\"")});
  TTwain twain;
  struct TCase {
    QString Mode;
    int Resolution;
    QSize Size;
    bool Gray;
  };
  for (const TCase& c : {TCase{QStringLiteral("カラー"), 100, {314, 393}, false},
                         TCase{QStringLiteral("グレー"), 25, {78, 98}, true}}) {
    QImage bitmap;
    ScanWith(c.Mode, c.Resolution);
    ASSERT_TRUE(twain.TransferImage(bitmap, true, nullptr)) << c.Mode.toStdString();
    EXPECT_EQ(bitmap.size(), c.Size) << c.Mode.toStdString();
    EXPECT_EQ(bitmap.isGrayscale(), c.Gray) << c.Mode.toStdString();
    EXPECT_EQ(bitmap.dotsPerMeterX(), qRound(c.Resolution / 0.0254)) << c.Mode.toStdString();
    ExpectSourceDisabledAndOpen(twain);
  }
}

TEST(TwainTransfer, CancelledDialogReturnsFalseAndLeavesTheBitmap) {
  TSaneTestBackend backend;
  TTwain twain;
  QImage bitmap(3, 3, QImage::Format_RGB32);
  WhenShown(QStringLiteral("ScanDialog"), [](QWidget* Dialog) {
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
  });
  EXPECT_FALSE(twain.TransferImage(bitmap, true, nullptr));
  EXPECT_EQ(bitmap.size(), QSize(3, 3));
  ExpectSourceDisabledAndOpen(twain);
}

TEST(TwainTransfer, QuitWhileTheDialogIsUpEndsTheWaitAndTheApplication) {
  TSaneTestBackend backend;
  TTwain twain;
  QImage bitmap;
  bool transferred = true;
  WhenShown(QStringLiteral("ScanDialog"), [](QWidget*) { QCoreApplication::quit(); });
  QTimer::singleShot(0, [&] { transferred = twain.TransferImage(bitmap, true, nullptr); });
  QCoreApplication::exec();
  EXPECT_FALSE(transferred);
  EXPECT_TRUE(bitmap.isNull());
  ExpectSourceDisabledAndOpen(twain);
}

TEST(TwainTransfer, DeviceErrorsDuringTheScanGiveClearTexts) {
  struct TCase {
    const char* Status;
    QString Text;
  };
  for (const TCase& c : {TCase{"SANE_STATUS_IO_ERROR", QStringLiteral("転送中にエラー発生")},
                         TCase{"SANE_STATUS_JAMMED", QStringLiteral("転送中にエラー発生")},
                         TCase{"SANE_STATUS_CANCELLED", QStringLiteral("キャンセルされました")}}) {
    TSaneTestBackend backend({QStringLiteral("read-status-code \"%1\"").arg(c.Status)});
    TTwain twain;
    QImage bitmap;
    EXPECT_EQ(TransferError(twain, bitmap), c.Text) << c.Status;
    EXPECT_TRUE(bitmap.isNull()) << c.Status;
    ExpectSourceDisabledAndOpen(twain);
  }
}

namespace {

// A slow device: the 629 x 787 frame at 200 dpi comes in pieces 100 ms apart, under a second in
// all, with the progress window showing after half a second.
const QStringList SlowDevice{QStringLiteral("resolution 200"), QStringLiteral("read-delay true"),
                             QStringLiteral("read-delay-duration 100000")};
const QSize SlowFrame(629, 787);

QProgressDialog* ProgressWindow(QWidget* Widget) { return qobject_cast<QProgressDialog*>(Widget); }

// How the manager's message about a device that does not answer begins.
const QString NotAnswering = QStringLiteral("スキャナーが応答しません。");

}  // namespace

TEST(TwainTransfer, SlowScanShowsItsProgressAndGoesAwayWhenDone) {
  TSaneTestBackend backend(SlowDevice);
  TTwain twain;
  QImage bitmap;
  int shownAt = -1;
  bool busyWhileShown = true;
  QStringList unnamed{QStringLiteral("the window never showed")};
  WhenShown(QStringLiteral("ScanProgress"), [&](QWidget* Window) {
    shownAt = ProgressWindow(Window)->value();
    busyWhileShown = QApplication::overrideCursor() != nullptr;
    unnamed = UnnamedAccessibles(Window);
  });
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_EQ(bitmap.size(), SlowFrame);
  EXPECT_GT(shownAt, 0);
  EXPECT_LT(shownAt, 1000);
  EXPECT_FALSE(busyWhileShown) << "the cancel button must not show the busy cursor";
  EXPECT_EQ(unnamed, QStringList());
  EXPECT_EQ(FindTopLevel<QWidget>(QStringLiteral("ScanProgress")), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ExpectSourceDisabledAndOpen(twain);
}

TEST(TwainTransfer, CancelInTheProgressWindowStopsTheScan) {
  TSaneTestBackend backend(SlowDevice);
  TTwain twain;
  QImage bitmap;
  WhenShown(QStringLiteral("ScanProgress"), [](QWidget* Window) {
    QTest::mouseClick(Window->findChild<QPushButton*>(), Qt::LeftButton);
  });
  EXPECT_EQ(TransferError(twain, bitmap), QStringLiteral("キャンセルされました"));
  EXPECT_TRUE(bitmap.isNull());
  EXPECT_EQ(FindTopLevel<QWidget>(QStringLiteral("ScanProgress")), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ExpectSourceDisabledAndOpen(twain);
  // The device is ready for the next scan.
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_EQ(bitmap.size(), SlowFrame);
}

TEST(TwainTransfer, UnknownLineCountIsTakenFromTheData) {
  TSaneTestBackend backend({QStringLiteral("hand-scanner true")});
  TTwain twain;
  QImage bitmap;
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_GT(bitmap.width(), 0);
  EXPECT_GT(bitmap.height(), 0);
}

TEST(TwainCapabilities, ResolutionRoundTripsAndDecidesTheNextScan) {
  TSaneTestBackend backend;
  TTwain twain;
  QImage bitmap;
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_DOUBLE_EQ(twain.GetFloatValue(ICAP_XRESOLUTION), 50);
  twain.SetFloatValue(ICAP_XRESOLUTION, 100);
  EXPECT_DOUBLE_EQ(twain.GetFloatValue(ICAP_YRESOLUTION), 100);
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_EQ(bitmap.size(), QSize(314, 393));
}

TEST(TwainCapabilities, RefusedValuesAndCapabilitiesReportTheCondition) {
  TSaneTestBackend backend;
  TTwain twain;
  QImage bitmap;
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  auto errorOf = [&](const std::function<void()>& Work) {
    try {
      Work();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(errorOf([&] { twain.SetFloatValue(ICAP_XRESOLUTION, 5000); }),
            QStringLiteral("TWAIN: Data parameter out of range"));
  EXPECT_EQ(errorOf([&] { twain.GetFloatValue(ICAP_PIXELTYPE); }),
            QStringLiteral("TWAIN: Capability not supported by source"));
  EXPECT_DOUBLE_EQ(twain.GetFloatValue(ICAP_XRESOLUTION), 50);
}

namespace {

bool AnyTopLevel(const QString& Name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == Name) return true;
  return false;
}

}  // namespace

// The device stops answering while the dialog is being built: no dialog is left behind, the
// session and the manager agree that the source is open and not enabled, and the next scan
// opens the device again and works, without a restart.
TEST(TwainTransfer, AFailureWhileTheDialogIsBuiltLeavesTheSessionUsable) {
  TSaneTestBackend backend({QStringLiteral("test-picture \"Color pattern\"")});
  TTwain twain;
  QImage bitmap;
  FailNextOptionCall("mode", SANE_ACTION_GET_VALUE, SANE_STATUS_IO_ERROR);
  EXPECT_EQ(TransferError(twain, bitmap, true),
            QStringLiteral("TWAIN: DS or DSM reported error, application shouldn't"));
  EXPECT_FALSE(AnyTopLevel(QStringLiteral("ScanDialog")));
  ExpectSourceDisabledAndOpen(twain);
  for (int scan = 0; scan < 2; ++scan) {
    ScanWith(QStringLiteral("カラー"), 50);
    ASSERT_EQ(TransferError(twain, bitmap, true), QString()) << scan;
    EXPECT_EQ(bitmap.size(), QSize(157, 196));
    EXPECT_FALSE(bitmap.isGrayscale());
    ExpectSourceDisabledAndOpen(twain);
  }
}

// Scan names the setting the device did not take and why; the dialog stays for another try.
TEST(TwainTransfer, ARefusedSettingIsNamedWithItsReason) {
  TSaneTestBackend backend;
  TTwain twain;
  QImage bitmap;
  QString refusal;
  QStringList unnamed{QStringLiteral("the box never showed")};
  ScanWith(QStringLiteral("カラー"), 100);
  FailNextOptionCall("resolution", SANE_ACTION_SET_VALUE, SANE_STATUS_INVAL);
  WhenShown(QStringLiteral("ScanRefusal"), [&](QWidget* Box) {
    refusal = static_cast<QMessageBox*>(Box)->text();
    unnamed = UnnamedAccessibles(Box);
    static_cast<QMessageBox*>(Box)->accept();
    // The dialog is still there: a second Scan takes the settings.
    QTimer::singleShot(0, [] {
      auto* dialog = FindTopLevel<QWidget>(QStringLiteral("ScanDialog"));
      ASSERT_NE(dialog, nullptr);
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnScan")), Qt::LeftButton);
    });
  });
  ASSERT_TRUE(twain.TransferImage(bitmap, true, nullptr));
  EXPECT_TRUE(refusal.contains(QStringLiteral("解像度 100 dpi: 機器がこの値を受け付けません")))
      << refusal.toStdString();
  EXPECT_EQ(unnamed, QStringList());
  EXPECT_EQ(bitmap.size(), QSize(314, 393));
}

TEST(TwainTransfer, TheDialogOffersTheDevicesModesAndResolutionSteps) {
  TSaneTestBackend backend({QStringLiteral("resolution_min 50.0"),
                            QStringLiteral("resolution_max 600.0"),
                            QStringLiteral("resolution_quant 25.0")});
  TTwain twain;
  QStringList modes;
  QStringList saneModes;
  int minimum = 0, maximum = 0, step = 0;
  WhenShown(QStringLiteral("ScanDialog"), [&](QWidget* Dialog) {
    auto* mode = Dialog->findChild<QComboBox*>(QStringLiteral("cbxMode"));
    for (int i = 0; i < mode->count(); ++i) {
      modes << mode->itemText(i);
      saneModes << mode->itemData(i).toString();
    }
    auto* resolution = Dialog->findChild<QSpinBox*>(QStringLiteral("speResolution"));
    minimum = resolution->minimum();
    maximum = resolution->maximum();
    step = resolution->singleStep();
    // A typed value between two steps scans at the nearer one.
    resolution->setFocus();
    resolution->selectAll();
    QTest::keyClicks(resolution, QStringLiteral("110"));
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnScan")), Qt::LeftButton);
  });
  QImage bitmap;
  ASSERT_TRUE(twain.TransferImage(bitmap, true, nullptr));
  EXPECT_EQ(modes, QStringList({QStringLiteral("グレー"), QStringLiteral("カラー")}));
  EXPECT_EQ(saneModes, QStringList({QStringLiteral("Gray"), QStringLiteral("Color")}));
  EXPECT_EQ(minimum, 50);
  EXPECT_EQ(maximum, 600);
  EXPECT_EQ(step, 25);
  EXPECT_EQ(bitmap.dotsPerMeterX(), qRound(100 / 0.0254));
}

TEST(TwainTransfer, ADevicesListOfResolutionsIsOfferedAsAList) {
  TSaneTestBackend backend;
  OfferResolutions({75, 150, 300});
  TTwain twain;
  QStringList offered;
  bool rangeShown = true;
  WhenShown(QStringLiteral("ScanDialog"), [&](QWidget* Dialog) {
    auto* list = Dialog->findChild<QComboBox*>(QStringLiteral("cbxResolution"));
    for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
    rangeShown = Dialog->findChild<QSpinBox*>(QStringLiteral("speResolution"))->isVisible();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnScan")), Qt::LeftButton);
  });
  QImage bitmap;
  const bool scanned = twain.TransferImage(bitmap, true, nullptr);
  OfferResolutions({});
  ASSERT_TRUE(scanned);
  EXPECT_EQ(offered, QStringList({QStringLiteral("75 dpi"), QStringLiteral("150 dpi"),
                                  QStringLiteral("300 dpi")}));
  EXPECT_FALSE(rangeShown);
  EXPECT_EQ(bitmap.dotsPerMeterX(), qRound(150 / 0.0254));
}

// A backend whose sane_cancel does not come back (its reader thread can never end): the frame
// still arrives, the next scan is refused within seconds instead of waiting for ever, the
// window repaints meanwhile under the busy cursor, and once the device has ended the scan it
// works again.
TEST(TwainTransfer, ADeviceThatDoesNotEndItsScanNeverStopsTheProgram) {
  TSaneTestBackend backend;
  TTwain twain;
  QImage bitmap;
  HoldCancels("test:0");
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_EQ(bitmap.size(), QSize(157, 196));
  int ticks = 0;
  bool busy = false;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    busy = busy || QApplication::overrideCursor() != nullptr;
  });
  tick.start(100);
  QString told;
  ReadManagerMessage(told);
  EXPECT_EQ(TransferError(twain, bitmap),
            QStringLiteral("TWAIN: The device went offline prior to or during this operation"));
  tick.stop();
  // About fifty ticks in the five seconds waited; none when the wait holds the events up.
  EXPECT_GT(ticks, 20);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(told.startsWith(NotAnswering)) << told.toStdString();
  ExpectSourceDisabledAndOpen(twain);
  ReleaseCancels();
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
}

namespace {


// Runs the application's events until Done, at most LimitMs; Done's last answer.
bool WaitUntil(const std::function<bool()>& Done, int LimitMs) {
  QElapsedTimer waited;
  waited.start();
  while (!Done() && waited.elapsed() < LimitMs) QTest::qWait(20);
  // The job sets its end just after the device's cancel has come back.
  QTest::qWait(50);
  return Done();
}

}  // namespace

// Closing the session while such a device still holds its scan ends within seconds. SANE cannot
// start afresh while the device may still run in it: the user is told so, another scanner still
// scans, and once the device has ended its scan it is used again, all without a restart.
TEST(TwainTransfer, ADeviceThatNeverEndsItsScanLeavesTheOtherScannersUsable) {
  TSaneTestBackend backend;
  QImage bitmap;
  HoldCancels("test:0");
  QElapsedTimer closing;
  {
    TTwain twain;
    ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
    closing.start();
  }
  EXPECT_LT(closing.elapsed(), 8000);
  TTwain later;
  QString told;
  ReadManagerMessage(told);
  EXPECT_EQ(TransferError(later, bitmap),
            QStringLiteral("TWAIN: The device went offline prior to or during this operation"));
  EXPECT_TRUE(told.startsWith(NotAnswering)) << told.toStdString();

  QStringList listed;
  QString note;
  // The line the selection shows about its list, if any.
  auto readNote = [&note] {
    note.clear();
    WhenShown(QStringLiteral("SourceSelectDialog"), [&note](QWidget* Dialog) {
      if (auto* label = Dialog->findChild<QLabel*>(QStringLiteral("lblListNote")))
        note = label->text();
    });
  };
  readNote();
  SelectRowWhenShown(listed, 1);
  ASSERT_TRUE(later.SelectDevice(nullptr));
  EXPECT_TRUE(note.contains(QStringLiteral("一覧を新しく読み直せませんでした"))) << note.toStdString();
  ASSERT_TRUE(later.TransferImage(bitmap, false, nullptr));
  EXPECT_STREQ(later.Source().ProductName, "test:1");

  ReleaseCancels();
  // The job left to the device notes its end just after the cancel has come back.
  QTest::qWait(100);
  readNote();
  SelectRowWhenShown(listed, 0);
  ASSERT_TRUE(later.SelectDevice(nullptr));
  EXPECT_EQ(note, QString());
  ASSERT_TRUE(later.TransferImage(bitmap, false, nullptr));
  EXPECT_STREQ(later.Source().ProductName, "test:0");
}

// The device keeps a call waiting for seconds: sane_start while its lamp warms up, or a read
// while it waits for its motor. The progress window is there meanwhile, Cancel in it ends the scan
// as cancelled, and the device scans again at once. A device that looks for a cancel while it
// waits stops at once; one that does not is stopped as soon as its call returns.
TEST(TwainTransfer, CancelWhileTheDeviceWaitsStopsTheScan) {
  TSaneTestBackend backend;
  TTwain twain;
  const QString warmingUp = QStringLiteral("スキャナーを準備しています…");
  const QString scanning = QStringLiteral("スキャンしています…");
  // Closed if it comes, so that a device taken for stuck fails the test instead of holding it.
  QString told;
  ReadManagerMessage(told);
  struct TCase {
    bool InStart;
    bool Heeds;
    std::chrono::milliseconds Wait;
    QString Label;
    qint64 AtLeastMs;
    qint64 AtMostMs;
  };
  for (const TCase& c : {TCase{true, true, std::chrono::seconds(60), warmingUp, 0, 4000},
                         TCase{true, false, std::chrono::seconds(2), warmingUp, 2000, 5000},
                         TCase{false, true, std::chrono::seconds(60), scanning, 0, 4000}}) {
    const std::string name = std::string(c.InStart ? "start" : "read") + (c.Heeds ? ", heeds" : "");
    (c.InStart ? WarmUp : ReadsWait)(c.Wait, c.Heeds);
    QString label;
    QElapsedTimer scan;
    WhenShown(QStringLiteral("ScanProgress"), [&](QWidget* Window) {
      label = ProgressWindow(Window)->labelText();
      QTest::mouseClick(Window->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QImage bitmap;
    scan.start();
    EXPECT_EQ(TransferError(twain, bitmap), QStringLiteral("キャンセルされました")) << name;
    const qint64 took = scan.elapsed();
    WarmUp({}, false);
    ReadsWait({}, false);
    EXPECT_EQ(label, c.Label) << name;
    EXPECT_GE(took, c.AtLeastMs) << name;
    EXPECT_LT(took, c.AtMostMs) << name;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
    ExpectSourceDisabledAndOpen(twain);
    ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr)) << name;
    EXPECT_EQ(bitmap.size(), QSize(157, 196)) << name;
  }
  EXPECT_EQ(told, QString());
}

// A device whose start never comes back: neither Cancel nor the application quitting waits for
// it longer than a few seconds, and the user is told. Once the device does come back and ends the
// scan left to it, it scans again without a restart.
TEST(TwainTransfer, ADeviceThatNeverStartsHoldsNeitherCancelNorQuitting) {
  TSaneTestBackend backend;
  TTwain twain;
  for (const bool quit : {false, true}) {
    WarmUp(std::chrono::hours(1), false);
    // At quitting the message goes by without waiting for the user.
    QString told;
    if (!quit) ReadManagerMessage(told);
    WhenShown(QStringLiteral("ScanProgress"), [quit](QWidget* Window) {
      if (quit)
        QCoreApplication::quit();
      else
        QTest::mouseClick(Window->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QImage bitmap;
    QString error = QStringLiteral("the scan never ended");
    QElapsedTimer scan;
    scan.start();
    if (quit) {
      QTimer::singleShot(0, [&] { error = TransferError(twain, bitmap); });
      QCoreApplication::exec();
    } else {
      error = TransferError(twain, bitmap);
    }
    EXPECT_LT(scan.elapsed(), 9000) << quit;
    EXPECT_EQ(error, QStringLiteral("転送中にエラー発生")) << quit;
    if (!quit) {
      EXPECT_TRUE(told.startsWith(NotAnswering)) << told.toStdString();
    }
    EXPECT_EQ(FindTopLevel<QWidget>(QStringLiteral("ScanProgress")), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ExpectSourceDisabledAndOpen(twain);

    // While the start is still out, the next scan says so at once instead of waiting again.
    if (!quit) {
      ReadManagerMessage(told);
      EXPECT_EQ(TransferError(twain, bitmap),
                QStringLiteral("TWAIN: The device went offline prior to or during this operation"));
      EXPECT_TRUE(told.startsWith(NotAnswering)) << told.toStdString();
    }
    const int cancels = CancelsDone("test:0");
    WarmUp({}, false);
    ASSERT_TRUE(WaitUntil([&] { return CancelsDone("test:0") > cancels; }, 5000));
    ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr)) << quit;
    EXPECT_EQ(bitmap.size(), QSize(157, 196));
  }
}

// Part of the session's bargain: the image block handed over is the application's to free,
// whatever the transfer's result, and so are the capability containers.
TEST(TwainTransfer, NoMemoryBlockOutlivesATransferWhateverItsResult) {
  // The manager library binds to the test program's exported memory functions, so one count
  // sees both sides.
  for (const char* status : {"Default", "SANE_STATUS_IO_ERROR", "SANE_STATUS_CANCELLED"}) {
    TSaneTestBackend backend({QStringLiteral("read-status-code \"%1\"").arg(status)});
    TTwain twain;
    QImage bitmap;
    const size_t before = GlobalBlocksInUse();
    TransferError(twain, bitmap);
    EXPECT_EQ(bitmap.isNull(), std::string(status) != "Default") << status;
    EXPECT_EQ(GlobalBlocksInUse(), before) << status;
    twain.SetFloatValue(ICAP_XRESOLUTION, 50);
    EXPECT_DOUBLE_EQ(twain.GetFloatValue(ICAP_XRESOLUTION), 50);
    EXPECT_EQ(GlobalBlocksInUse(), before) << status;
  }
}
