/*
 * Shows a modal list of source names with a select and a cancel button, opened on a starting row,
 * and returns the row the user settles on. Choose runs the dialog and reads the list's current row
 * only when it was accepted, by the button or by a double-click; any other close gives -1. An
 * empty list gets an explanatory label and a disabled select button, and a non-empty Note is shown
 * beneath the list.
 */
#include "SourceSelectDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSourceSelectDialog::TSourceSelectDialog(const QStringList& Sources, int Current,
                                         const QString& Note, QWidget* Parent)
    : QDialog(Parent), lstSources(new QListWidget(this)) {
  setObjectName(QStringLiteral("SourceSelectDialog"));
  setWindowTitle(QStringLiteral("ソースの選択"));
  lstSources->setObjectName(QStringLiteral("lstSources"));
  lstSources->setAccessibleName(QStringLiteral("ソース"));
  lstSources->addItems(Sources);
  // A Current outside the list, such as -1, leaves no row current, so accepting then also yields
  // -1 from Choose.
  lstSources->setCurrentRow(Current);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* select = buttons->addButton(QStringLiteral("選択"), QDialogButtonBox::AcceptRole);
  select->setObjectName(QStringLiteral("btnSelect"));
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(lstSources, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lstSources);
  if (Sources.isEmpty()) {
    // An empty list alone would look like a fault of the program.
    auto* none = new QLabel(QStringLiteral("スキャナーが見つかりません。接続と電源を確かめ、"
                                           "端末で scanimage -L を実行して一覧に出るか確かめてください。"),
                            this);
    none->setObjectName(QStringLiteral("lblNoSources"));
    none->setWordWrap(true);
    layout->addWidget(none);
    select->setEnabled(false);
  }
  if (!Note.isEmpty()) {
    auto* note = new QLabel(Note, this);
    note->setObjectName(QStringLiteral("lblListNote"));
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  layout->addWidget(buttons);
}

int TSourceSelectDialog::Choose() {
  return exec() == QDialog::Accepted ? lstSources->currentRow() : -1;
}
