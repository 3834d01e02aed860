/*
 * Builds the question and information boxes. A test can put a handler in place of either one; when
 * a handler is set, no box is built and the handler's answer is used.
 */
#include "QuestionBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "BoxNames.h"

namespace {
std::function<TAnswer(const QString&)>& BoxHandler() {
  static std::function<TAnswer(const QString&)> handler;
  return handler;
}
std::function<void(const QString&)>& InformationHandler() {
  static std::function<void(const QString&)> handler;
  return handler;
}
}  // namespace

void SetQuestionBoxHandler(std::function<TAnswer(const QString&)> Handler) {
  BoxHandler() = std::move(Handler);
}

TAnswer AskQuestion(QWidget* Parent, const QString& Text, TAnswer Default, bool WithCancel) {
  // The handler receives only the text, never Default or WithCancel.
  if (BoxHandler()) return BoxHandler()(Text);
  TMessageBox box(QMessageBox::Question, QStringLiteral("確認"), Text, QMessageBox::NoButton,
                  Parent);
  QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
  QPushButton* cancel =
      WithCancel ? box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole) : nullptr;
  QPushButton* const buttons[] = {yes, no, cancel};
  // The array is indexed by TAnswer's value (anYes 0, anNo 1, anCancel 2), so its order must
  // follow the enum's declaration.
  box.setDefaultButton(buttons[static_cast<int>(Default)]);
  // Escape and the window's close button pick this button, so the answer is cancel, or no when
  // there is no cancel button.
  box.setEscapeButton(cancel ? cancel : no);
  box.exec();
  if (box.clickedButton() == yes) return TAnswer::anYes;
  // Without a cancel button, any way of closing other than yes counts as no.
  if (box.clickedButton() == no || !cancel) return TAnswer::anNo;
  return TAnswer::anCancel;
}

void SetInformationBoxHandler(std::function<void(const QString&)> Handler) {
  InformationHandler() = std::move(Handler);
}

void ShowInformation(QWidget* Parent, const QString& Text) {
  // As with questions, a set handler takes the text and the box is never shown.
  if (InformationHandler()) {
    InformationHandler()(Text);
    return;
  }
  TMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), Text,
                  QMessageBox::NoButton, Parent);
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.exec();
}
