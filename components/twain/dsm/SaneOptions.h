#pragma once

#include <sane/sane.h>

#include <QStringList>
#include <vector>

#include "twain.h"

// The values a number option accepts: the device's list where it gives one, else a range with
// its step (0: any value in the range).
struct TNumberChoices {
  std::vector<SANE_Fixed> List;
  SANE_Fixed Minimum = 0;
  SANE_Fixed Maximum = 0;
  SANE_Fixed Step = 0;
};

// A device's options by name, as the scan dialog and the capabilities need them. Numbers are
// handed over as SANE fixed-point values (16.16, the layout of TW_FIX32), whatever the option's
// own type. Failures throw TSourceFailure, with the device's status when it refused.
class TSaneOptions {
 public:
  explicit TSaneOptions(SANE_Handle Device) : FDevice(Device) {}

  bool Has(const char* Name) const { return Find(Name) >= 0; }
  QStringList Choices(const char* Name) const;
  QString Text(const char* Name) const;
  void SetText(const char* Name, const QString& Value);
  SANE_Fixed Number(const char* Name) const;
  void SetNumber(const char* Name, SANE_Fixed Value);
  TNumberChoices NumberChoices(const char* Name) const;

 private:
  SANE_Int Find(const char* Name) const;
  const SANE_Option_Descriptor& Descriptor(const char* Name, SANE_Int& Index) const;
  void Control(SANE_Int Index, SANE_Action Action, void* Value, TW_UINT16 Failure) const;

  SANE_Handle FDevice;
};

// Why the device refused a setting, in the user's words.
QString RefusalText(SANE_Status Status);
