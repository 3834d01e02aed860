#pragma once

#include <sane/sane.h>

#include <vector>

// Device faults on demand, for the real backends: the next call of sane_control_option with
// that action on the named option answers Status without reaching the device, as a device that
// stops answering or refuses a value does. It works because the test program exports its own
// sane_control_option, which the manager library binds to ahead of libsane's; every other call
// goes through to libsane.
void FailNextOptionCall(const char* Name, SANE_Action Action, SANE_Status Status);

// Devices describe their resolutions as a list of values or as a range; the test backend gives a
// range. Non-empty, the "resolution" option is described with this list of dpi instead (every
// value one the test backend takes); empty, as the device describes it.
void OfferResolutions(const std::vector<int>& Dpi);

// While held, sane_cancel does not return, as with a backend whose reader thread never ends.
void HoldCancels(bool Held);
