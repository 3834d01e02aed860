#pragma once

#include <sane/sane.h>

#include <chrono>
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

// sane_cancel on the device of that SANE name does not return until ReleaseCancels, as with a
// backend whose reader thread never ends. Other devices cancel as usual.
void HoldCancels(const char* DeviceName);
// Lets the held cancels go on, and returns once each of them has come back from the backend.
void ReleaseCancels();
// How many sane_cancel calls on the device of that name have come back from the backend.
int CancelsDone(const char* DeviceName);

// A lamp warming up: from now on sane_start waits Delay before it starts the device. A device
// that Heeds a cancel ends the wait at sane_cancel and answers SANE_STATUS_CANCELLED, as backends
// that look for a cancel while they warm up do; the others start once the wait is over. A zero
// Delay ends the waits under way.
void WarmUp(std::chrono::milliseconds Delay, bool Heeds);
// The same before every sane_read, as a device waiting for paper or for its motor.
void ReadsWait(std::chrono::milliseconds Delay, bool Heeds);

// The next sane_init fails, as when SANE cannot start.
void FailNextInit();
