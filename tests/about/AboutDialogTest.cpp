/*
 * Tests the about dialog on screen. Each fixture test shows a main window, sets the dialog up with
 * the program's own record, and replaces its link opener with one that records each opened link in
 * FOpened. ExecuteWith runs the modal Execute and, from a polling timer, acts on the box once it
 * is visible and active, then closes it if the act left it open, so every test returns. The tests
 * check the labels, which labels link, the link handler, the keys, how Execute reports the
 * closing, the show and close callbacks, property overrides, live updates and the box's centring.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "AboutBoxUnit.h"
#include "AboutDialog.h"
#include "ProgramAbout.h"

namespace {

struct LinkEvent {
  TLinkOption Label;
  QObject* Sender;
};

// The program's about box over a main window, with its links caught instead of opened.
class AboutDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FMainWindow.setGeometry(100, 120, 600, 400);
    FMainWindow.show();
    ConfigureProgramAbout(FDialog);
    // Links are caught here rather than opened, so tests compare FOpened instead of starting a
    // browser.
    FDialog.SetLinkOpener([this](const QString& link) { FOpened.append(link); });
  }

  // Runs Execute and acts on the box once it is on screen; a box the act leaves open is closed.
  bool ExecuteWith(const std::function<void(TAboutBoxForm&)>& act) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      TAboutBoxForm* box = FDialog.AboutBox();
      // Focus is given once the box is the active window, which may come a moment after it shows.
      if (!box || !box->isVisible() || !box->isActiveWindow()) return;
      // Stopped before the act so that the act's own event processing cannot fire the timer again
      // and act twice.
      timer.stop();
      act(*box);
      // Without this, a box the act left open would keep Execute's modal loop, and the test,
      // running forever.
      if (box->isVisible()) box->reject();
    });
    timer.start(10);
    // Returns only after the box closes; the timer stays alive until then because Execute blocks
    // here.
    return FDialog.Execute();
  }

  // Sends a move to the centre of the label's text rectangle so that the label sees the pointer
  // over its text, as a real mouse would before a click.
  static void HoverText(TFocusLabel* label) {
    const QPoint onText = label->TextRect().center();
    QMouseEvent move(QEvent::MouseMove, onText, label->mapToGlobal(onText), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
  }
  static void ClickText(TFocusLabel* label) {
    HoverText(label);
    QTest::mouseClick(label, Qt::LeftButton, {}, label->TextRect().center());
  }

  QWidget FMainWindow;
  TAboutDialog FDialog{&FMainWindow};
  QStringList FOpened;
};

TEST_F(AboutDialogTest, TheProgramsBoxShowsItsVersionRecord) {
  ExecuteWith([this](TAboutBoxForm& box) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(box.ApplicationNameLabel->text(), QStringLiteral("Levelora"));
    EXPECT_EQ(box.VersionLabel->text(), QStringLiteral("Version 6.0.0"));
    EXPECT_EQ(box.CopyrightLabel->text(), FDialog.GetCopyright());
    EXPECT_TRUE(box.CopyrightLabel->text().contains(FDialog.GetCompanyName()));
    EXPECT_EQ(box.CommentMemo->toPlainText(),
              QStringLiteral("画像の傾きを補正するアプリケーションです。"));
    EXPECT_EQ(box.CloseButton->text(), QStringLiteral("閉じる(&C)"));
    EXPECT_FALSE(box.AppImage->pixmap().isNull());
  });
}

TEST_F(AboutDialogTest, OnlyTheMakersAddressIsALink) {
  ExecuteWith([this](TAboutBoxForm& box) {
    EXPECT_TRUE(box.DescriptionLabel->text().isEmpty());
    EXPECT_FALSE(box.DescriptionLabel->Linking());
    EXPECT_EQ(box.SupportNameLabel->text(), FDialog.GetCompanyName());
    EXPECT_FALSE(box.SupportNameLabel->Linking());
    EXPECT_FALSE(box.SupportNameLabel->FontChange());
    EXPECT_EQ(box.SupportURLLabel->text(), kMakerURL);
    EXPECT_TRUE(box.SupportURLLabel->Linking());
    EXPECT_TRUE(box.SupportURLLabel->FontChange());
    EXPECT_EQ(box.SupportURLLabel->FocusedCursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(box.SupportURLLabel->FocusedFont().underline());
    EXPECT_EQ(box.SupportURLLabel->FocusedColor(), QColor(Qt::blue));
    ClickText(box.SupportNameLabel);
    // The maker's name shows but is not a link, so clicking it opens nothing.
    EXPECT_TRUE(FOpened.isEmpty());
    ClickText(box.SupportURLLabel);
  });
  // Checked after Execute returns: only the URL label's click opened anything, and it opened the
  // maker's address.
  EXPECT_EQ(FOpened, QStringList{kMakerURL});
}

TEST_F(AboutDialogTest, TheLinkHandlerLearnsWhichLabelAndCanCancel) {
  FDialog.SetLinkOptions(
      {TLinkOption::loComment, TLinkOption::loMakerName, TLinkOption::loMakerURL});
  FDialog.SetDescLinkText(QStringLiteral("https://levelora.example.org/about"));
  FDialog.SetDescription(QStringLiteral("説明"));
  FDialog.SetAppDataOptions({});
  FDialog.SetMakerNameLinkText(QStringLiteral("https://levelora.example.org/maker"));
  std::vector<TLinkOption> reported;
  bool cancel = true;
  // The handler hears of every click on a linking label, with the dialog as sender; setting Link
  // false stops the opener.
  FDialog.SetOnLink([&](QObject* Sender, TLinkOption ALabel, bool& Link) {
    EXPECT_EQ(Sender, &FDialog);
    reported.push_back(ALabel);
    if (cancel) Link = false;
  });
  ExecuteWith([&](TAboutBoxForm& box) {
    ClickText(box.DescriptionLabel);
    ClickText(box.SupportNameLabel);
    ClickText(box.SupportURLLabel);
    EXPECT_TRUE(FOpened.isEmpty());
    cancel = false;
    ClickText(box.SupportURLLabel);
  });
  EXPECT_EQ(reported, (std::vector<TLinkOption>{TLinkOption::loComment, TLinkOption::loMakerName,
                                                TLinkOption::loMakerURL, TLinkOption::loMakerURL}));
  // The one link opened is the URL label's own address, not the link texts set above.
  EXPECT_EQ(FOpened, QStringList{kMakerURL});
}

TEST_F(AboutDialogTest, EnterPressesCloseWhereverTheFocusIsAndSpaceOpensTheFocusedAddress) {
  const bool closedWithClose = ExecuteWith([](TAboutBoxForm& box) {
    // The Close button holds the focus when the box opens, and Tab moves it to the URL label.
    EXPECT_TRUE(box.CloseButton->hasFocus());
    QTest::keyClick(box.CloseButton, Qt::Key_Tab);
    ASSERT_TRUE(box.SupportURLLabel->hasFocus());
    // Space on the focused link opens its address and leaves the box open.
    QTest::keyClick(box.SupportURLLabel, Qt::Key_Space);
    EXPECT_TRUE(box.isVisible());
    QTest::keyClick(box.SupportURLLabel, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible()) << "Enter on the link presses the default button";
  });
  EXPECT_TRUE(closedWithClose);
  EXPECT_EQ(FOpened, QStringList{kMakerURL});
}

TEST_F(AboutDialogTest, ExecuteTellsHowTheBoxWasClosed) {
  EXPECT_TRUE(
      ExecuteWith([](TAboutBoxForm& box) { QTest::mouseClick(box.CloseButton, Qt::LeftButton); }));
  EXPECT_TRUE(ExecuteWith([](TAboutBoxForm& box) { QTest::keyClick(&box, Qt::Key_Return); }));
  EXPECT_FALSE(ExecuteWith([](TAboutBoxForm& box) { box.close(); }));
  EXPECT_FALSE(ExecuteWith([](TAboutBoxForm& box) { QTest::keyClick(&box, Qt::Key_Escape); }));
  EXPECT_EQ(FDialog.AboutBox(), nullptr);
  EXPECT_FALSE(FDialog.Showing());
}

TEST_F(AboutDialogTest, ShowAndCloseAreReportedAroundTheShowingState) {
  QStringList events;
  // OnShow runs with Showing already true, and OnClose runs once it is false again.
  FDialog.SetOnShow([&](QObject* Sender) {
    EXPECT_EQ(Sender, &FDialog);
    EXPECT_TRUE(FDialog.Showing());
    events.append(QStringLiteral("show"));
  });
  FDialog.SetOnClose([&](QObject* Sender) {
    EXPECT_EQ(Sender, &FDialog);
    EXPECT_FALSE(FDialog.Showing());
    events.append(QStringLiteral("close"));
  });
  ExecuteWith([](TAboutBoxForm& box) { box.CloseButton->click(); });
  EXPECT_EQ(events, (QStringList{"show", "close"}));
}

TEST_F(AboutDialogTest, PropertiesStandInForTheRecordWhereTheirOptionIsOff) {
  // With no app data option set, the properties below are shown in place of the record's values.
  FDialog.SetAppDataOptions({});
  FDialog.SetAppName(QStringLiteral("Other"));
  FDialog.SetAppVersion(QStringLiteral("2.1"));
  FDialog.SetCopyright(QStringLiteral("(C) Someone"));
  FDialog.SetDescription(QStringLiteral("A description"));
  FDialog.SetUserComment({QStringLiteral("first"), QStringLiteral("second")});
  FDialog.SetMakerNameHint(QStringLiteral("the maker"));
  ExecuteWith([](TAboutBoxForm& box) {
    EXPECT_EQ(box.ApplicationNameLabel->text(), QStringLiteral("Other"));
    EXPECT_EQ(box.VersionLabel->text(), QStringLiteral("2.1"));
    EXPECT_EQ(box.CopyrightLabel->text(), QStringLiteral("(C) Someone"));
    EXPECT_EQ(box.DescriptionLabel->text(), QStringLiteral("A description"));
    // The user comment's lines are joined with newlines in the memo.
    EXPECT_EQ(box.CommentMemo->toPlainText(), QStringLiteral("first\nsecond"));
    // The maker name hint becomes the name label's tool tip.
    EXPECT_EQ(box.SupportNameLabel->toolTip(), QStringLiteral("the maker"));
  });
}

TEST_F(AboutDialogTest, ChangesWhileTheBoxIsOpenShowAtOnce) {
  ExecuteWith([this](TAboutBoxForm& box) {
    FDialog.SetAppName(QStringLiteral("Renamed"));
    FDialog.SetAppVersion(QStringLiteral("9"));
    FDialog.SetUserComment({QStringLiteral("new comment")});
    FDialog.SetMakerURLCaption(QStringLiteral("elsewhere"));
    FDialog.SetIcon(QIcon());
    EXPECT_EQ(box.ApplicationNameLabel->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(box.VersionLabel->text(), QStringLiteral("9"));
    EXPECT_EQ(box.CommentMemo->toPlainText(), QStringLiteral("new comment"));
    EXPECT_EQ(box.SupportURLLabel->text(), QStringLiteral("elsewhere"));
    EXPECT_TRUE(box.AppImage->pixmap().isNull());
  });
  FDialog.SetAppName(QStringLiteral("stored only"));
  // With the box closed, a setter only stores its value.
  EXPECT_EQ(FDialog.AppName(), QStringLiteral("stored only"));
}

// Twice the centre of a rectangle, exact to the half pixel.
QPoint DoubledCentre(const QRect& Rect) {
  // QRect's right edge is left + width - 1, so left + right + 1 is twice the centre: left 100 and
  // width 600 give 100 + 699 + 1 = 800. Working doubled keeps odd sizes exact in integers, and an
  // offset of at most 1 means half a pixel.
  return {Rect.left() + Rect.right() + 1, Rect.top() + Rect.bottom() + 1};
}

// The box is placed by its inside, and its frame, title bar included, is what stands centred.
TEST(CentredBoxGeometry, TheFrameStandsCentredWithinHalfAPixel) {
  const struct {
    const char* Desktop;
    QRect Area;
    QSize Client;
    QMargins Frame;
  } rows[] = {
      {"no frame (offscreen)", {100, 120, 600, 400}, {372, 234}, {}},
      {"title bar and borders", {96, 90, 608, 434}, {372, 234}, {4, 30, 4, 4}},
      {"tall title bar, thin borders", {0, 0, 1280, 900}, {372, 234}, {1, 37, 1, 1}},
      {"odd sizes", {11, 7, 601, 403}, {373, 235}, {3, 25, 2, 6}},
      {"box larger than the window", {500, 400, 200, 150}, {372, 234}, {4, 30, 4, 4}},
      {"screen left of the primary", {-1920, -200, 1920, 1080}, {372, 234}, {4, 30, 4, 4}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Desktop);
    // The result is the box's inside, which must keep Client's size; adding Frame to it gives the
    // rectangle that has to stand centred on Area.
    const QRect client = CentredBoxGeometry(row.Area, row.Client, row.Frame);
    EXPECT_EQ(client.size(), row.Client);
    // For the first row, an inside at 214,203 sized 372x234 has the doubled centre 800,640, the
    // same as the area's, so the offset is 0,0.
    const QPoint off = DoubledCentre(client.marginsAdded(row.Frame)) - DoubledCentre(row.Area);
    EXPECT_LE(std::abs(off.x()), 1) << off.x();
    EXPECT_LE(std::abs(off.y()), 1) << off.y();
  }
}

// The test platform draws an even frame of a few pixels around each window: the box's shows too.
TEST_F(AboutDialogTest, TheBoxsFrameIsCentredOverTheMainWindowsFrame) {
  ExecuteWith([this](TAboutBoxForm& box) {
    const QRect owner = FMainWindow.frameGeometry();
    // On a platform that draws no frame the check below would prove nothing, so the test stops
    // here.
    ASSERT_NE(owner, FMainWindow.geometry()) << "the platform draws no frame to tell by";
    const QPoint off = DoubledCentre(box.frameGeometry()) - DoubledCentre(owner);
    EXPECT_LE(std::abs(off.x()), 1) << off.x();
    EXPECT_LE(std::abs(off.y()), 1) << off.y();
  });
}

TEST(AboutDialogRecordTest, ARecordWithoutStringsLeavesTheLinesEmpty) {
  TAboutDialog dialog(nullptr, TVersionRecord{});
  EXPECT_EQ(dialog.AppDataOptions(),
            (TAppDataOptions{TAppDataOption::aoAppName, TAppDataOption::aoCopyright,
                             TAppDataOption::aoVersion, TAppDataOption::aoDescription}));
  EXPECT_EQ(dialog.LinkOptions(), TLinkOptions{TLinkOption::loMakerURL});
  // The defaults, checked before showing: four app data options, the maker URL as the only link,
  // and centring over the main form.
  EXPECT_EQ(dialog.Position(), TDialogPosition::dpMainFormCenter);
  // Queued to run once Execute's modal loop starts; Execute blocks until the click closes the box.
  QTimer::singleShot(0, [&] {
    TAboutBoxForm* box = dialog.AboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->ApplicationNameLabel->text().isEmpty());
    EXPECT_EQ(box->VersionLabel->text(), QStringLiteral("Version "));
    EXPECT_TRUE(box->CopyrightLabel->text().isEmpty());
    EXPECT_TRUE(box->DescriptionLabel->text().isEmpty());
    box->CloseButton->click();
  });
  EXPECT_TRUE(dialog.Execute());
}

}  // namespace

namespace {

// A look at the box under a real display: LEVELORA_SHOTS names the folder for the picture.
TEST_F(AboutDialogTest, DISABLED_Screenshot) {
  // The DISABLED_ prefix makes Google Test skip this unless disabled tests are asked for. The
  // hover gives the link its focused look, and the wait lets it repaint before the grab.
  ExecuteWith([](TAboutBoxForm& box) {
    HoverText(box.SupportURLLabel);
    QTest::qWait(200);
    box.grab().save(qEnvironmentVariable("LEVELORA_SHOTS") + QStringLiteral("/about.png"));
  });
}

}  // namespace
