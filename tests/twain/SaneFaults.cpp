/*
 * Stands in for the SANE entry points so tests can inject faults into a real backend. The extern
 * "C" definitions carry libsane's names, and each one looks up libsane's own function through
 * dlopen with RTLD_NOLOAD and forwards to it after applying the test's settings: a failing next
 * sane_init, a failing next option call, a substituted resolution word list, cancels held for one
 * device, and stalls before start and before each read that a cancel may cut short. The cancel and
 * stall state is guarded by mutexes and condition variables shared between sane_cancel,
 * sane_start, sane_read and the control functions; Armed, ResolutionList and InitFails have no
 * lock.
 */
#include "SaneFaults.h"

#include <dlfcn.h>

#include <condition_variable>
#include <map>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

// One pending option failure; a Status of SANE_STATUS_GOOD means nothing is armed.
struct TFault {
  std::string Name;
  SANE_Action Action = SANE_ACTION_GET_VALUE;
  SANE_Status Status = SANE_STATUS_GOOD;
};

// A single slot: arming again replaces the failure before it.
TFault Armed;

std::vector<SANE_Word> ResolutionList;  // the count first, as SANE lays word lists out
// A single shared copy, overwritten by each resolution lookup.
SANE_Option_Descriptor ListedResolution;

// Devices by their handles, to hold the cancels of one of them.
std::mutex HandleLock;
// Filled by sane_open so sane_cancel can match a handle to the device a hold names.
std::map<SANE_Handle, std::string> HandleNames;

std::mutex CancelLock;
std::condition_variable CancelReleased;
// Empty means no device's cancels are held.
std::string CancelsHeldFor;
// Counts cancels between entering sane_cancel and finishing libsane's cancel, whether waiting on a
// hold or running; ReleaseCancels waits for it to reach zero.
int CancelsHeldNow = 0;
// Finished cancels per device name; a handle that never opened through sane_open counts under the
// empty name.
std::map<std::string, int> CancelsDoneFor;

// How long the device waits before it starts, and before each read.
struct TStall {
  std::chrono::milliseconds Delay{0};
  bool HeedsCancel = false;
};

std::mutex StallLock;
std::condition_variable StallChanged;
TStall StartStall;
TStall ReadStall;
// Devices cancelled since their last start.
std::set<SANE_Handle> Cancelled;

bool InitFails = false;

// libsane's own functions, from the copy the manager library loaded. The test program does not
// link libsane itself: that would keep it loaded between sessions, and SANE reads
// SANE_CONFIG_DIR only once per load.
template <typename TFunction>
TFunction Real(const char* Name) {
  // RTLD_NOLOAD only finds a libsane that is already loaded, and dlclose drops the reference this
  // call added, so the returned function stays valid only while the other loader keeps libsane
  // open. The lookup repeats on every forwarded call.
  void* const library = dlopen("libsane.so.1", RTLD_NOW | RTLD_NOLOAD);
  const auto function = reinterpret_cast<TFunction>(dlsym(library, Name));
  dlclose(library);
  return function;
}

using TControlOption = SANE_Status (*)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*);
using TGetDescriptor = const SANE_Option_Descriptor* (*)(SANE_Handle, SANE_Int);

}  // namespace

// Arms a failure for the next option call whose action matches and whose option is named Name; a
// status of SANE_STATUS_GOOD disarms it.
void FailNextOptionCall(const char* Name, SANE_Action Action, SANE_Status Status) {
  Armed = {Name, Action, Status};
}

// Stores a SANE word list with the count first and then fixed-point values: {150, 300} becomes {2,
// SANE_FIX(150), SANE_FIX(300)}. An empty list turns the substitution off.
void OfferResolutions(const std::vector<int>& Dpi) {
  ResolutionList.clear();
  if (Dpi.empty()) return;
  ResolutionList.push_back(static_cast<SANE_Word>(Dpi.size()));
  for (int dpi : Dpi) ResolutionList.push_back(SANE_FIX(dpi));
}

extern "C" __attribute__((visibility("default"))) const SANE_Option_Descriptor*
sane_get_option_descriptor(SANE_Handle Handle, SANE_Int Option) {
  const SANE_Option_Descriptor* descriptor =
      Real<TGetDescriptor>("sane_get_option_descriptor")(Handle, Option);
  // Only a fixed-point option named "resolution" is replaced; every other descriptor passes
  // through unchanged.
  if (ResolutionList.empty() || descriptor == nullptr || descriptor->name == nullptr ||
      std::strcmp(descriptor->name, "resolution") != 0 || descriptor->type != SANE_TYPE_FIXED)
    return descriptor;
  ListedResolution = *descriptor;
  ListedResolution.constraint_type = SANE_CONSTRAINT_WORD_LIST;
  // The constraint points into ResolutionList, so calling OfferResolutions again changes what a
  // descriptor already handed out refers to.
  ListedResolution.constraint.word_list = ResolutionList.data();
  return &ListedResolution;
}

// From now on, sane_cancel for this device blocks before reaching libsane until ReleaseCancels
// runs; only one device can be held at a time.
void HoldCancels(const char* DeviceName) {
  const std::lock_guard lock(CancelLock);
  CancelsHeldFor = DeviceName;
}

void ReleaseCancels() {
  std::unique_lock lock(CancelLock);
  // Clearing the name and notifying wakes every cancel waiting on the hold; wait_for then releases
  // the lock so those cancels can run and report back.
  CancelsHeldFor.clear();
  CancelReleased.notify_all();
  // Bounded: a backend that hangs in its own cancel must fail the test, not stop the run.
  CancelReleased.wait_for(lock, std::chrono::seconds(10), [] { return CancelsHeldNow == 0; });
}

// operator[] records a zero entry for a name it has not seen.
int CancelsDone(const char* DeviceName) {
  const std::lock_guard lock(CancelLock);
  return CancelsDoneFor[DeviceName];
}

// WaitOut reads StartStall by reference, so a start already waiting picks up the new delay, still
// measured from when it began, and the notify makes it check at once; a shorter delay can release
// it straight away.
void WarmUp(std::chrono::milliseconds Delay, bool Heeds) {
  {
    const std::lock_guard lock(StallLock);
    StartStall = {Delay, Heeds};
  }
  StallChanged.notify_all();
}

// Applies the same way as WarmUp, to the stall before each read.
void ReadsWait(std::chrono::milliseconds Delay, bool Heeds) {
  {
    const std::lock_guard lock(StallLock);
    ReadStall = {Delay, Heeds};
  }
  StallChanged.notify_all();
}

namespace {

// Waits as Stall says, from now: false when a cancel it heeds ended the wait.
bool WaitOut(SANE_Handle Handle, const TStall& Stall) {
  std::unique_lock lock(StallLock);
  const auto began = std::chrono::steady_clock::now();
  for (;;) {
    // A heeded cancel is checked on every wake-up; sane_cancel notifies StallChanged after marking
    // the handle.
    if (Stall.HeedsCancel && Cancelled.count(Handle) != 0) return false;
    const auto ready = began + Stall.Delay;
    if (std::chrono::steady_clock::now() >= ready) return true;
    // The wait wakes at the deadline or on any notify, and the loop then checks again against the
    // current settings.
    StallChanged.wait_until(lock, ready);
  }
}

}  // namespace

// Only the next sane_init fails; sane_init resets the flag.
void FailNextInit() { InitFails = true; }

extern "C" __attribute__((visibility("default"))) SANE_Status sane_init(
    SANE_Int* Version, SANE_Auth_Callback Authorize) {
  // The exchange clears the flag, so the init after this one reaches libsane.
  if (std::exchange(InitFails, false)) return SANE_STATUS_IO_ERROR;
  return Real<SANE_Status (*)(SANE_Int*, SANE_Auth_Callback)>("sane_init")(Version, Authorize);
}

extern "C" __attribute__((visibility("default"))) SANE_Status sane_open(SANE_String_Const Name,
                                                                       SANE_Handle* Handle) {
  const SANE_Status status =
      Real<SANE_Status (*)(SANE_String_Const, SANE_Handle*)>("sane_open")(Name, Handle);
  if (status == SANE_STATUS_GOOD) {
    const std::lock_guard lock(HandleLock);
    // Recorded only for a successful open, under the name the device was opened with.
    HandleNames[*Handle] = Name;
  }
  return status;
}

extern "C" __attribute__((visibility("default"))) SANE_Status sane_start(SANE_Handle Handle) {
  {
    const std::lock_guard lock(StallLock);
    // A cancel from before this start must not cut short the new start's stall.
    Cancelled.erase(Handle);
  }
  // A heeded cancel during the stall returns SANE_STATUS_CANCELLED without calling libsane's
  // sane_start.
  if (!WaitOut(Handle, StartStall)) return SANE_STATUS_CANCELLED;
  return Real<SANE_Status (*)(SANE_Handle)>("sane_start")(Handle);
}

extern "C" __attribute__((visibility("default"))) SANE_Status sane_read(SANE_Handle Handle,
                                                                       SANE_Byte* Data,
                                                                       SANE_Int Length,
                                                                       SANE_Int* Read) {
  // The mark is not cleared here, so after a heeded cancel every read returns zero bytes and
  // SANE_STATUS_CANCELLED until the next sane_start.
  if (!WaitOut(Handle, ReadStall)) {
    *Read = 0;
    return SANE_STATUS_CANCELLED;
  }
  return Real<SANE_Status (*)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*)>("sane_read")(
      Handle, Data, Length, Read);
}

extern "C" __attribute__((visibility("default"))) void sane_cancel(SANE_Handle Handle) {
  {
    const std::lock_guard lock(StallLock);
    // The handle is marked and stalled starts and reads are woken before any hold is waited on, so
    // a held cancel still ends a stalled read in another thread.
    Cancelled.insert(Handle);
  }
  StallChanged.notify_all();
  std::string name;
  {
    const std::lock_guard lock(HandleLock);
    // An unknown handle maps to the empty name, which a hold can never match.
    name = HandleNames[Handle];
  }
  {
    std::unique_lock lock(CancelLock);
    ++CancelsHeldNow;
    // Blocks only while a hold names this very device.
    CancelReleased.wait(lock, [&] { return CancelsHeldFor.empty() || CancelsHeldFor != name; });
  }
  // libsane's cancel runs with no lock held, so other cancels and ReleaseCancels are not blocked
  // during it.
  Real<void (*)(SANE_Handle)>("sane_cancel")(Handle);
  {
    const std::lock_guard lock(CancelLock);
    --CancelsHeldNow;
    ++CancelsDoneFor[name];
  }
  // Wakes ReleaseCancels, which waits for CancelsHeldNow to reach zero.
  CancelReleased.notify_all();
}

extern "C" __attribute__((visibility("default"))) SANE_Status sane_control_option(
    SANE_Handle Handle, SANE_Int Option, SANE_Action Action, void* Value, SANE_Int* Info) {
  // The option's name comes from libsane's own descriptor, bypassing the resolution substitution.
  // A match returns the armed status without calling the backend, and the exchange disarms the
  // fault.
  if (Armed.Status != SANE_STATUS_GOOD && Action == Armed.Action) {
    const SANE_Option_Descriptor* descriptor =
        Real<TGetDescriptor>("sane_get_option_descriptor")(Handle, Option);
    if (descriptor != nullptr && descriptor->name != nullptr && Armed.Name == descriptor->name)
      return std::exchange(Armed, {}).Status;
  }
  return Real<TControlOption>("sane_control_option")(Handle, Option, Action, Value, Info);
}
