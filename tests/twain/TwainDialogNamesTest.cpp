/*
 * Checks that the source-selection dialog and the scan dialog have no accessible element without a
 * name. Each dialog is answered from a timer: selecting in the first, cancelling the second.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "../AccessibleNames.h"
#include "SaneTestBackend.h"
#include "TwainUtils.h"

namespace {

TEST(TwainDialogNames, TheSourceListAndTheScanDialogNameEveryControl) {
  TSaneTestBackend backend;
  TTwain twain;
  // A sentinel: if a dialog never comes up, the comparison with the empty list fails and shows
  // this text.
  const QStringList notShown{QStringLiteral("the dialog never showed")};
  QStringList sourceList = notShown, scanDialog = notShown;
  WhenShown(QStringLiteral("SourceSelectDialog"), [&](QWidget* Dialog) {
    sourceList = UnnamedAccessibles(Dialog);
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnSelect")), Qt::LeftButton);
  });
  ASSERT_TRUE(twain.SelectDevice(nullptr));
  WhenShown(QStringLiteral("ScanDialog"), [&](QWidget* Dialog) {
    scanDialog = UnnamedAccessibles(Dialog);
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
  });
  QImage bitmap;
  // Cancelling the scan dialog makes TransferImage return false.
  EXPECT_FALSE(twain.TransferImage(bitmap, true, nullptr));
  EXPECT_EQ(sourceList, QStringList());
  EXPECT_EQ(scanDialog, QStringList());
}

}  // namespace
