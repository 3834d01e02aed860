/*
 * Shows an error text in a critical box over the active window, or hands the text to a handler
 * that takes the box's place. RunGuarded turns Exception, bad_alloc and other standard exceptions
 * from the work into that box and reports whether the work finished.
 */
#include "ErrorGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

#include "BoxNames.h"
#include "Exception.h"

namespace {
std::function<void(const QString&)>& BoxHandler() {
  static std::function<void(const QString&)> handler;
  return handler;
}
}  // namespace

QString ErrorBoxText(const QString& Text) {
  // Adds a final period when the last character sorts above '.': "Disk full" becomes "Disk full.",
  // while "Done." and "Done!" stay as they are.
  if (!Text.isEmpty() && Text.back() > QChar(u'.')) return Text + u'.';
  return Text;
}

void SetErrorBoxHandler(std::function<void(const QString&)> Handler) {
  BoxHandler() = std::move(Handler);
}

void ShowErrorBox(const QString& Text) {
  const QString text = ErrorBoxText(Text);
  // A set handler gets the text already finished by ErrorBoxText, and no box is built.
  if (BoxHandler()) {
    BoxHandler()(text);
    return;
  }
  TMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

bool RunGuarded(const std::function<void()>& Work) {
  try {
    Work();
    return true;
  } catch (const Exception& e) {
    ShowErrorBox(e.Message());
  } catch (const std::bad_alloc&) {
    ShowErrorBox(QStringLiteral("メモリが足りません"));
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromLocal8Bit(e.what()));
  }
  return false;
}
