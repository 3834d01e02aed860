#include "SaneFaults.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct TFault {
  std::string Name;
  SANE_Action Action = SANE_ACTION_GET_VALUE;
  SANE_Status Status = SANE_STATUS_GOOD;
};

TFault Armed;

std::vector<SANE_Word> ResolutionList;  // the count first, as SANE lays word lists out
SANE_Option_Descriptor ListedResolution;

std::mutex CancelLock;
std::condition_variable CancelReleased;
bool CancelsHeld = false;

// libsane's own functions, from the copy the manager library loaded. The test program does not
// link libsane itself: that would keep it loaded between sessions, and SANE reads
// SANE_CONFIG_DIR only once per load.
template <typename TFunction>
TFunction Real(const char* Name) {
  void* const library = dlopen("libsane.so.1", RTLD_NOW | RTLD_NOLOAD);
  const auto function = reinterpret_cast<TFunction>(dlsym(library, Name));
  dlclose(library);
  return function;
}

using TControlOption = SANE_Status (*)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*);
using TGetDescriptor = const SANE_Option_Descriptor* (*)(SANE_Handle, SANE_Int);

}  // namespace

void FailNextOptionCall(const char* Name, SANE_Action Action, SANE_Status Status) {
  Armed = {Name, Action, Status};
}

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
  if (ResolutionList.empty() || descriptor == nullptr || descriptor->name == nullptr ||
      std::strcmp(descriptor->name, "resolution") != 0 || descriptor->type != SANE_TYPE_FIXED)
    return descriptor;
  ListedResolution = *descriptor;
  ListedResolution.constraint_type = SANE_CONSTRAINT_WORD_LIST;
  ListedResolution.constraint.word_list = ResolutionList.data();
  return &ListedResolution;
}

void HoldCancels(bool Held) {
  {
    const std::lock_guard lock(CancelLock);
    CancelsHeld = Held;
  }
  CancelReleased.notify_all();
}

extern "C" __attribute__((visibility("default"))) void sane_cancel(SANE_Handle Handle) {
  {
    std::unique_lock lock(CancelLock);
    CancelReleased.wait(lock, [] { return !CancelsHeld; });
  }
  Real<void (*)(SANE_Handle)>("sane_cancel")(Handle);
}

extern "C" __attribute__((visibility("default"))) SANE_Status sane_control_option(
    SANE_Handle Handle, SANE_Int Option, SANE_Action Action, void* Value, SANE_Int* Info) {
  if (Armed.Status != SANE_STATUS_GOOD && Action == Armed.Action) {
    const SANE_Option_Descriptor* descriptor =
        Real<TGetDescriptor>("sane_get_option_descriptor")(Handle, Option);
    if (descriptor != nullptr && descriptor->name != nullptr && Armed.Name == descriptor->name)
      return std::exchange(Armed, {}).Status;
  }
  return Real<TControlOption>("sane_control_option")(Handle, Option, Action, Value, Info);
}
