#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>

// Names for the parts of Qt's standard boxes that show no text, so that a screen reader tells
// them. Header only: the scanner source manager library uses it too.

// A message box shows its kind as a picture beside the text.
inline void NameBoxIcon(QMessageBox& Box) {
  QString name;
  switch (Box.icon()) {
    case QMessageBox::Information:
      name = QStringLiteral("情報");
      break;
    case QMessageBox::Warning:
      name = QStringLiteral("警告");
      break;
    case QMessageBox::Critical:
      name = QStringLiteral("エラー");
      break;
    case QMessageBox::Question:
      name = QStringLiteral("質問");
      break;
    case QMessageBox::NoIcon:
      return;
  }
  for (QLabel* label : Box.findChildren<QLabel*>())
    if (label->text().isEmpty() && !label->pixmap().isNull()) label->setAccessibleName(name);
}

// A progress window's bar is read with its share; its name says what is under way.
inline void NameProgressBar(QProgressDialog& Dialog, const QString& Name) {
  if (auto* bar = Dialog.findChild<QProgressBar*>()) bar->setAccessibleName(Name);
}
