#pragma once

#include <QDialog>

class QListWidget;

// The manager's list of sources: the user picks the one to scan with.
class TSourceSelectDialog : public QDialog {
  Q_OBJECT
 public:
  // Note, when not empty, is a line about the list itself.
  TSourceSelectDialog(const QStringList& Sources, int Current, const QString& Note,
                      QWidget* Parent);
  // The chosen row, -1 when cancelled.
  int Choose();

 private:
  QListWidget* lstSources;
};
