/*
 * Reads and writes the last chosen device name under one key of an INI file in the user's generic
 * configuration folder. Load and Save each open the file afresh.
 */
#include "DefaultSource.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

const QString DeviceKey = QStringLiteral("Source/Device");

QString FileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Levelora/scanner.ini");
}

}  // namespace

std::string TDefaultSource::Load() {
  const QSettings file(FileName(), QSettings::IniFormat);
  return file.value(DeviceKey).toString().toStdString();
}

void TDefaultSource::Save(const std::string& DeviceName) {
  QSettings file(FileName(), QSettings::IniFormat);
  file.setValue(DeviceKey, QString::fromStdString(DeviceName));
  // Writes the value now rather than waiting for the settings object to be destroyed.
  file.sync();
}
