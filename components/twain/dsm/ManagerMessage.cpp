/*
 * Shows the manager's own errors as a critical box titled with the application's display name, and
 * supplies the text for a device that stops answering.
 */
#include "ManagerMessage.h"

#include <QApplication>

#include "BoxNames.h"

void ShowManagerMessage(QWidget* Parent, const QString& Text) {
  TMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), Text,
                  QMessageBox::Ok, Parent);
  box.setObjectName(QStringLiteral("SourceManagerMessage"));
  box.exec();
}

QString NotAnsweringText() {
  return QStringLiteral(
      "スキャナーが応答しません。スキャナーの電源を入れ直してから、もう一度お試しください。"
      "それでも使えないときは、このプログラムを終了して起動し直してください。");
}
