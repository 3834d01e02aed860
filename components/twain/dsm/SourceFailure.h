#pragma once

#include <sane/sane.h>

#include "twain.h"

// Ends a manager operation with TWRC_FAILURE; the condition is what DAT_STATUS reports next.
struct TSourceFailure {
  TW_UINT16 Condition;
  // The device's own answer when it caused the failure.
  SANE_Status Cause = SANE_STATUS_GOOD;
};
