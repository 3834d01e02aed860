/*
 * Checks that the frame reads its colours, loupe check, toolbar places and window size from the
 * settings file at start and writes them back at exit. Store writes raw bytes to the same path
 * that MainTest's SetUp removes, so a test decides exactly what the next Start reads. Stored
 * returns what the last exit wrote, or nothing when there is no file. Resetting Main is the exit
 * that writes the file.
 */
#include <QDir>
#include <QFile>

#include "ExtIniFile.h"
#include "MainHarness.h"
#include "SpecialFolders.h"
#include "ToolBarContainer.h"

namespace {

using C = TCommand;

class PreferencesTest : public MainTest {
 protected:
  static QString SettingsFile() {
    return SpecialFolders::DocumentsFolder() + QStringLiteral("/Levelora/Levelora.ini");
  }
  // mkpath creates the settings folder when it is missing, so the open can succeed.
  static void Store(const QByteArray& Text) {
    QDir().mkpath(QFileInfo(SettingsFile()).path());
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
  }
  static QByteArray Stored() {
    QFile file(SettingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(PreferencesTest, WithoutASettingsFileEverythingHasItsDesignValue) {
  QFile::remove(SettingsFile());
  TfrmMain& main = Start();
  EXPECT_EQ(main.BackColor(), 0xFFFFFFFFu);
  EXPECT_EQ(main.BandColor(), 0x0000FFFFu);
  EXPECT_TRUE(Act(C::actLoupe)->isChecked());
  // In the design layout bar 0 and bar 5 sit on two rows at y 2 and 32, each 26 high; the second
  // row ends at 58 inside a container 60 high.
  EXPECT_EQ(main.ctlbMain()->BarBounds(0), QRect(11, 2, 110, 26));
  EXPECT_EQ(main.ctlbMain()->BarBounds(5), QRect(106, 32, 59, 26));
  EXPECT_EQ(main.ctlbMain()->height(), 60);
}

// One stored [Options] text and the background value it must produce.
struct OptionsCase {
  const char* Name;
  const char* Options;
  uint32_t BackColor;
};

class OptionsTest : public PreferencesTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsTest, BackgroundIsPackedFromColourAndOpacity) {
  Store(QByteArray("[Options]\r\n") + GetParam().Options);
  EXPECT_EQ(Start().BackColor(), GetParam().BackColor);
}

// The colour's bytes come back in the opposite order, with opacity in the top byte: $00FF0000 with
// opacity 128 packs as 0x800000FF. Only the opacity's low byte counts, so 300 gives 0x2C, and both
// −1 and an unreadable number give 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Stored, OptionsTest,
    ::testing::Values(OptionsCase{"TransparentWhite", "BackColor=$00FFFFFF\r\nBackAlpha=0\r\n",
                                  0x00FFFFFFu},
                      OptionsCase{"HalfBlue", "BackColor=$00FF0000\r\nBackAlpha=128\r\n",
                                  0x800000FFu},
                      OptionsCase{"OpacityKeepsItsLowByte", "BackAlpha=300\r\n", 0x2CFFFFFFu},
                      OptionsCase{"NegativeOpacity", "BackAlpha=-1\r\n", 0xFFFFFFFFu},
                      OptionsCase{"UnreadableNumberGivesTheDefault", "BackAlpha=lots\r\n",
                                  0xFFFFFFFFu}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PreferencesTest, BandColourAndLoupeStateAreReadAsStored) {
  // The band colour keeps its stored number, 0x000000FF, with no byte swap, and Loupe=0 clears the
  // loupe check.
  Store("[Options]\r\nBandColor=$000000FF\r\n[Forms]\r\nLoupe=0\r\n");
  TfrmMain& main = Start();
  EXPECT_EQ(main.BandColor(), 0x000000FFu);
  EXPECT_FALSE(Act(C::actLoupe)->isChecked());
}

TEST_F(PreferencesTest, AMovedToolBarAndThePlacementComeBackAfterARestart) {
  QFile::remove(SettingsFile());
  {
    TfrmMain& main = Start();
    // Bar 5 moves onto the first row at x 620 and the frame is resized; the reset is the exit that
    // stores both.
    main.ctlbMain()->SetBarBounds(5, QRect(620, 2, 59, 26));
    main.setGeometry(QRect(40, 50, 700, 500));
    Main.reset();
  }
  const QByteArray stored = Stored();
  EXPECT_TRUE(stored.contains("X.5=620")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("Y.5=2"));
  EXPECT_TRUE(stored.contains("Loupe=1"));
  // After the restart bar 5 keeps its first-row place, and bar 4 stays at the start of the second
  // row.
  TfrmMain& again = Start();
  EXPECT_EQ(again.ctlbMain()->BarBounds(5).topLeft(), QPoint(620, 2));
  EXPECT_EQ(again.ctlbMain()->BarBounds(4).topLeft(), QPoint(11, 32)) << "atbWindow stays below";
  EXPECT_EQ(again.size(), QSize(700, 500));
}

TEST_F(PreferencesTest, StoredToolBarsComeBackAllAsTheyWere) {
  // The first two bars swapped: laid out one at a time, atbFile would be pushed behind atbEdit's
  // first-run place.
  QFile::remove(SettingsFile());
  const QRect file = Start().ctlbMain()->BarBounds(0), edit = Main->ctlbMain()->BarBounds(1);
  Main.reset();
  // Edit takes file's first-run top-left, and file follows on the same row, one past edit's right
  // edge plus the gap and the grip.
  const QRect editFirst(file.topLeft(), edit.size());
  const QRect fileSecond(
      QPoint(editFirst.right() + 1 + TToolBarContainer::kBarGap + TToolBarContainer::kGripWidth,
             file.top()),
      file.size());
  QByteArray tools = "[Tools]\r\n";
  // Writes X, Y, Width and Height keys numbered by bar, the same keys the frame writes itself.
  for (auto [index, bounds] : {std::pair{0, fileSecond}, std::pair{1, editFirst}})
    tools += QStringLiteral("X.%1=%2\r\nY.%1=%3\r\nWidth.%1=%4\r\nHeight.%1=%5\r\n")
                 .arg(index)
                 .arg(bounds.x())
                 .arg(bounds.y())
                 .arg(bounds.width())
                 .arg(bounds.height())
                 .toLatin1();
  Store(tools);
  TfrmMain& main = Start();
  EXPECT_EQ(main.ctlbMain()->BarBounds(0), fileSecond);
  EXPECT_EQ(main.ctlbMain()->BarBounds(1), editFirst);
  Main.reset();
  // The exit writes bar 0's restored place back unchanged.
  EXPECT_TRUE(Stored().contains("X.0=" + QByteArray::number(fileSecond.x()) + "\r\n"))
      << Stored().toStdString();
}

TEST_F(PreferencesTest, ASettingsFileThatCannotBeWrittenAtExitIsReportedOnceByName) {
  Start();
  // A folder where the file belongs: no write can replace it.
  ASSERT_TRUE(QDir().mkpath(SettingsFile() + "/in the way"));
  // The exit must report the failure once, with the full path, and leave the folder in place.
  Main.reset();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(SettingsFile())) << Errors[0].toStdString();
  EXPECT_TRUE(QFileInfo(SettingsFile() + "/in the way").isDir());
  // SetUp's QFile::remove cannot remove a folder, so this test removes it itself.
  QDir(SettingsFile()).removeRecursively();
}

TEST_F(PreferencesTest, ACancelledExitWritesNothing) {
  Store("[Options]\r\nBackAlpha=10\r\n");
  Start();
  // A modified untitled picture makes the exit ask; Cancel stops the exit, so the file keeps the
  // bytes it was given.
  Main->OpenBitmap(QImage(8, 8, QImage::Format_ARGB32));
  Idle();
  Answer(TAnswer::anCancel);
  Trigger(C::actExit);
  EXPECT_EQ(Stored(), "[Options]\r\nBackAlpha=10\r\n");
  // Unmodified again, so the exit in TearDown asks no question that nobody answers.
  Active()->SetModified(false);
}

}  // namespace
