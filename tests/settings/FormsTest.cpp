// Window placement of forms and bounds of controls, over real widgets on the offscreen platform.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "StoreFixture.h"
#include "TestApplication.h"
#include "WindowPlacement.h"

namespace {

// Creates the QApplication before any test runs, since every QWidget here needs one.
const auto* const kEnvironment =
    testing::AddGlobalTestEnvironment(new TApplicationEnvironment<QApplication>);

// A top-level window named as forms are, not yet shown.
std::unique_ptr<QWidget> MakeForm(const QRect& Bounds = QRect(30, 40, 300, 200)) {
  // The object name is the key under which the form's record is written, as the stored lines show.
  auto Form = std::make_unique<QWidget>();
  Form->setObjectName("frmTest");
  Form->setGeometry(Bounds);
  return Form;
}

void ShowAndWait(QWidget& Form) {
  Form.show();
  // A window that ends up minimised may never be exposed, so that state is accepted as well.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form) || Form.isMinimized());
}

using FormTest = StoreFixture;

TEST_F(FormTest, WriteFormWritesTheRecord) {
  auto Form = MakeForm();
  ShowAndWait(*Form);
  auto Store = Open();
  Store->WriteForm2("Forms", *Form);
  QStringList Lines;
  Store->ReadSection("Forms", Lines);
  // right and bottom are edges, not sizes: left 30 plus width 300 gives 330, and top 40 plus
  // height 200 gives 240. cwidth and cheight repeat the client size.
  EXPECT_EQ(Lines, QStringList({"frmTest=FORM", "frmTest.flags=0", "frmTest.show=1",
                                "frmTest.mx=-1", "frmTest.my=-1", "frmTest.left=30",
                                "frmTest.top=40", "frmTest.right=330", "frmTest.bottom=240",
                                "frmTest.state=0", "frmTest.cwidth=300", "frmTest.cheight=200"}));
}

// The form is never shown and nothing is stored, so only the hidden-form rule applies: the bounds
// stay and a maximised state drops back to normal.
TEST_F(FormTest, ReadFormWithNothingStoredKeepsTheBoundsAndMakesAHiddenFormNormal) {
  auto Form = MakeForm();
  Form->setWindowState(Qt::WindowMaximized);
  auto Store = Open();
  Store->ReadForm2("Forms", *Form);
  EXPECT_EQ(Form->geometry(), QRect(30, 40, 300, 200));
  EXPECT_EQ(Form->windowState(), Qt::WindowNoState);
  EXPECT_FALSE(Form->isVisible());
}

struct TStateCase {
  const char* Name;
  Qt::WindowState Written;
  Qt::WindowState Restored;
  // The number expected under frmTest.state after writing a form in the Written state.
  int32_t StateOrdinal;
};

class HiddenFormStateTest : public StoreFixture, public testing::WithParamInterface<TStateCase> {};

// A form written while minimised comes back as normal, and a maximised one stays maximised. Either
// way the normal bounds of 50,60 320x240 survive the round trip through the file.
TEST_P(HiddenFormStateTest, RestoresNormalOrMaximisedNeverMinimised) {
  auto Written = MakeForm(QRect(50, 60, 320, 240));
  ShowAndWait(*Written);
  Written->setWindowState(GetParam().Written);
  // Gives the window system a moment to apply the state before it is written.
  QTest::qWait(10);
  auto Store = Open();
  Store->WriteForm2("Forms", *Written);
  ASSERT_EQ(Store->ReadInt("Forms", "frmTest.state", -1), GetParam().StateOrdinal);
  // Writes the file so that the second store, opened afresh, reads the record from disk.
  Store->Update();

  auto Reread = Open();
  auto Form = MakeForm();
  Reread->ReadForm2("Forms", *Form);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Form->windowState(), GetParam().Restored);
  // While maximised, geometry is the maximised area, so the stored bounds must be looked for in
  // normalGeometry.
  const QRect Normal =
      Form->windowState() == Qt::WindowNoState ? Form->geometry() : Form->normalGeometry();
  EXPECT_EQ(Normal, QRect(50, 60, 320, 240));
}

INSTANTIATE_TEST_SUITE_P(
    States, HiddenFormStateTest,
    testing::Values(TStateCase{"Normal", Qt::WindowNoState, Qt::WindowNoState, 0},
                    TStateCase{"Minimised", Qt::WindowMinimized, Qt::WindowNoState, 1},
                    TStateCase{"Maximised", Qt::WindowMaximized, Qt::WindowMaximized, 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// show=3 maximises a form that is already showing. The normal bounds come from the stored edges:
// 270 minus 70 is 200 wide and 230 minus 80 is 150 high.
TEST_F(FormTest, ReadFormAppliesThePlacementToAShowingForm) {
  auto Store = Open(
      "[Forms]\r\nfrmTest.left=70\r\nfrmTest.top=80\r\nfrmTest.right=270\r\n"
      "frmTest.bottom=230\r\nfrmTest.show=3\r\n");
  auto Form = MakeForm();
  ShowAndWait(*Form);
  Store->ReadForm2("Forms", *Form);
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Form->windowState(), Qt::WindowMaximized);
  EXPECT_EQ(Form->normalGeometry(), QRect(70, 80, 200, 150));
}

// Only left and the client size are stored, so top keeps its 40 and the size is 123x45, taken from
// cwidth and cheight rather than the edges.
TEST_F(FormTest, ReadFormExAlsoTakesTheClientSize) {
  auto Store = Open("[Forms]\r\nfrmTest.left=10\r\nfrmTest.cwidth=123\r\nfrmTest.cheight=45\r\n");
  auto Form = MakeForm();
  Store->ReadFormEx2("Forms", *Form);
  EXPECT_EQ(Form->geometry(), QRect(10, 40, 123, 45));
}

// ReadWinSize derives the size from the edges (410 minus 10 is 400, 320 minus 20 is 300) and keeps
// the form at 100,50. ReadWinSizeEx takes cwidth and cheight instead.
TEST_F(FormTest, ReadWinSizeKeepsThePosition) {
  auto Store = Open(
      "[F]\r\nw.left=10\r\nw.top=20\r\nw.right=410\r\nw.bottom=320\r\n"
      "w.cwidth=77\r\nw.cheight=66\r\n");
  auto Form = MakeForm(QRect(100, 50, 10, 10));
  Store->ReadWinSize("F", "w", *Form);
  EXPECT_EQ(Form->geometry(), QRect(100, 50, 400, 300));
  Store->ReadWinSizeEx("F", "w", *Form);
  EXPECT_EQ(Form->geometry(), QRect(100, 50, 77, 66));
}

// Only left is applied; the stored right edge does not change the width, and the missing top
// leaves 40.
TEST_F(FormTest, ReadWinPosTakesOnlyThePosition) {
  auto Store = Open("[F]\r\nw.left=5\r\nw.right=999\r\n");
  auto Form = MakeForm();
  Store->ReadWinPos("F", "w", *Form);
  EXPECT_EQ(Form->geometry(), QRect(5, 40, 300, 200));
}

// Extreme int32 edges would overflow a plain right-minus-left, and show and state are out of
// range. The form must still end up with a non-negative size and a normal state.
TEST_F(FormTest, DamagedPlacementNumbersGiveUsableBounds) {
  auto Store = Open(
      "[F]\r\nw.left=2147483647\r\nw.top=-2147483648\r\nw.right=-2147483648\r\n"
      "w.bottom=2147483647\r\nw.show=4294967295\r\nw.state=-7\r\n");
  auto Form = MakeForm();
  Store->ReadWinSize("F", "w", *Form);
  Store->ReadForm("F", "w", *Form);
  EXPECT_GE(Form->width(), 0);
  EXPECT_GE(Form->height(), 0);
  EXPECT_EQ(Form->windowState(), Qt::WindowNoState);
}

TEST(ReachableBounds, APlacementThatFitsStaysAndOneOffEveryScreenComesBack) {
  // Two screens side by side; the second ends at x 3200 and y 1024.
  const QList<QRect> Screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  const struct {
    const char* Name;
    QRect Stored, Expected;
  } Cases[] = {
      {"on the first screen", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
      {"on the second screen", QRect(2000, 50, 800, 600), QRect(2000, 50, 800, 600)},
      {"partly off, its top edge within reach", QRect(1800, 500, 900, 900),
       QRect(1800, 500, 900, 900)},
      {"on a third screen that is gone", QRect(3500, 200, 600, 400), QRect(2600, 200, 600, 400)},
      {"above every screen", QRect(300, -900, 600, 400), QRect(300, 0, 600, 400)},
      {"left of every screen", QRect(-5000, 300, 600, 400), QRect(0, 300, 600, 400)},
      {"only its bottom showing", QRect(200, -350, 600, 400), QRect(200, 0, 600, 400)},
      {"larger than any screen, far off", QRect(9000, 9000, 4000, 3000),
       QRect(1920, 0, 1280, 1024)},
  };
  // Traced: 3500 plus 600 passes 3200, so x becomes 2600. A top of -900 or -350 becomes 0, and x
  // -5000 becomes 0. A rect larger than every screen and far away is replaced by the second
  // screen's whole area. A rect partly off but with its top edge on a screen is kept.
  for (const auto& Case : Cases)
    EXPECT_EQ(ReachableBounds(Case.Stored, Screens), Case.Expected) << Case.Name;
  // With no screens at all, the stored rect is returned as it is.
  EXPECT_EQ(ReachableBounds(QRect(9000, 0, 10, 10), {}), QRect(9000, 0, 10, 10)) << "no screens";
}

// The stored rect lies far outside the offscreen platform's screen, so reading it must pull the
// form inside the primary screen's available area. The size, 300x200 from the edges, is kept.
TEST_F(FormTest, AFormStoredOnAScreenThatIsGoneOpensOnThisOne) {
  auto Store = Open(
      "[Forms]\r\nfrmTest.left=5000\r\nfrmTest.top=3000\r\nfrmTest.right=5300\r\n"
      "frmTest.bottom=3200\r\n");
  auto Form = MakeForm();
  Store->ReadForm2("Forms", *Form);
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(Screen.contains(Form->geometry())) << Form->geometry().x() << "," << Form->geometry().y();
  EXPECT_EQ(Form->size(), QSize(300, 200));
}

// Controls use a BOUNDS record holding width and height, not edges. ReadPos and ReadSize each
// apply half of it. DeleteItem removes the record but keeps the section, now empty, so the count
// stays 1.
TEST_F(FormTest, BoundsOfControls) {
  QWidget Parent;
  QWidget Control(&Parent);
  Control.setGeometry(1, 2, 30, 40);
  auto Store = Open();
  Store->WriteBounds("B", "c", Control);
  QStringList Lines;
  Store->ReadSection("B", Lines);
  EXPECT_EQ(Lines, QStringList({"c=BOUNDS", "c.left=1", "c.top=2", "c.width=30", "c.height=40"}));
  Control.setGeometry(9, 9, 9, 9);
  Store->ReadBounds("B", "c", Control);
  EXPECT_EQ(Control.geometry(), QRect(1, 2, 30, 40));
  Control.setGeometry(9, 9, 9, 9);
  Store->ReadPos("B", "c", Control);
  EXPECT_EQ(Control.geometry(), QRect(1, 2, 9, 9));
  Control.setGeometry(9, 9, 9, 9);
  Store->ReadSize("B", "c", Control);
  EXPECT_EQ(Control.geometry(), QRect(9, 9, 30, 40));
  Store->DeleteItem("B", "c");
  EXPECT_EQ(Store->SectionCount(), 1);
  Store->ReadSection("B", Lines);
  EXPECT_TRUE(Lines.isEmpty());
}

// The record is deleted by its name in another case, since lookups here are case-insensitive. The
// unrelated item in the same section survives.
TEST_F(FormTest, DeleteItemRemovesTheWholeFormRecord) {
  auto Form = MakeForm();
  auto Store = Open("[Forms]\r\nLoupe=1\r\n");
  Store->WriteForm2("Forms", *Form);
  Store->DeleteItem("Forms", "frmtest");
  QStringList Lines;
  Store->ReadSection("Forms", Lines);
  EXPECT_EQ(Lines, QStringList({"Loupe=1"}));
}

}  // namespace
