#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>

// Names for the parts of Qt's standard boxes that show no text, so that a screen reader tells
// them. Header only: the scanner source manager library uses it too.

// The program's message box: Qt's, with the picture that shows its kind named.
class TMessageBox : public QMessageBox {
 public:
  TMessageBox(Icon Kind, const QString& Title, const QString& Text,
              StandardButtons Buttons = NoButton, QWidget* Parent = nullptr)
      : QMessageBox(Kind, Title, Text, Buttons, Parent) {
    const QString name = KindName(Kind);
    if (name.isEmpty()) return;
    for (QLabel* label : findChildren<QLabel*>())
      if (label->text().isEmpty() && !label->pixmap().isNull()) label->setAccessibleName(name);
  }

 private:
  static QString KindName(Icon Kind) {
    switch (Kind) {
      case Information:
        return QStringLiteral("情報");
      case Warning:
        return QStringLiteral("警告");
      case Critical:
        return QStringLiteral("エラー");
      case Question:
        return QStringLiteral("質問");
      default:
        return {};
    }
  }
};

// A progress window's bar is read with its share; its name says what is under way.
inline void NameProgressBar(QProgressDialog& Dialog, const QString& Name) {
  if (auto* bar = Dialog.findChild<QProgressBar*>()) bar->setAccessibleName(Name);
}
