/*
 * Tests the help lookup and its chooser dialog against a temporary folder of empty files. ShowHelp
 * receives an owner, the folder and a callback that records each opened path. With no document
 * nothing happens, one document opens at once, and several documents show the chooser modally.
 * ChooserDriver polls for that modal chooser and acts on it, so a test can click, type or close
 * while the chooser runs. ChooserTest builds the chooser directly to check its list, buttons and
 * selection.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "HelpFinder.h"
#include "untHelp.h"

namespace {

// Acts on the help chooser once it is shown modally, and remembers whether it ever was.
class ChooserDriver {
 public:
  // The timer looks for the active modal widget every 10 ms. Polling stops as soon as the chooser
  // is found, so the act runs only once.
  explicit ChooserDriver(std::function<void(TfrmHelp&)> Act) : FAct(std::move(Act)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto* chooser = qobject_cast<TfrmHelp*>(QApplication::activeModalWidget());
      if (!chooser) return;
      FTimer.stop();
      FShown = true;
      FAct(*chooser);
      if (chooser->isVisible()) chooser->reject();  // a failed act must not hang the test
    });
    FTimer.start(10);
  }
  bool Shown() const { return FShown; }

 private:
  std::function<void(TfrmHelp&)> FAct;
  QTimer FTimer;
  bool FShown = false;
};

class HelpTest : public ::testing::Test {
 protected:
  // Creates an empty file, since the search and the chooser depend only on names.
  void Create(const QString& name) {
    QFile file(FFolder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The driver must exist before ShowHelp shows its modal chooser. Shown is read afterwards to
  // tell whether the chooser appeared at all.
  void ShowHelpWith(const std::function<void(TfrmHelp&)>& act) {
    ChooserDriver driver(act);
    ShowHelp(&FOwner, FFolder.path(), [this](const QString& path) { FOpened.append(path); });
    FChooserShown = driver.Shown();
  }
  QString PathOf(const QString& name) const { return FFolder.filePath(name); }
  static QListWidgetItem* ItemNamed(TfrmHelp& chooser, const QString& name) {
    const auto items = chooser.lstHelp->findItems(name, Qt::MatchExactly);
    return items.isEmpty() ? nullptr : items.first();
  }
  static void ClickItem(TfrmHelp& chooser, QListWidgetItem* item) {
    // Clicks the centre of the item's rectangle on the list viewport, where the list receives
    // mouse events.
    QTest::mouseClick(chooser.lstHelp->viewport(), Qt::LeftButton, {},
                      chooser.lstHelp->visualItemRect(item).center());
  }

  QTemporaryDir FFolder;
  QWidget FOwner;
  QStringList FOpened;
  bool FChooserShown = false;
};

TEST_F(HelpTest, WithoutDocumentsNothingOpensAndNothingIsShown) {
  // Neither a picture nor a document inside a subfolder counts as found.
  Create(QStringLiteral("image.png"));
  QDir(FFolder.path()).mkdir(QStringLiteral("sub"));
  Create(QStringLiteral("sub/readme.txt"));
  ShowHelpWith([](TfrmHelp&) {});
  EXPECT_FALSE(FChooserShown);
  EXPECT_TRUE(FOpened.isEmpty());
}

TEST_F(HelpTest, ASingleDocumentOpensAtOnce) {
  Create(QStringLiteral("readme.txt"));
  // notes.txt.bak ends in .bak, so readme.txt is the only document and opens without a chooser.
  Create(QStringLiteral("notes.txt.bak"));
  ShowHelpWith([](TfrmHelp&) {});
  EXPECT_FALSE(FChooserShown);
  EXPECT_EQ(FOpened, QStringList{PathOf(QStringLiteral("readme.txt"))});
}

TEST_F(HelpTest, AMissingFolderOpensNothing) {
  // Called without a driver, since a missing folder is expected to show no chooser.
  ShowHelp(&FOwner, FFolder.filePath(QStringLiteral("gone")),
           [this](const QString& path) { FOpened.append(path); });
  EXPECT_TRUE(FOpened.isEmpty());
}

TEST_F(HelpTest, SeveralDocumentsOpenTheOneChosenWithTheShowButton) {
  Create(QStringLiteral("readme.txt"));
  Create(QStringLiteral("manual.pdf"));
  ShowHelpWith([](TfrmHelp& chooser) {
    ClickItem(chooser, ItemNamed(chooser, QStringLiteral("manual.pdf")));
    QTest::mouseClick(chooser.btnShow, Qt::LeftButton);
  });
  EXPECT_TRUE(FChooserShown);
  EXPECT_EQ(FOpened, QStringList{PathOf(QStringLiteral("manual.pdf"))});
}

TEST_F(HelpTest, ADoubleClickOpensTheEntry) {
  Create(QStringLiteral("readme.txt"));
  Create(QStringLiteral("manual.pdf"));
  ShowHelpWith([](TfrmHelp& chooser) {
    QListWidgetItem* item = ItemNamed(chooser, QStringLiteral("readme.txt"));
    const QPoint centre = chooser.lstHelp->visualItemRect(item).center();
    // A single click selects the item first, then the double-click opens it.
    QTest::mouseClick(chooser.lstHelp->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(chooser.lstHelp->viewport(), Qt::LeftButton, {}, centre);
  });
  EXPECT_EQ(FOpened, QStringList{PathOf(QStringLiteral("readme.txt"))});
}

TEST_F(HelpTest, ClosingTheChooserOpensNothing) {
  Create(QStringLiteral("readme.txt"));
  Create(QStringLiteral("guide.chm"));
  // There are four ways to close: the close button, Escape, close(), and Return on the focused
  // close button. Each must show the chooser and open nothing.
  const std::function<void(TfrmHelp&)> closers[] = {
      [](TfrmHelp& chooser) {
        ClickItem(chooser, chooser.lstHelp->item(0));
        QTest::mouseClick(chooser.btnClose, Qt::LeftButton);
      },
      [](TfrmHelp& chooser) {
        ClickItem(chooser, chooser.lstHelp->item(0));
        QTest::keyClick(&chooser, Qt::Key_Escape);
      },
      [](TfrmHelp& chooser) { chooser.close(); },
      [](TfrmHelp& chooser) {
        // Enter on the focused close button, reached with Tab from the list.
        ClickItem(chooser, chooser.lstHelp->item(0));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        // Up to three Tabs move focus from the list to the close button, whatever widgets lie
        // between them.
        for (int tabs = 0; tabs < 3 && QApplication::focusWidget() != chooser.btnClose; ++tabs)
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chooser.btnClose);
        QTest::keyClick(chooser.btnClose, Qt::Key_Return);
      },
  };
  for (const auto& close : closers) {
    ShowHelpWith(close);
    EXPECT_TRUE(FChooserShown);
  }
  EXPECT_TRUE(FOpened.isEmpty());
}

class ChooserTest : public HelpTest {
 protected:
  void SetUp() override {
    // Three documents and a picture. The picture is not listed, and README2.TXT shows that
    // upper-case extensions match.
    for (const char* name : {"readme.txt", "manual.pdf", "README2.TXT", "image.png"})
      Create(QString::fromUtf8(name));
  }
};

TEST_F(ChooserTest, ListsTheFileNamesInTheOrderTheSearchFindsThem) {
  QStringList found;
  // The chooser's order is compared with a FindFiles search using the same masks, so the list must
  // not be re-sorted.
  FindFiles(FFolder.path(), kHelpMasks, 0, found);
  TfrmHelp chooser(&FOwner, FFolder.path());
  ASSERT_EQ(chooser.lstHelp->count(), 3);
  for (int i = 0; i < found.size(); ++i)
    EXPECT_EQ(chooser.lstHelp->item(i)->text(), QFileInfo(found[i]).fileName());
  EXPECT_EQ(chooser.windowTitle(), QStringLiteral("ヘルプの選択"));
  EXPECT_EQ(chooser.btnShow->text(), QStringLiteral("表示(&S)"));
  EXPECT_EQ(chooser.btnClose->text(), QStringLiteral("閉じる(&C)"));
}

TEST_F(ChooserTest, TheShowButtonWaitsForASelection) {
  TfrmHelp chooser(&FOwner, FFolder.path());
  chooser.show();
  EXPECT_FALSE(chooser.btnShow->isEnabled());
  EXPECT_TRUE(chooser.Selected().isEmpty());
  QTest::keyClick(&chooser, Qt::Key_Return);  // the default button is still disabled
  EXPECT_TRUE(chooser.isVisible());

  QListWidgetItem* item = ItemNamed(chooser, QStringLiteral("README2.TXT"));
  ClickItem(chooser, item);
  EXPECT_TRUE(chooser.btnShow->isEnabled());
  EXPECT_EQ(chooser.Selected(), PathOf(QStringLiteral("README2.TXT")));

  chooser.lstHelp->clearSelection();
  EXPECT_FALSE(chooser.btnShow->isEnabled());
  EXPECT_TRUE(chooser.Selected().isEmpty());
}

TEST_F(ChooserTest, KeyboardSelectionAndEnterChooseAnEntry) {
  TfrmHelp chooser(&FOwner, FFolder.path());
  chooser.show();
  chooser.lstHelp->setFocus();
  // Starting from row 1, Down selects row 2, which Selected then reports and Return accepts.
  chooser.lstHelp->setCurrentRow(1);
  QTest::keyClick(chooser.lstHelp, Qt::Key_Down);
  ASSERT_TRUE(chooser.btnShow->isEnabled());
  EXPECT_EQ(chooser.Selected(), PathOf(chooser.lstHelp->item(2)->text()));
  QTest::keyClick(&chooser, Qt::Key_Return);
  EXPECT_FALSE(chooser.isVisible());
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

}  // namespace

namespace {

// A look at the chooser under a real display: LEVELORA_SHOTS names the folder for the picture.
TEST_F(ChooserTest, DISABLED_Screenshot) {
  TfrmHelp chooser(&FOwner, FFolder.path());
  chooser.show();
  ClickItem(chooser, chooser.lstHelp->item(1));
  // The wait lets the selection paint before the grab.
  QTest::qWait(200);
  chooser.grab().save(qEnvironmentVariable("LEVELORA_SHOTS") + QStringLiteral("/help.png"));
}

}  // namespace
