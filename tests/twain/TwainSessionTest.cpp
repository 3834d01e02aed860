#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "ErrorGuard.h"
#include "Exception.h"
#include "SaneFaults.h"
#include "SaneTestBackend.h"
#include "TwainUtils.h"

namespace {

QString ErrorOf(const std::function<void()>& Work) {
  try {
    Work();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

class TwainSession : public ::testing::Test {
 protected:
  void SetUp() override {
    SetErrorBoxHandler([this](const QString& Text) { FShownErrors << Text; });
  }
  void TearDown() override { SetErrorBoxHandler(nullptr); }

  TSaneTestBackend FBackend;
  QStringList FShownErrors;
};

}  // namespace

TEST_F(TwainSession, IdentifiesTheApplication) {
  TTwain twain;
  const TW_IDENTITY& app = twain.Application();
  EXPECT_EQ(app.Id, 0u);
  EXPECT_EQ(app.Version.Language, 0xFFFF);
  EXPECT_EQ(app.Version.Country, 81);
  EXPECT_STREQ(app.Version.Info, "VERSION INFO");
  EXPECT_EQ(app.ProtocolMajor, 1);
  EXPECT_EQ(app.ProtocolMinor, 8);
  EXPECT_EQ(app.SupportedGroups, 3u);
  EXPECT_STREQ(app.Manufacturer, "MANUFACTURER");
  EXPECT_STREQ(app.ProductFamily, "PRODUCT FAMILY");
  EXPECT_STREQ(app.ProductName, "PRODUCT NAME");
  EXPECT_FALSE(twain.ManagerOpen());
}

TEST_F(TwainSession, MissingManagerLibraryIsReportedAndTriedAgain) {
  SetManagerLibraryName(QStringLiteral("liblevelora_no_such_manager.so"));
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_EQ(ErrorOf([] { TTwain twain; }), QStringLiteral("TWAIN_32.DLLが見つかりません"));
  SetManagerLibraryName(QStringLiteral("liblevelora_twaindsm.so"));
  EXPECT_EQ(ErrorOf([] { TTwain twain; }), QString());
}

TEST_F(TwainSession, SelectionListsTheSaneDevicesAndMakesTheChoiceCurrent) {
  TTwain twain;
  QStringList listed;
  SelectRowWhenShown(listed, 1);
  EXPECT_TRUE(twain.SelectDevice(nullptr));
  ASSERT_EQ(listed.size(), 2);
  EXPECT_TRUE(listed[0].startsWith(QStringLiteral("test:0")));
  EXPECT_STREQ(twain.Source().ProductName, "test:1");
  EXPECT_TRUE(twain.ManagerOpen());
  EXPECT_FALSE(twain.SourceOpen());
}

TEST_F(TwainSession, CancelledSelectionReturnsFalseAndKeepsTheManagerOpen) {
  TTwain twain;
  WhenShown(QStringLiteral("SourceSelectDialog"), [](QWidget* Dialog) {
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
  });
  EXPECT_FALSE(twain.SelectDevice(nullptr));
  EXPECT_TRUE(twain.ManagerOpen());
  EXPECT_EQ(twain.Source().ProductName[0], '\0');
}

// The condition is asked of the same destination, which does not exist either: it stays unknown.
TEST_F(TwainSession, SourceCallsWithoutAnOpenSourceGiveAnUnknownCondition) {
  TTwain twain;
  EXPECT_EQ(ErrorOf([&] { twain.GetFloatValue(ICAP_XRESOLUTION); }), QStringLiteral("TWAIN: "));
}

TEST(TwainWithoutDevices, OpeningASourceReportsNoDataSource) {
  QTemporaryDir empty;
  QFile(empty.filePath(QStringLiteral("dll.conf"))).open(QIODevice::WriteOnly);
  qputenv("SANE_CONFIG_DIR", empty.path().toLocal8Bit());
  TTwain twain;
  QImage bitmap;
  EXPECT_EQ(ErrorOf([&] { twain.TransferImage(bitmap, false, nullptr); }),
            QStringLiteral("TWAIN: No Data Source"));
  EXPECT_TRUE(twain.ManagerOpen());
  EXPECT_FALSE(twain.SourceOpen());
  qunsetenv("SANE_CONFIG_DIR");
}

namespace {

// What the selection dialog showed.
struct TSelectionSeen {
  QStringList Listed;
  QString Current;
  QString NoneText;  // the line shown when nothing was found
  bool SelectEnabled = false;
};

// Answers the selection dialog with the row to choose (-1: cancel).
void AnswerSelection(TSelectionSeen& Seen, int Row) {
  WhenShown(QStringLiteral("SourceSelectDialog"), [&Seen, Row](QWidget* Dialog) {
    auto* list = Dialog->findChild<QListWidget*>(QStringLiteral("lstSources"));
    Seen = {};
    for (int i = 0; i < list->count(); ++i) Seen.Listed << list->item(i)->text();
    if (list->currentItem() != nullptr) Seen.Current = list->currentItem()->text();
    auto* none = Dialog->findChild<QLabel*>(QStringLiteral("lblNoSources"));
    if (none != nullptr && none->isVisible()) Seen.NoneText = none->text();
    auto* select = Dialog->findChild<QPushButton*>(QStringLiteral("btnSelect"));
    Seen.SelectEnabled = select->isEnabled();
    list->setCurrentRow(Row);
    QTest::mouseClick(Row >= 0 ? select : Dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")),
                      Qt::LeftButton);
  });
}

}  // namespace

// A scanner switched on or a driver installed while the program runs: SANE is started afresh
// whenever no source is open and the user chooses or scans.
TEST(TwainDevices, WithoutScannersChoosingSaysSoAndScannersAddedLaterAreFound) {
  TSaneTestBackend backend({}, "");
  TTwain twain;
  TSelectionSeen seen;
  AnswerSelection(seen, -1);
  EXPECT_FALSE(twain.SelectDevice(nullptr));
  EXPECT_TRUE(seen.Listed.isEmpty());
  EXPECT_FALSE(seen.SelectEnabled);
  EXPECT_TRUE(seen.NoneText.contains(QStringLiteral("スキャナーが見つかりません")))
      << seen.NoneText.toStdString();
  EXPECT_TRUE(seen.NoneText.contains(QStringLiteral("scanimage -L")));
  QImage bitmap;
  EXPECT_EQ(ErrorOf([&] { twain.TransferImage(bitmap, false, nullptr); }),
            QStringLiteral("TWAIN: No Data Source"));

  backend.SetBackends("test\n");
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_STREQ(twain.Source().ProductName, "test:0");

  // The scan left its source open; choosing closes it and reads the list again.
  backend.SetBackends("");
  AnswerSelection(seen, -1);
  EXPECT_FALSE(twain.SelectDevice(nullptr));
  EXPECT_TRUE(seen.Listed.isEmpty());
  backend.SetBackends("test\n");
  AnswerSelection(seen, 1);
  ASSERT_TRUE(twain.SelectDevice(nullptr));
  EXPECT_EQ(seen.Listed.size(), 2);
  EXPECT_TRUE(seen.NoneText.isEmpty());
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));
  EXPECT_STREQ(twain.Source().ProductName, "test:1");
}

TEST(TwainDevices, TheChosenScannerIsTheDefaultOfLaterRunsUntilItIsGone) {
  TSaneTestBackend backend;
  TSelectionSeen seen;
  {
    TTwain firstRun;
    AnswerSelection(seen, 1);
    ASSERT_TRUE(firstRun.SelectDevice(nullptr));
  }
  EXPECT_EQ(QSettings(backend.ManagerSettings(), QSettings::IniFormat).value("Source/Device"),
            QStringLiteral("test:1"));
  QImage bitmap;
  {
    TTwain secondRun;
    ASSERT_TRUE(secondRun.TransferImage(bitmap, false, nullptr));
    EXPECT_STREQ(secondRun.Source().ProductName, "test:1");
    // The selection dialog starts on the default too.
    AnswerSelection(seen, -1);
    secondRun.SelectDevice(nullptr);
    EXPECT_TRUE(seen.Current.startsWith(QStringLiteral("test:1"))) << seen.Current.toStdString();
  }
  WriteSaneConfig(backend.Path(), "test\n", {QStringLiteral("number_of_devices 1")});
  TTwain thirdRun;
  ASSERT_TRUE(thirdRun.TransferImage(bitmap, false, nullptr));
  EXPECT_STREQ(thirdRun.Source().ProductName, "test:0");
}

// SANE does not start when the user asks for the list: the manager says so instead of showing
// nothing, and the next choice starts it again.
TEST(TwainDevices, ChoosingWhenSaneCannotStartSaysSo) {
  TSaneTestBackend backend;
  TTwain twain;
  TSelectionSeen seen;
  AnswerSelection(seen, -1);
  EXPECT_FALSE(twain.SelectDevice(nullptr));
  FailNextInit();
  QString told;
  ReadManagerMessage(told);
  EXPECT_FALSE(twain.SelectDevice(nullptr));
  EXPECT_TRUE(told.startsWith(QStringLiteral("SANE を開始できないため、スキャナーの一覧を読み込めませんでした。")))
      << told.toStdString();
  EXPECT_TRUE(twain.ManagerOpen());
  AnswerSelection(seen, 1);
  ASSERT_TRUE(twain.SelectDevice(nullptr));
  EXPECT_STREQ(twain.Source().ProductName, "test:1");
}

namespace {

// The names SANE gives the test backend's devices, as dll.aliases renames them.
void NameDevices(const TSaneTestBackend& Backend, const QByteArray& Aliases) {
  QFile file(Backend.Path() + QStringLiteral("/dll.aliases"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Aliases);
}

}  // namespace

// A scanner switched off and on again comes back under another name (a USB scanner's SANE name
// holds its bus address). The scan that met the switched-off scanner fails; the next one finds
// it under its new name, without a new choice and without a restart.
TEST(TwainDevices, AScannerBackUnderAnotherNameIsFoundAtTheNextScan) {
  TSaneTestBackend backend;
  NameDevices(backend, "alias scanner-5 test:0\nhide test:1\n");
  TTwain twain;
  TSelectionSeen seen;
  AnswerSelection(seen, 0);
  ASSERT_TRUE(twain.SelectDevice(nullptr));
  ASSERT_EQ(seen.Listed.size(), 1);
  EXPECT_TRUE(seen.Listed[0].startsWith(QStringLiteral("scanner-5")))
      << seen.Listed[0].toStdString();
  QImage bitmap;
  ASSERT_TRUE(twain.TransferImage(bitmap, false, nullptr));

  FailNextOptionCall("resolution", SANE_ACTION_GET_VALUE, SANE_STATUS_IO_ERROR);
  EXPECT_EQ(ErrorOf([&] { twain.TransferImage(bitmap, false, nullptr); }),
            QStringLiteral("転送中にエラー発生"));
  NameDevices(backend, "alias scanner-6 test:0\nhide test:1\n");
  QString scannedWith;
  WhenShown(QStringLiteral("ScanDialog"), [&](QWidget* Dialog) {
    scannedWith = Dialog->windowTitle();
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnScan")), Qt::LeftButton);
  });
  ASSERT_TRUE(twain.TransferImage(bitmap, true, nullptr));
  EXPECT_EQ(scannedWith, QStringLiteral("scanner-6"));
  EXPECT_EQ(bitmap.size(), QSize(157, 196));
}
