/*
 * Drives the options dialog TfrmOption through simulated keys and mouse clicks and checks what it
 * shows, paints and writes back. Each test first writes the options it wants into an in-memory
 * TExtIniFile, then calls Open, which builds the dialog over that store. The sample is checked
 * pixel by pixel against a 16-pixel grey and white checkerboard blended with the chosen background
 * colour and opacity. The colour chooser behind the combo box's custom entry is either answered
 * through a posted timer or replaced with a counting lambda via SetColorChooser.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QColorDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "ColorComboBox.h"
#include "ExtIniFile.h"
#include "SystemColors.h"
#include "UpdownNumberEdit.h"
#include "untOption.h"

namespace {

// The section that holds all three keys the dialog reads and writes: BandColor, BackColor and
// BackAlpha.
const QString kOptions = QStringLiteral("Options");

// An empty store that never reaches the disk, and the dialog made over it once the test has
// stored what it wants.
class OptionTest : public ::testing::Test {
 protected:
  // Clearing and then resetting Modified gives every test the same empty, unmodified start, which
  // the cancel test later checks has not been disturbed.
  OptionTest() {
    Store.SetAutoUpdate(false);
    Store.Clear();
    Store.SetModified(false);
  }

  // Each call builds a fresh dialog and destroys any earlier one. It then waits until the dialog
  // is the active window, so the key clicks that follow reach its focused widgets.
  TfrmOption& Open() {
    Dialog = std::make_unique<TfrmOption>(nullptr, Store);
    Dialog->show();
    Dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    return *Dialog;
  }

  // Types Text over the box's whole text, as after a Tab into it.
  void TypeTrans(const QString& Text) {
    // Selecting all first makes the typed digits replace the box's text rather than add to it, so
    // typing "64" over "255" leaves "64".
    Dialog->edtTrans()->setFocus(Qt::TabFocusReason);
    Dialog->edtTrans()->selectAll();
    QTest::keyClicks(Dialog->edtTrans(), Text);
  }

  // The sample as the user sees it, in pbSample's coordinates.
  QImage Sample() const {
    // pbSample's geometry is in the panel's coordinates, so cropping the panel's grab to it gives
    // the sample pixel for pixel.
    const QImage panel = Dialog->pnlSample()->grab().toImage();
    return panel.copy(Dialog->pbSample()->geometry());
  }

  // A square of the checkerboard at 70 % over the panel's face, with Color over it.
  QRgb Expected(QRgb Square, uint32_t Color) const {
    // There are two blends: the square is laid at 0.7 over the face colour, then Color at its own
    // alpha over that. At alpha 0 the result is the bare checkerboard, and at alpha 255 it is
    // Color itself whatever the square.
    const QColor face = Dialog->pnlSample()->palette().color(QPalette::Button);
    auto mix = [](double over, double under, double alpha) {
      return over * alpha + under * (1 - alpha);
    };
    const double a = qAlpha(Color) / 255.0;
    auto channel = [&](int square, int faceChannel, int color) {
      return qRound(mix(color, mix(square, faceChannel, 0.7), a));
    };
    return qRgb(channel(qRed(Square), face.red(), qRed(Color)),
                channel(qGreen(Square), face.green(), qGreen(Color)),
                channel(qBlue(Square), face.blue(), qBlue(Color)));
  }

  // The pixel at Pos of pbSample against the square of the checkerboard below it.
  void ExpectSampleAt(QPoint Pos, uint32_t Color) const {
    // The tiles start at the panel's corner, one pixel up and left of pbSample.
    const QPoint onPanel = Pos + Dialog->pbSample()->pos();
    // Tiles are 16 pixels and repeat every 32, grey where x and y fall in the same half. With
    // pbSample at (1,1), Pos (4,4) lands on (5,5), which is grey; (20,4) lands on (21,5), which is
    // white; (40,40) lands on (41,41), grey again.
    const bool grey = (onPanel.x() % 32 < 16) == (onPanel.y() % 32 < 16);
    const QRgb expected = Expected(grey ? qRgb(127, 127, 127) : qRgb(255, 255, 255), Color);
    const QRgb actual = Sample().pixel(Pos);
    // A tolerance of 2 per channel absorbs rounding between this calculation and the painted
    // result.
    EXPECT_NEAR(qRed(actual), qRed(expected), 2) << Pos.x() << "," << Pos.y();
    EXPECT_NEAR(qGreen(actual), qGreen(expected), 2) << Pos.x() << "," << Pos.y();
    EXPECT_NEAR(qBlue(actual), qBlue(expected), 2) << Pos.x() << "," << Pos.y();
  }
  void ExpectSample(uint32_t Color) const {
    // These five points cover both tile colours in both directions, and (40,40) lies in the second
    // repeat of the pattern.
    for (QPoint p : {QPoint(4, 4), QPoint(20, 4), QPoint(4, 20), QPoint(20, 20), QPoint(40, 40)})
      ExpectSampleAt(p, Color);
  }

  // Answers the colour chooser that the custom entry opens, once it is up.
  static void AnswerChooser(std::optional<QColor> Choice) {
    // With a zero delay the answer runs only when the event loop turns, which happens inside the
    // chooser's modal loop. So this must be called before the step that opens the chooser, because
    // that step blocks until the chooser is answered.
    QTimer::singleShot(0, [Choice] {
      auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(chooser, nullptr);
      // An empty Choice rejects the chooser, as the user's Cancel would.
      if (!Choice) return chooser->reject();
      chooser->setCurrentColor(*Choice);
      chooser->accept();
    });
  }

  // Opens the list with Alt+Down and chooses the custom entry at its top with Enter.
  static void ChooseCustomFromTheList(TColorComboBox* Box) {
    Box->setFocus();
    // Alt+Down opens the popup list, Home moves to row 0 (the custom entry), and Return picks that
    // row, which opens the chooser.
    QTest::keyClick(Box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Box->view()->isVisible());
    QTest::keyClick(Box->view(), Qt::Key_Home);
    QTest::keyClick(Box->view(), Qt::Key_Return);
  }

  // The dialog reads this store when it is created and writes it on OK; it outlives every dialog a
  // test opens.
  TExtIniFile Store;
  // Null until Open is called.
  std::unique_ptr<TfrmOption> Dialog;
};

// Equal minimum and maximum sizes make the dialog fixed-size. The background list has 21 rows: the
// custom entry at row 0, followed by 20 named colours ending in MedGray.
TEST_F(OptionTest, LayoutCaptionsAndFont) {
  TfrmOption& d = Open();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("オプション"));
  EXPECT_EQ(d.size(), QSize(312, 203));
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
  EXPECT_EQ(d.font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(d.font().pixelSize(), 11);
  EXPECT_EQ(d.GroupBox1()->geometry(), QRect(3, 3, 306, 50));
  EXPECT_EQ(d.GroupBox2()->geometry(), QRect(3, 59, 306, 90));
  EXPECT_EQ(d.cmbRubber()->geometry(), QRect(56, 20, 161, 22));
  EXPECT_EQ(d.trkTrans()->geometry(), QRect(52, 52, 109, 25));
  EXPECT_EQ(d.edtTrans()->geometry(), QRect(168, 52, 49, 21));
  EXPECT_EQ(d.pbSample()->geometry(), QRect(1, 1, 59, 55));
  EXPECT_EQ(d.btnOk()->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(d.btnOk()->isDefault());
  EXPECT_EQ(d.btnCancel()->text(), QStringLiteral("キャンセル(&C)"));
  EXPECT_EQ(d.cmbBackColor()->itemText(0), QStringLiteral("カスタム..."));
  EXPECT_EQ(d.cmbBackColor()->count(), 21);
  EXPECT_EQ(d.cmbBackColor()->itemText(20), QStringLiteral("MedGray"));
}

// With an empty store the dialog shows Yellow, White and full opacity. SampleColor packs these as
// 0xFFFFFFFF, with alpha in the top byte.
TEST_F(OptionTest, NoStoredOptionsGiveYellowBandAndOpaqueWhite) {
  TfrmOption& d = Open();
  EXPECT_EQ(d.cmbRubber()->currentText(), QStringLiteral("Yellow"));
  EXPECT_EQ(d.cmbRubber()->Selected(), 0x0000FFFF);
  EXPECT_EQ(d.cmbBackColor()->currentText(), QStringLiteral("White"));
  EXPECT_EQ(d.edtTrans()->text(), QStringLiteral("255"));
  EXPECT_EQ(d.trkTrans()->value(), d.trkTrans()->maximum());
  EXPECT_EQ(d.SampleColor(), 0xFFFFFFFFu);
  ExpectSample(0xFFFFFFFF);
}

// One stored background and what the dialog must show for it. Stored colours are laid out as
// 0x00BBGGRR and Sample as 0xAARRGGBB, so BackColor 0x00563412 with alpha 200 gives Sample
// 0xC8123456.
struct TStored {
  const char* Name;
  TColor BackColor;
  int32_t BackAlpha;
  const char* ShownColor;
  const char* ShownAlpha;
  uint32_t Sample;
};

// Gives the stored-value cases the same fixture, including the store and Open.
class StoredOptionTest : public OptionTest, public ::testing::WithParamInterface<TStored> {};

TEST_P(StoredOptionTest, DialogOpensWithTheStoredValues) {
  const TStored& c = GetParam();
  // The band colour is Blue in every case, so only the background varies between cases.
  Store.WriteColor(kOptions, QStringLiteral("BandColor"), 0x00FF0000);
  Store.WriteColor(kOptions, QStringLiteral("BackColor"), c.BackColor);
  Store.WriteInt(kOptions, QStringLiteral("BackAlpha"), c.BackAlpha);
  TfrmOption& d = Open();
  EXPECT_EQ(d.cmbRubber()->currentText(), QStringLiteral("Blue"));
  EXPECT_EQ(d.cmbBackColor()->currentText(), QString::fromUtf8(c.ShownColor));
  EXPECT_EQ(d.cmbBackColor()->Selected(), c.BackColor);
  EXPECT_EQ(d.edtTrans()->text(), QString::fromUtf8(c.ShownAlpha));
  // The track bar must start at the box's value, including when the stored value was brought into
  // range.
  EXPECT_EQ(d.trkTrans()->value(), d.edtTrans()->AsInteger());
  EXPECT_EQ(d.SampleColor(), c.Sample);
  ExpectSample(c.Sample);
}

// Each Name becomes the test's suffix. A colour that is not in the list falls to the custom entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredOptionTest,
    ::testing::Values(TStored{"BlueHalf", 0x00FF0000, 128, "Blue", "128", 0x800000FF},
                      TStored{"WhiteClear", 0x00FFFFFF, 0, "White", "0", 0x00FFFFFF},
                      TStored{"UnlistedIsCustom", 0x00563412, 200, "カスタム...", "200",
                              0xC8123456},
                      // The box holds the stored opacity at its limits.
                      TStored{"AlphaAboveRange", 0x000000FF, 300, "Red", "255", 0xFFFF0000},
                      TStored{"AlphaBelowRange", 0x000000FF, -1, "Red", "0", 0x00FF0000}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(OptionTest, SystemColourIsHeldByTheCustomEntryAndPaintedInItsCurrentValue) {
  // This value is held by the custom entry as it is. Only the sample resolves it through
  // ColorToRGB, and OK writes the unresolved value back to the store.
  const TColor buttonFace = static_cast<TColor>(0x8000000F);
  Store.WriteColor(kOptions, QStringLiteral("BackColor"), buttonFace);
  TfrmOption& d = Open();
  EXPECT_EQ(d.cmbBackColor()->currentIndex(), TColorComboBox::kCustomIndex);
  EXPECT_EQ(d.cmbBackColor()->Selected(), buttonFace);
  EXPECT_EQ(d.SampleColor(), PackBackColor(static_cast<TColor>(ColorToRGB(buttonFace)), 255));
  d.btnOk()->click();
  EXPECT_EQ(Store.ReadColor(kOptions, QStringLiteral("BackColor"), 0), buttonFace);
}

// Opacity is changed from both controls in turn, and each control must follow the other.
TEST_F(OptionTest, TrackBarAndBoxFollowEachOther) {
  Store.WriteColor(kOptions, QStringLiteral("BackColor"), 0x000000FF);
  TfrmOption& d = Open();

  // Home drives the track bar to 0; the box shows 0 and the sample becomes the bare checkerboard,
  // since 0x00FF0000 has alpha 0.
  d.trkTrans()->setFocus();
  QTest::keyClick(d.trkTrans(), Qt::Key_Home);
  EXPECT_EQ(d.edtTrans()->text(), QStringLiteral("0"));
  ExpectSample(0x00FF0000);  // the bare checkerboard

  TypeTrans(QStringLiteral("128"));
  EXPECT_EQ(d.trkTrans()->value(), 128);
  ExpectSample(0x80FF0000);

  // Up in the box steps it by one and the track bar follows (128 to 129). Right on the track bar
  // then steps it to 130 and the box follows.
  QTest::keyClick(d.edtTrans(), Qt::Key_Up);
  EXPECT_EQ(d.trkTrans()->value(), 129);
  d.trkTrans()->setFocus();
  QTest::keyClick(d.trkTrans(), Qt::Key_Right);
  EXPECT_EQ(d.edtTrans()->text(), QStringLiteral("130"));

  // Typed values above 255 are clamped: both the box's value and the track bar end at 255.
  TypeTrans(QStringLiteral("999"));
  EXPECT_EQ(d.edtTrans()->AsInteger(), 255);
  EXPECT_EQ(d.trkTrans()->value(), 255);
}

TEST_F(OptionTest, OkWritesTheThreeKeys) {
  TfrmOption& d = Open();
  d.cmbBackColor()->setFocus();
  // Typing a name into a focused combo box selects the entry with that text.
  QTest::keyClicks(d.cmbBackColor(), QStringLiteral("Red"));
  ASSERT_EQ(d.cmbBackColor()->currentText(), QStringLiteral("Red"));
  ExpectSample(0xFFFF0000);
  d.cmbRubber()->setFocus();
  QTest::keyClicks(d.cmbRubber(), QStringLiteral("Lime"));
  TypeTrans(QStringLiteral("64"));

  // A click on OK accepts and hides the dialog, and the three keys are written.
  QTest::mouseClick(d.btnOk(), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
  // With -1 as the default, a key that was never written fails the check instead of passing; Red
  // is 0x000000FF in the stored layout.
  EXPECT_EQ(Store.ReadColor(kOptions, QStringLiteral("BandColor"), -1), 0x0000FF00);
  EXPECT_EQ(Store.ReadColor(kOptions, QStringLiteral("BackColor"), -1), 0x000000FF);
  EXPECT_EQ(Store.ReadInt(kOptions, QStringLiteral("BackAlpha"), -1), 64);
}

// A stored 300 is shown as 255 and written back as 255, even though the user changed nothing.
TEST_F(OptionTest, OkStoresAnOutOfRangeOpacityBroughtIntoRange) {
  Store.WriteInt(kOptions, QStringLiteral("BackAlpha"), 300);
  Open().btnOk()->click();
  EXPECT_EQ(Store.ReadInt(kOptions, QStringLiteral("BackAlpha"), -1), 255);
}

// Return in the box reaches the default OK button.
TEST_F(OptionTest, EnterInTheBoxClosesAsOk) {
  TfrmOption& d = Open();
  TypeTrans(QStringLiteral("77"));
  QTest::keyClick(d.edtTrans(), Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Store.ReadInt(kOptions, QStringLiteral("BackAlpha"), -1), 77);
}

TEST_F(OptionTest, EveryWayOfCancellingWritesNothing) {
  // Each way of leaving reopens a dialog, changes the band and the opacity, and then cancels.
  const std::vector<std::pair<const char*, std::function<void(TfrmOption&)>>> ways{
      {"button", [](TfrmOption& d) { QTest::mouseClick(d.btnCancel(), Qt::LeftButton); }},
      {"Esc", [](TfrmOption& d) { QTest::keyClick(d.edtTrans(), Qt::Key_Escape); }},
      {"close box", [](TfrmOption& d) { d.close(); }},
  };
  for (const auto& [name, cancel] : ways) {
    SCOPED_TRACE(name);
    TfrmOption& d = Open();
    d.cmbRubber()->setFocus();
    QTest::keyClicks(d.cmbRubber(), QStringLiteral("Navy"));
    ASSERT_EQ(d.cmbRubber()->currentText(), QStringLiteral("Navy"));
    TypeTrans(QStringLiteral("10"));
    cancel(d);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    // Neither the section nor the Modified flag, which the fixture reset, may be touched by any
    // way of cancelling.
    EXPECT_FALSE(Store.SectionExists(kOptions));
    EXPECT_FALSE(Store.Modified());
  }
}

// The chooser's 0x12, 0x34, 0x56 comes back as 0x00563412 in the stored layout and as 0xFF123456
// in the sample, with the opacity still at its default of 255.
TEST_F(OptionTest, CustomEntryTakesTheChosenColour) {
  TfrmOption& d = Open();
  AnswerChooser(QColor(0x12, 0x34, 0x56));
  ChooseCustomFromTheList(d.cmbBackColor());
  EXPECT_EQ(d.cmbBackColor()->currentIndex(), TColorComboBox::kCustomIndex);
  EXPECT_EQ(d.cmbBackColor()->Selected(), 0x00563412);
  ExpectSample(0xFF123456);
  d.btnOk()->click();
  EXPECT_EQ(Store.ReadColor(kOptions, QStringLiteral("BackColor"), -1), 0x00563412);
}

TEST_F(OptionTest, TheOpenListAsksWithEnterSpaceOrAClick) {
  const std::pair<const char*, std::function<void(QAbstractItemView*)>> picks[] = {
      {"Enter", [](QAbstractItemView* list) { QTest::keyClick(list, Qt::Key_Return); }},
      {"Space", [](QAbstractItemView* list) { QTest::keyClick(list, Qt::Key_Space); }},
      {"click",
       [](QAbstractItemView* list) {
         // Row 0's centre, taken from the view itself, is where the custom entry is drawn.
         const QPoint custom = list->visualRect(list->model()->index(0, 0)).center();
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, custom);
       }},
  };
  for (const auto& [name, pick] : picks) {
    TfrmOption& d = Open();
    int chooserOpened = 0;
    // The chooser becomes a lambda that counts its calls and always answers 0x00563412, so each
    // way of picking must ask exactly once and take that answer.
    d.cmbBackColor()->SetColorChooser([&](QWidget*, TColor) -> std::optional<TColor> {
      ++chooserOpened;
      return 0x00563412;
    });
    d.cmbBackColor()->setFocus();
    QTest::keyClick(d.cmbBackColor(), Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = d.cmbBackColor()->view();
    ASSERT_TRUE(list->isVisible()) << name;
    QTest::keyClick(list, Qt::Key_Home);
    pick(list);
    EXPECT_EQ(chooserOpened, 1) << name;
    EXPECT_EQ(d.cmbBackColor()->Selected(), 0x00563412) << name;
  }
}

// A rejected chooser leaves the previous entry, White, in place rather than moving to the custom
// entry.
TEST_F(OptionTest, CancelledChooserKeepsTheOldSelection) {
  TfrmOption& d = Open();
  AnswerChooser(std::nullopt);
  ChooseCustomFromTheList(d.cmbBackColor());
  EXPECT_EQ(d.cmbBackColor()->currentText(), QStringLiteral("White"));
  EXPECT_EQ(d.cmbBackColor()->Selected(), 0x00FFFFFF);
}

// A chosen colour equal to a listed one, here 0, 0, 0x80, selects that named entry (Navy) instead
// of the custom entry.
TEST_F(OptionTest, ChosenListedColourSelectsItsEntry) {
  TfrmOption& d = Open();
  AnswerChooser(QColor(0, 0, 0x80));
  ChooseCustomFromTheList(d.cmbBackColor());
  EXPECT_EQ(d.cmbBackColor()->currentText(), QStringLiteral("Navy"));
}

TEST_F(OptionTest, StepsOntoTheCustomEntryOpenNoChooser) {
  // Keys and the wheel on the closed list move through it; only choosing the entry asks.
  const std::pair<const char*, std::function<void(TColorComboBox*)>> steps[] = {
      {"Home", [](TColorComboBox* box) { QTest::keyClick(box, Qt::Key_Home); }},
      {"Up from the first colour",
       [](TColorComboBox* box) {
         box->SetSelected(0x000000);  // Black, just below the custom entry
         QTest::keyClick(box, Qt::Key_Up);
       }},
      {"wheel",
       [](TColorComboBox* box) {
         box->SetSelected(0x000000);
         // One notch of the wheel, 120 in the y of angleDelta, moves one entry from Black onto the
         // custom entry.
         QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                           false);
         QApplication::sendEvent(box, &wheel);
       }},
  };
  for (const auto& [name, step] : steps) {
    TfrmOption& d = Open();
    int chooserOpened = 0;
    d.cmbBackColor()->SetColorChooser([&](QWidget*, TColor) -> std::optional<TColor> {
      ++chooserOpened;
      return std::nullopt;
    });
    d.cmbBackColor()->setFocus();
    step(d.cmbBackColor());
    // Reaching the custom entry by stepping selects whatever colour it already holds, without
    // asking the chooser.
    EXPECT_EQ(d.cmbBackColor()->currentIndex(), TColorComboBox::kCustomIndex) << name;
    EXPECT_EQ(chooserOpened, 0) << name;
    EXPECT_EQ(d.cmbBackColor()->Selected(), d.cmbBackColor()->CustomColor()) << name;
  }
}

// Setting the current colour again raises nothing. Two writes of red give 1 change, and each of
// two different unlisted colours adds one more, 3 in all.
TEST(ColorComboBoxTest, ChangeIsRaisedOnceForEachNewColour) {
  TColorComboBox box;
  int changes = 0;
  box.SetOnChange([&](TColorComboBox&) { ++changes; });
  box.SetSelected(0x000000FF);
  box.SetSelected(0x000000FF);
  EXPECT_EQ(changes, 1);
  box.SetSelected(0x00010203);
  box.SetSelected(0x00040506);  // a second custom colour changes the colour, not the entry
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(box.CustomColor(), 0x00040506);
  box.SetSelected(0x00000000);  // black is listed, though the custom entry held black at first
  EXPECT_EQ(box.currentText(), QStringLiteral("Black"));
}

}  // namespace
