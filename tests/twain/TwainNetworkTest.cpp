/*
 * Tests scanning through the net backend from the test backend's devices served by a loopback
 * saned. The fixture starts a new server for each test and skips the test when it cannot start. It
 * covers listing and scanning a shared device, and scanning again after the server was stopped and
 * restarted.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "Exception.h"
#include "SaneTestBackend.h"
#include "TwainUtils.h"

namespace {

// The net backend names a remote device by host followed by the server's own device name.
const QString FirstNetworkDevice = QStringLiteral("net:127.0.0.1:test:0");

// Returns the message of an Exception thrown by TransferImage. It returns an empty string when
// nothing is thrown, even when TransferImage returns false.
QString TransferError(TTwain& Twain, QImage& Bitmap) {
  try {
    Twain.TransferImage(Bitmap, true, nullptr);
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// Picks the colour mode and scans, so that the later scan can check the dialog kept the mode.
void ScanInColour() {
  WhenShown(QStringLiteral("ScanDialog"), [](QWidget* Dialog) {
    Dialog->findChild<QComboBox*>(QStringLiteral("cbxMode"))->setCurrentText(QStringLiteral("カラー"));
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnScan")), Qt::LeftButton);
  });
}

class TwainNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body, so a busy port or a missing saned does not count as
    // a failure.
    if (!FServer.Running()) GTEST_SKIP() << FServer.Failure().toStdString();
  }

  TSanedServer FServer;
};

}  // namespace

TEST_F(TwainNetwork, ScannersSharedBySanedAreOfferedAndScan) {
  TTwain twain;
  QStringList listed;
  SelectRowWhenShown(listed, 1);
  ASSERT_TRUE(twain.SelectDevice(nullptr));
  ASSERT_EQ(listed.size(), 2);
  EXPECT_TRUE(listed[0].startsWith(FirstNetworkDevice)) << listed[0].toStdString();
  EXPECT_STREQ(twain.Source().ProductName, "net:127.0.0.1:test:1");
  QImage bitmap;
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_EQ(bitmap.size(), QSize(157, 196));
}

// The server goes away between two scans (switched off, the network down): the next scan says
// the device is offline instead of ending the program, and once the server is back the scan
// after works, with the settings chosen before it went.
TEST_F(TwainNetwork, AServerGoneBetweenScansIsReportedAndFoundAgain) {
  TTwain twain;
  QImage bitmap;
  ScanInColour();
  ASSERT_EQ(TransferError(twain, bitmap), QString());
  EXPECT_FALSE(bitmap.isGrayscale());
  // Kills saned and the child serving this connection while the source is still open.
  FServer.Stop();
  EXPECT_EQ(TransferError(twain, bitmap),
            QStringLiteral("TWAIN: The device went offline prior to or during this operation"));
  // After the failure the source is no longer enabled.
  EXPECT_FALSE(twain.SourceEnabled());
  FServer.Start();
  ASSERT_TRUE(FServer.Running()) << FServer.Failure().toStdString();
  QString offeredMode;
  // Reads the mode the dialog offers before scanning, to check that the choice made before the
  // server went was kept.
  WhenShown(QStringLiteral("ScanDialog"), [&](QWidget* Dialog) {
    offeredMode = Dialog->findChild<QComboBox*>(QStringLiteral("cbxMode"))->currentText();
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnScan")), Qt::LeftButton);
  });
  ASSERT_EQ(TransferError(twain, bitmap), QString());
  EXPECT_EQ(offeredMode, QStringLiteral("カラー"));
  EXPECT_EQ(bitmap.size(), QSize(157, 196));
}
