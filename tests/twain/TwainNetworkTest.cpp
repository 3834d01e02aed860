#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "SaneTestBackend.h"
#include "TwainUtils.h"

namespace {

const QString FirstNetworkDevice = QStringLiteral("net:127.0.0.1:test:0");

class TwainNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FServer.Running()) GTEST_SKIP() << FServer.Failure().toStdString();
  }

  TSanedServer FServer;
};

}  // namespace

TEST_F(TwainNetwork, ScannersSharedBySanedAreOfferedAndScan) {
  TTwain twain;
  QStringList listed;
  WhenShown(QStringLiteral("SourceSelectDialog"), [&](QWidget* Dialog) {
    auto* list = Dialog->findChild<QListWidget*>(QStringLiteral("lstSources"));
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    list->setCurrentRow(1);
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnSelect")), Qt::LeftButton);
  });
  ASSERT_TRUE(twain.SelectDevice(nullptr));
  ASSERT_EQ(listed.size(), 2);
  EXPECT_TRUE(listed[0].startsWith(FirstNetworkDevice)) << listed[0].toStdString();
  EXPECT_STREQ(twain.Source().ProductName, "net:127.0.0.1:test:1");
  QImage bitmap;
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_EQ(bitmap.size(), QSize(157, 196));
}
