#include "ScanJob.h"

#include <dlfcn.h>

#include <utility>

#include "SaneDib.h"
#include "SourceFailure.h"

namespace {

// A scan ending this soon after the device started leaves the backend's own reader thread no
// time to get going; cancelled at once it may never end (see TScanJob). The wait costs nothing
// the user sees: it is on the worker, after the frame was handed over, and a scan that reads for
// longer never waits.
constexpr auto ReaderStartTime = std::chrono::milliseconds(100);

std::atomic<bool> SomeAbandoned{false};

TW_UINT16 ConditionOf(SANE_Status Status) {
  switch (Status) {
    case SANE_STATUS_NO_MEM:
      return TWCC_LOWMEMORY;
    case SANE_STATUS_JAMMED:
      return TWCC_PAPERJAM;
    case SANE_STATUS_ACCESS_DENIED:
      return TWCC_DENIED;
    case SANE_STATUS_IO_ERROR:
    case SANE_STATUS_COVER_OPEN:
      return TWCC_CHECKDEVICEONLINE;
    default:
      return TWCC_OPERATIONERROR;
  }
}

void CheckScan(SANE_Status Status) {
  if (Status == SANE_STATUS_CANCELLED) throw TScanCancelled{};
  if (Status != SANE_STATUS_GOOD) throw TSourceFailure{ConditionOf(Status), Status};
}

}  // namespace

TScanJob::TScanJob(SANE_Handle Device, std::function<void()> FrameReady)
    : FDevice(Device), FOnFrameReady(std::move(FrameReady)), FWorker([this] { Run(); }) {}

TScanJob::~TScanJob() {
  Cancel();
  FWorker.join();
}

bool TScanJob::AnyAbandoned() { return SomeAbandoned; }

void TScanJob::CheckCancel() const {
  if (FCancelRequested) throw TScanCancelled{};
}

void TScanJob::Run() {
  bool complete = false;
  try {
    FFrame = Scan();
    complete = true;
  } catch (...) {
    FError = std::current_exception();
  }
  FOnFrameReady();
  {
    const std::lock_guard lock(FLock);
    FFrameReady = true;
  }
  FChanged.notify_all();
  if (!complete && FDeviceStarted) std::this_thread::sleep_until(*FDeviceStarted + ReaderStartTime);
  sane_cancel(FDevice);
  {
    const std::lock_guard lock(FLock);
    FEnded = true;
  }
  FChanged.notify_all();
}

std::vector<uint8_t> TScanJob::Scan() {
  CheckCancel();
  CheckScan(sane_start(FDevice));
  FDeviceStarted = std::chrono::steady_clock::now();
  CheckCancel();
  CheckScan(sane_get_parameters(FDevice, &FParams));
  CheckedLineBytes(FParams);
  // Several passes (one per colour) are not combined here.
  if (!FParams.last_frame) throw TSourceFailure{TWCC_BUMMER};
  FExpectedBytes =
      FParams.lines > 0 ? static_cast<size_t>(FParams.bytes_per_line) * FParams.lines : 0;
  // A device sending more than any transferable image is refused before memory runs out.
  std::vector<uint8_t> data;
  std::vector<uint8_t> chunk(1 << 16);
  for (;;) {
    CheckCancel();
    SANE_Int length = 0;
    const SANE_Status status =
        sane_read(FDevice, chunk.data(), static_cast<SANE_Int>(chunk.size()), &length);
    if (status == SANE_STATUS_EOF) return data;
    CheckScan(status);
    if (length < 0 || static_cast<size_t>(length) > chunk.size() ||
        data.size() + static_cast<size_t>(length) > MaxDibSize)
      throw TSourceFailure{TWCC_OPERATIONERROR};
    data.insert(data.end(), chunk.begin(), chunk.begin() + length);
    FBytesRead = data.size();
  }
}

bool TScanJob::FrameReady() const {
  const std::lock_guard lock(FLock);
  return FFrameReady;
}

std::vector<uint8_t> TScanJob::TakeFrame(SANE_Parameters& Params) {
  {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [this] { return FFrameReady; });
  }
  if (FError) std::rethrow_exception(FError);
  Params = FParams;
  return std::move(FFrame);
}

bool TScanJob::WaitForEnd(std::chrono::milliseconds Limit) {
  std::unique_lock lock(FLock);
  return FChanged.wait_for(lock, Limit, [this] { return FEnded; });
}

void TScanJob::Abandon() {
  SomeAbandoned = true;
  // The worker runs this library's code when the device returns: it must stay loaded.
  Dl_info library{};
  if (dladdr(reinterpret_cast<void*>(&SomeAbandoned), &library) != 0 && library.dli_fname)
    dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  FWorker.detach();
}
