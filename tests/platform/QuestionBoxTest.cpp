/*
 * Tests AskQuestion and ShowInformation against real QMessageBox instances. A TBoxReader built
 * before each call polls every 5 ms for the active modal widget. Once a box appears, it records
 * the box's title, text, buttons and icon, then presses a key inside it, which ends the box's own
 * loop and lets the blocked call return. Parameterised rows tie a default answer, the cancel
 * option and a key to the answer expected. A final test shows that an installed handler receives
 * the text in place of the box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "QuestionBox.h"

namespace {

// One row: the default answer and cancel flag passed to AskQuestion, the button texts the box must
// show, the key pressed and the answer it must yield.
struct QuestionCase {
  const char* name;
  TAnswer defaultAnswer;
  bool withCancel;
  QStringList buttons;
  Qt::Key key;
  TAnswer expected;
};

// Lets gtest print a row by its name in failure messages instead of as raw bytes.
void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

// What a real message box showed before a key closed it from inside its own loop.
struct TShownBox {
  QString title, text;
  QStringList buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Polls for the next modal message box, reads it into Shown and presses Key in it.
class TBoxReader {
 public:
  // The timer fires from inside the box's modal loop, so the reader must exist before the call
  // that blocks. It stops at the first box found, leaving later boxes alone. Shown is captured by
  // reference and must outlive the reader; both are locals of the same test.
  TBoxReader(TShownBox& Shown, Qt::Key Key) {
    FPoll.setInterval(5);
    QObject::connect(&FPoll, &QTimer::timeout, [this, &Shown, Key] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      FPoll.stop();
      Shown = {box->windowTitle(), box->text(), {}, box->icon()};
      for (QAbstractButton* b : box->buttons()) Shown.buttons << b->text();
      // The key goes to the box itself, so its own shortcuts and its default and escape buttons
      // decide the answer.
      QTest::keyClick(box, Key);
    });
    FPoll.start();
  }

 private:
  QTimer FPoll;
};

class QuestionBoxTest : public testing::TestWithParam<QuestionCase> {};

// The real box, answered by a key press from inside its own loop.
TEST_P(QuestionBoxTest, OffersItsButtonsAndAnswersTheKeys) {
  const QuestionCase& c = GetParam();
  TShownBox shown;
  // Built before AskQuestion because the call does not return until a key has closed the box.
  const TBoxReader reader(shown, c.key);
  const TAnswer answer = AskQuestion(nullptr, QStringLiteral("a.pngは変更されています。"),
                                     c.defaultAnswer, c.withCancel);
  EXPECT_EQ(answer, c.expected);
  EXPECT_EQ(shown.title, "確認");
  EXPECT_EQ(shown.text, "a.pngは変更されています。");
  // Both lists are sorted first, so only the set of buttons is compared, not their order.
  QStringList buttons = shown.buttons;
  buttons.sort();
  QStringList expected = c.buttons;
  expected.sort();
  EXPECT_EQ(buttons, expected);
}

// The ampersands mark Y and N as the buttons' shortcuts, which the rows pressing Key_Y and Key_N
// rely on.
const QStringList kYesNo = {"はい(&Y)", "いいえ(&N)"};
const QStringList kYesNoCancel = {"はい(&Y)", "いいえ(&N)", "キャンセル"};

INSTANTIATE_TEST_SUITE_P(
    Keys, QuestionBoxTest,
    testing::Values(QuestionCase{"yes/no, Enter takes the default no", TAnswer::anNo, false, kYesNo,
                                 Qt::Key_Return, TAnswer::anNo},
                    QuestionCase{"yes/no, Escape is no", TAnswer::anNo, false, kYesNo,
                                 Qt::Key_Escape, TAnswer::anNo},
                    QuestionCase{"yes/no, Y", TAnswer::anNo, false, kYesNo, Qt::Key_Y,
                                 TAnswer::anYes},
                    QuestionCase{"with cancel, Enter takes the default yes", TAnswer::anYes, true,
                                 kYesNoCancel, Qt::Key_Return, TAnswer::anYes},
                    QuestionCase{"with cancel, Escape cancels", TAnswer::anYes, true, kYesNoCancel,
                                 Qt::Key_Escape, TAnswer::anCancel},
                    QuestionCase{"with cancel, N", TAnswer::anYes, true, kYesNoCancel, Qt::Key_N,
                                 TAnswer::anNo}),
    [](const testing::TestParamInfo<QuestionCase>& info) {
      // Rows are named by index because their descriptive names contain spaces and slashes, which
      // gtest does not accept in test names.
      return "row" + std::to_string(info.index);
    });

// The real information box, closed by Enter from inside its own loop.
TEST(InformationBox, ShowsTheTextUnderTheProgramsTitleWithOneOkButton) {
  TShownBox shown;
  const TBoxReader reader(shown, Qt::Key_Return);
  ShowInformation(nullptr, QStringLiteral("傾きを検出できませんでした。"));
  // Unlike the question box, the information box takes its title from the application's display
  // name.
  EXPECT_EQ(shown.title, QApplication::applicationDisplayName());
  EXPECT_EQ(shown.text, "傾きを検出できませんでした。");
  EXPECT_EQ(shown.icon, QMessageBox::Information);
  EXPECT_EQ(shown.buttons, QStringList{"OK"});
}

TEST(InformationBox, AHandlerTakesTheTextInsteadOfTheBox) {
  QStringList told;
  SetInformationBoxHandler([&](const QString& text) { told << text; });
  ShowInformation(nullptr, QStringLiteral("a"));
  // Cleared again so that later tests show real boxes instead of calling a lambda whose capture
  // has gone.
  SetInformationBoxHandler(nullptr);
  EXPECT_EQ(told, QStringList{"a"});
}

}  // namespace
