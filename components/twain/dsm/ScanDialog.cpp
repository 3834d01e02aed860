/*
 * Builds the source's scan settings dialog: a mode list and a resolution picker that is either a
 * list box or a spin box, depending on whether the device gave its own list of values. The source
 * fills it through SetModes and SetResolutions and reads Mode and Resolution back. Scan snaps the
 * spin box to the device's step, then asks the OnScan handler; an empty answer accepts, anything
 * else is shown as a refusal and the dialog stays open. Every rejection, by button, Escape or
 * closing the window, reaches OnCancel.
 */
#include "ScanDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "BoxNames.h"

namespace {

// The scan modes every SANE backend names alike.
QString ModeLabel(const QString& SaneName) {
  if (SaneName == QLatin1String("Color")) return QStringLiteral("カラー");
  if (SaneName == QLatin1String("Gray")) return QStringLiteral("グレー");
  if (SaneName == QLatin1String("Lineart")) return QStringLiteral("白黒");
  return SaneName;
}

}  // namespace

TScanDialog::TScanDialog(const QString& DeviceName, QWidget* Parent)
    : QDialog(Parent),
      cbxMode(new QComboBox(this)),
      cbxResolution(new QComboBox(this)),
      speResolution(new QSpinBox(this)) {
  setObjectName(QStringLiteral("ScanDialog"));
  setWindowTitle(DeviceName);
  cbxMode->setObjectName(QStringLiteral("cbxMode"));
  cbxResolution->setObjectName(QStringLiteral("cbxResolution"));
  speResolution->setObjectName(QStringLiteral("speResolution"));
  speResolution->setAccessibleName(QStringLiteral("解像度"));
  speResolution->setSuffix(QStringLiteral(" dpi"));
  connect(speResolution, &QSpinBox::editingFinished, this, &TScanDialog::SnapResolution);
  // One of the two resolution boxes shows, as the device describes its resolutions.
  auto* resolution = new QVBoxLayout;
  resolution->setContentsMargins(0, 0, 0, 0);
  resolution->addWidget(cbxResolution);
  resolution->addWidget(speResolution);
  cbxResolution->hide();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("モード"), cbxMode);
  // A screen reader reads a list box as its current entry, labelled by its label's text.
  auto* resolutionLabel = new QLabel(QStringLiteral("解像度"), this);
  resolutionLabel->setBuddy(cbxResolution);
  form->addRow(resolutionLabel, resolution);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* scan = buttons->addButton(QStringLiteral("スキャン"), QDialogButtonBox::AcceptRole);
  scan->setObjectName(QStringLiteral("btnScan"));
  scan->setDefault(true);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TScanDialog::Scan);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Closing the window or Escape counts as Cancel.
  connect(this, &QDialog::rejected, this, [this] {
    if (FOnCancel) FOnCancel();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void TScanDialog::SetModes(const QStringList& Modes, const QString& Current) {
  cbxMode->clear();
  for (const QString& mode : Modes) cbxMode->addItem(ModeLabel(mode), mode);
  // findData gives -1 when Current is not among Modes, which leaves no mode selected.
  cbxMode->setCurrentIndex(cbxMode->findData(Current));
  cbxMode->setEnabled(!Modes.isEmpty());
}

void TScanDialog::SetResolutions(const std::vector<int>& List, int Minimum, int Maximum, int Step,
                                 int Current) {
  cbxResolution->clear();
  for (int value : List) cbxResolution->addItem(QStringLiteral("%1 dpi").arg(value), value);
  // Exactly one of the two resolution boxes is visible at a time, and Resolution reads whichever
  // one that is.
  cbxResolution->setVisible(!List.empty());
  speResolution->setVisible(List.empty());
  if (!List.empty()) {
    // A Current value missing from the device's list falls back to the first entry.
    cbxResolution->setCurrentIndex(std::max(0, cbxResolution->findData(Current)));
    return;
  }
  FResolutionMinimum = Minimum;
  FResolutionStep = Step;
  speResolution->setRange(Minimum, Maximum);
  speResolution->setSingleStep(std::max(1, Step));
  // QSpinBox clamps Current to the range; it is not snapped to the step until editing finishes or
  // Scan runs.
  speResolution->setValue(Current);
}

void TScanDialog::SnapResolution() {
  // A step of 0 or 1 accepts any whole value, so there is nothing to round.
  if (FResolutionStep <= 1) return;
  // Rounds to the nearest step above the minimum, halves upward: with minimum 75 and step 50, 140
  // gives (65+25)/50 = 1, so 125; 150 gives 2, so 175.
  const int steps = (speResolution->value() - FResolutionMinimum + FResolutionStep / 2) /
                    FResolutionStep;
  speResolution->setValue(FResolutionMinimum + steps * FResolutionStep);
}

QString TScanDialog::Mode() const { return cbxMode->currentData().toString(); }

QString TScanDialog::ModeCaption() const { return cbxMode->currentText(); }

int TScanDialog::Resolution() const {
  return cbxResolution->isHidden() ? speResolution->value() : cbxResolution->currentData().toInt();
}

void TScanDialog::Scan() {
  // Snapping first makes the handler's call to Resolution see the rounded value.
  SnapResolution();
  // Without a handler the choice is taken as accepted.
  const QString refusal = FOnScan ? FOnScan() : QString();
  if (refusal.isEmpty()) {
    accept();
    return;
  }
  TMessageBox box(QMessageBox::Warning, windowTitle(),
                  QStringLiteral("機器が設定を受け付けませんでした。\n") + refusal,
                  QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("ScanRefusal"));
  box.exec();
}
