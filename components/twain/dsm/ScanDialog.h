#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QSpinBox;

// The source's own dialog: colour mode and resolution as the device offers them, then Scan or
// Cancel. It runs inside the application's event loop; the source learns the choice through
// OnScan and OnCancel.
class TScanDialog : public QDialog {
  Q_OBJECT
 public:
  TScanDialog(const QString& DeviceName, QWidget* Parent);

  // Modes by their SANE names; the standard ones are shown in the user's words.
  void SetModes(const QStringList& Modes, const QString& Current);
  // The device's own list of resolutions, or (List empty) a range with its step (0: any).
  void SetResolutions(const std::vector<int>& List, int Minimum, int Maximum, int Step,
                      int Current);
  // The chosen mode's SANE name.
  QString Mode() const;
  QString ModeCaption() const;
  int Resolution() const;

  // Scan applies the choices and returns why the device refused one (empty: all were taken, the
  // dialog closes); a refusal is shown and the dialog stays open for another choice.
  void SetOnScan(std::function<QString()> Handler) { FOnScan = std::move(Handler); }
  void SetOnCancel(std::function<void()> Handler) { FOnCancel = std::move(Handler); }

 private:
  void Scan();
  void SnapResolution();

  QComboBox* cbxMode;
  QComboBox* cbxResolution;
  QSpinBox* speResolution;
  int FResolutionMinimum = 0;
  int FResolutionStep = 0;
  std::function<QString()> FOnScan;
  std::function<void()> FOnCancel;
};
