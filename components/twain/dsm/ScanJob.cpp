#include "ScanJob.h"

#include <dlfcn.h>

#include <algorithm>
#include <utility>

#include "SaneDib.h"
#include "SourceFailure.h"

namespace {

using Clock = std::chrono::steady_clock;

// The time a backend's own reader thread gets after sane_start was called or returned before any
// sane_cancel may stop it (see TScanJob). Measured with the test backend: of some 21000 cancels
// sent right after a first read failed, 7 hung; of 10000 sent after this wait, none. The wait
// costs nothing the user sees: it is on the worker or the canceller, and a scan that runs for
// longer never waits.
constexpr auto ReaderStartTime = std::chrono::milliseconds(100);

// How long a pending read may return by itself after Cancel before the device is told.
constexpr auto ReadReturnTime = std::chrono::milliseconds(500);

// Jobs left to devices that did not end their scan, kept (never destroyed while they may run).
std::mutex AbandonedLock;
std::vector<TScanJob*> Abandoned;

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
  if (FCanceller.joinable()) FCanceller.join();
}

void TScanJob::Cancel() {
  const std::lock_guard lock(FLock);
  if (FCancelRequested) return;
  FCancelRequested = true;
  FCancelRequestedAt = Clock::now();
  // A worker between two calls stops by itself; the device is told only while it holds one.
  if (!FFrameReady) FCanceller = std::thread([this] { CancelAtDevice(); });
}

void TScanJob::CheckCancel() const {
  if (FCancelRequested) throw TScanCancelled{};
}

void TScanJob::CancelAtDevice() {
  std::unique_lock lock(FLock);
  for (;;) {
    // The worker has left the device's calls: it ends the scan itself.
    if (FFrameReady) return;
    std::optional<Clock::time_point> due;
    if (FPending == TCall::Start)
      due = FStartCalled + ReaderStartTime;
    else if (FPending == TCall::Read)
      due = std::max(FCancelRequestedAt + ReadReturnTime, *FDeviceStarted + ReaderStartTime);
    if (due && Clock::now() >= *due) break;
    if (due)
      FChanged.wait_until(lock, *due);
    else
      FChanged.wait(lock);
  }
  FCancelling = true;
  lock.unlock();
  sane_cancel(FDevice);
  lock.lock();
  FCancelling = false;
  FChanged.notify_all();
}

void TScanJob::Run() {
  bool complete = false;
  try {
    FFrame = Scan();
    complete = true;
  } catch (...) {
    FError = std::current_exception();
  }
  {
    const std::lock_guard lock(FLock);
    FFrameReady = true;
    if (FOnFrameReady) FOnFrameReady();
  }
  FChanged.notify_all();
  EndScan(complete);
  {
    const std::lock_guard lock(FLock);
    FEnded = true;
  }
  FChanged.notify_all();
}

void TScanJob::EndScan(bool Complete) {
  std::optional<Clock::time_point> started;
  {
    // Two cancels at once are more than some backends take: the one under way ends first.
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [this] { return !FCancelling; });
    started = FDeviceStarted;
  }
  if (!Complete && started) std::this_thread::sleep_until(*started + ReaderStartTime);
  sane_cancel(FDevice);
}

SANE_Status TScanJob::Call(TCall Kind, const std::function<SANE_Status()>& Work) {
  {
    const std::lock_guard lock(FLock);
    FPending = Kind;
    if (Kind == TCall::Start) FStartCalled = Clock::now();
  }
  FChanged.notify_all();
  const SANE_Status status = Work();
  {
    const std::lock_guard lock(FLock);
    FPending = TCall::None;
    if (Kind == TCall::Start && status == SANE_STATUS_GOOD) FDeviceStarted = Clock::now();
  }
  FChanged.notify_all();
  CheckCancel();
  return status;
}

std::vector<uint8_t> TScanJob::Scan() {
  CheckCancel();
  CheckScan(Call(TCall::Start, [this] { return sane_start(FDevice); }));
  CheckScan(sane_get_parameters(FDevice, &FParams));
  CheckCancel();
  CheckedLineBytes(FParams);
  // Several passes (one per colour) are not combined here.
  if (!FParams.last_frame) throw TSourceFailure{TWCC_BUMMER};
  FExpectedBytes =
      FParams.lines > 0 ? static_cast<size_t>(FParams.bytes_per_line) * FParams.lines : 0;
  // A device sending more than any transferable image is refused before memory runs out.
  std::vector<uint8_t> data;
  std::vector<uint8_t> chunk(1 << 16);
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status status = Call(TCall::Read, [&] {
      return sane_read(FDevice, chunk.data(), static_cast<SANE_Int>(chunk.size()), &length);
    });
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

bool TScanJob::Ended() const {
  const std::lock_guard lock(FLock);
  return FEnded;
}

std::vector<uint8_t> TScanJob::TakeFrame(SANE_Parameters& Params) {
  if (FError) std::rethrow_exception(FError);
  Params = FParams;
  return std::move(FFrame);
}

void TScanJob::Abandon() {
  {
    // The caller's progress indicator goes away now.
    const std::lock_guard lock(FLock);
    FOnFrameReady = nullptr;
  }
  // The worker runs this library's code when the device returns: it must stay loaded.
  Dl_info library{};
  if (dladdr(reinterpret_cast<void*>(&ConditionOf), &library) != 0 && library.dli_fname)
    dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  const std::lock_guard lock(AbandonedLock);
  Abandoned.push_back(this);
}

bool TScanJob::AnyStuck() {
  const std::lock_guard lock(AbandonedLock);
  return std::any_of(Abandoned.begin(), Abandoned.end(),
                     [](const TScanJob* Job) { return !Job->Ended(); });
}

void TScanJob::CloseEndedAbandoned() {
  std::vector<TScanJob*> ended;
  {
    const std::lock_guard lock(AbandonedLock);
    const auto stuck = std::stable_partition(Abandoned.begin(), Abandoned.end(),
                                             [](const TScanJob* Job) { return !Job->Ended(); });
    ended.assign(stuck, Abandoned.end());
    Abandoned.erase(stuck, Abandoned.end());
  }
  for (TScanJob* job : ended) {
    const SANE_Handle device = job->FDevice;
    delete job;
    sane_close(device);
  }
}
