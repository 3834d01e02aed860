#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "QuestionBox.h"

namespace {

struct QuestionCase {
  const char* name;
  TAnswer defaultAnswer;
  bool withCancel;
  QStringList buttons;
  Qt::Key key;
  TAnswer expected;
};

void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

class QuestionBoxTest : public testing::TestWithParam<QuestionCase> {};

// The real box, answered by a key press from inside its own loop.
TEST_P(QuestionBoxTest, OffersItsButtonsAndAnswersTheKeys) {
  const QuestionCase& c = GetParam();
  QStringList buttons;
  QString title, text;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    title = box->windowTitle();
    text = box->text();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    QTest::keyClick(box, c.key);
  });
  poll.start();
  const TAnswer answer = AskQuestion(nullptr, QStringLiteral("a.pngは変更されています。"),
                                     c.defaultAnswer, c.withCancel);
  EXPECT_EQ(answer, c.expected);
  EXPECT_EQ(title, "確認");
  EXPECT_EQ(text, "a.pngは変更されています。");
  buttons.sort();
  QStringList expected = c.buttons;
  expected.sort();
  EXPECT_EQ(buttons, expected);
}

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
      return "row" + std::to_string(info.index);
    });

// The real information box, closed by Enter from inside its own loop.
TEST(InformationBox, ShowsTheTextUnderTheProgramsTitleWithOneOkButton) {
  QString title, text;
  QStringList buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  poll.start();
  ShowInformation(nullptr, QStringLiteral("傾きを検出できませんでした。"));
  EXPECT_EQ(title, QApplication::applicationDisplayName());
  EXPECT_EQ(text, "傾きを検出できませんでした。");
  EXPECT_EQ(icon, QMessageBox::Information);
  EXPECT_EQ(buttons, QStringList{"OK"});
}

TEST(InformationBox, AHandlerTakesTheTextInsteadOfTheBox) {
  QStringList told;
  SetInformationBoxHandler([&](const QString& text) { told << text; });
  ShowInformation(nullptr, QStringLiteral("a"));
  SetInformationBoxHandler(nullptr);
  EXPECT_EQ(told, QStringList{"a"});
}

}  // namespace
