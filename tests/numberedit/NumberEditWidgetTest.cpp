/*
 * Drives a TNumberEdit inside a TEditWindow with simulated keys, mouse clicks, clipboard pastes
 * and focus moves, then checks the shown text, the converted Value() and the caret. The fixture
 * connects OnChange to a counter before any test runs. Most tests call w.Enter() before typing,
 * because several checks depend on what focus entry does to the selection. A parameterized suite
 * types texts whose last key makes conversion fail, and closes the resulting modal error box from
 * a timer.
 */
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "NumberEdit.h"
#include "WidgetTestSupport.h"

namespace {

class NumberEditWidgetTest : public ::testing::Test {
 protected:
  NumberEditWidgetTest() {
    // Member initializers run before this body, so changes is already zero when the handler is
    // attached.
    w.Edit->SetOnChange([this](TNumberEditModel&) { ++changes; });
  }
  TEditWindow<TNumberEdit> w;
  // Declared after w because members are initialized in declaration order, so w.Edit exists when
  // the reference binds.
  TNumberEdit& edit = *w.Edit;
  int changes = 0;
};

TEST_F(NumberEditWidgetTest, KeysAreFilteredBeforeTheLineEditInsertsThem) {
  w.Enter();
  // Letters, the space and the second dot are dropped, which leaves "12.34".
  QTest::keyClicks(&edit, "1a2 b.3.4x");
  EXPECT_EQ(edit.text(), "12.34");
  EXPECT_EQ(edit.Value(), 12.34L);
  // Backspace removes the trailing 4 ("12.3"), then Home and Delete remove the leading 1, which
  // gives "2.3".
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), "2.3");
  // Ctrl+A selects everything, so the typed 7 replaces the whole text.
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);  // Ctrl shortcuts keep working
  QTest::keyClick(&edit, '7');
  EXPECT_EQ(edit.text(), "7");
}

TEST_F(NumberEditWidgetTest, TypedValueBelowTheLimitIsShownUntilTheFocusLeaves) {
  edit.SetMax(400);
  edit.SetMin(20);
  edit.SetLimit(true);
  w.Enter();
  QTest::keyClick(&edit, '5');
  EXPECT_EQ(edit.text(), "5");
  // Value() is already clamped to the minimum while the text still reads "5"; the text is
  // rewritten only when focus leaves.
  EXPECT_EQ(edit.Value(), 20);
  EXPECT_EQ(changes, 1);
  w.Leave();
  EXPECT_EQ(edit.text(), "20");
  EXPECT_TRUE(edit.isModified());
}

TEST_F(NumberEditWidgetTest, SignAndArrowKeys) {
  edit.SetValue(12);
  w.Enter();
  QTest::keyClick(&edit, Qt::Key_End);
  // The minus goes to the front even though the caret is at the end, and the caret shifts right by
  // one so it stays after the last digit.
  QTest::keyClick(&edit, '-');
  EXPECT_EQ(edit.text(), "-12");
  EXPECT_EQ(edit.cursorPosition(), 3);
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.text(), "-12");  // AllowKeys is off
  edit.SetAllowKeys(true);
  // Two steps up and one down from -12 give -11.
  QTest::keyClick(&edit, Qt::Key_Up);
  QTest::keyClick(&edit, Qt::Key_Up);
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edit.text(), "-11");
}

TEST_F(NumberEditWidgetTest, CommaRegroupsAsTheUserTypes) {
  edit.SetComma(true);
  w.Enter();
  QTest::keyClicks(&edit, "1234567");
  EXPECT_EQ(edit.text(), "1,234,567");
  // Seven digits plus two group separators put the caret at 9, the end of the text.
  EXPECT_EQ(edit.cursorPosition(), 9);
  EXPECT_EQ(edit.Value(), 1234567);
}

TEST_F(NumberEditWidgetTest, PasteKeysGoThroughTheFilter) {
  for (const QKeyCombination key :
       {Qt::ControlModifier | Qt::Key_V, Qt::ShiftModifier | Qt::Key_Insert}) {
    // Each round starts from 0, and focus entry selects it, so the first paste replaces it instead
    // of appending.
    edit.SetValue(0);
    w.Enter();
    QGuiApplication::clipboard()->setText(QStringLiteral("1.2.3"));
    QTest::keyClick(&edit, key.key(), key.keyboardModifiers());
    // The second dot of "1.2.3" is dropped.
    EXPECT_EQ(edit.text(), "1.23");
    QTest::keyClick(&edit, Qt::Key_Home);
    QGuiApplication::clipboard()->setText(QStringLiteral("-5"));
    QTest::keyClick(&edit, key.key(), key.keyboardModifiers());
    EXPECT_EQ(edit.text(), "-51.23");
    EXPECT_EQ(edit.Value(), -51.23L);
  }
}

TEST_F(NumberEditWidgetTest, ContextMenuPasteGoesThroughTheFilter) {
  edit.SetText(QStringLiteral("12"));
  w.Enter();
  QTest::keyClick(&edit, Qt::Key_Home);
  QGuiApplication::clipboard()->setText(QStringLiteral("-5y"));
  bool pasted = false;
  // The context menu runs its own event loop inside sendEvent, so this zero-delay timer fires
  // while the menu is open. ASSERT_NE only returns from the lambda, which is why pasted is checked
  // afterwards. The paste action is found by its "&Paste" prefix.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction* a) {
      return a->text().startsWith(QStringLiteral("&Paste"));
    });
    ASSERT_NE(paste, actions.end());
    (*paste)->trigger();
    pasted = true;
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&edit, &event);
  EXPECT_TRUE(pasted);
  // The "y" is filtered out, and "-5" goes in at the caret before "12".
  EXPECT_EQ(edit.text(), "-512");
}

TEST_F(NumberEditWidgetTest, MiddleButtonPasteGoesThroughTheFilter) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A middle-button paste can only be delivered where a selection clipboard exists.
  if (!clipboard->supportsSelection()) GTEST_SKIP() << "this platform has no selection clipboard";
  edit.SetText(QStringLiteral("12"));
  w.Enter();
  clipboard->setText(QStringLiteral("3a.4.5"), QClipboard::Selection);
  // Left of the right-aligned text: the selection goes in at the front.
  QTest::mouseClick(&edit, Qt::MiddleButton, {}, QPoint(3, edit.height() / 2));
  // "3a.4.5" filters to "3.45" and lands before the existing "12".
  EXPECT_EQ(edit.text(), "3.4512");
}

TEST_F(NumberEditWidgetTest, FocusEnterSelectsAllOrPlacesTheCaretAtTheEnd) {
  edit.SetValue(123);
  w.Enter();
  // Auto-select is on unless it is turned off, so entering selects the whole text.
  EXPECT_EQ(edit.selectedText(), "123");
  w.Leave();
  edit.SetAutoSelect(false);
  w.Enter();
  EXPECT_FALSE(edit.hasSelectedText());
  EXPECT_EQ(edit.cursorPosition(), 3);
}

// Typing the last key of a text that does not convert shows the error box and keeps the value
// of the text before it.
struct TTypedErrorCase {
  const char* Name;
  TNumberType Type;
  const char* Typed;
  // The key that turns the accepted Typed text into one that no longer converts.
  char LastKey;
  const char* Message;
  // The value of Typed alone, which must survive the failed key.
  long double KeptValue;
};

class TypedErrorTest : public NumberEditWidgetTest,
                       public ::testing::WithParamInterface<TTypedErrorCase> {};

TEST_P(TypedErrorTest, ShowsTheConversionErrorAndKeepsTheValue) {
  const TTypedErrorCase& c = GetParam();
  edit.SetNumberType(c.Type);
  w.Enter();
  QTest::keyClicks(&edit, c.Typed);
  QString shown;
  // The error box is modal and blocks inside keyClick. A repeating 10 ms timer therefore polls for
  // the active modal widget, records its title and text, and accepts it.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->windowTitle() + "|" + box->text();
      box->accept();
    }
  });
  closer.start(10);
  QTest::keyClick(&edit, c.LastKey);
  // Allows the box up to two seconds to appear before failing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 2000)) << "no error box";
  EXPECT_EQ(shown, QStringLiteral("Levelora|") + QString::fromUtf8(c.Message));
  EXPECT_EQ(edit.Value(), c.KeptValue);
}

// Each case is named by its Name field. In the decimal case, 922337203685477580 followed by 8 is
// 9223372036854775808, one past the largest signed 64-bit value.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedErrorTest,
    ::testing::Values(
        TTypedErrorCase{"NinthHexDigit", TNumberType::ntHex, "12345678", '9',
                        "'123456789' は有効な整数値ではありません.", 0x12345678},
        // One digit past the 64-bit range is no integer, not a floating value.
        TTypedErrorCase{"IntegerBeyond64Bits", TNumberType::ntDecimal, "922337203685477580", '8',
                        "'9223372036854775808' は有効な整数値ではありません.",
                        922337203685477580.0L}),
    [](const auto& info) { return std::string(info.param.Name); });

// -255 becomes FFFFFF01, which is 2^32 - 255 in 32-bit two's complement, whether ValidMinus is on
// or off.
TEST_F(NumberEditWidgetTest, SwitchingToHexShowsThe32BitTwosComplementWhateverValidMinusSays) {
  for (bool validMinus : {false, true}) {
    // The type is reset to decimal each round so the second round converts from decimal again, and
    // selectAll makes the typed text replace the previous round's text.
    edit.SetNumberType(TNumberType::ntDecimal);
    edit.SetValidMinus(validMinus);
    w.Enter();
    edit.selectAll();
    QTest::keyClicks(&edit, "-255");
    edit.SetNumberType(TNumberType::ntHex);
    EXPECT_EQ(edit.text(), "FFFFFF01") << validMinus;
  }
}

TEST_F(NumberEditWidgetTest, AlignmentFollowsTheProperty) {
  // Right alignment holds before any SetAlignment call.
  EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
  edit.SetAlignment(TAlignment::taCenter);
  EXPECT_TRUE(edit.alignment() & Qt::AlignHCenter);
  edit.SetAlignment(TAlignment::taLeftJustify);
  EXPECT_TRUE(edit.alignment() & Qt::AlignLeft);
}

}  // namespace
