#pragma once

#include <sane/sane.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Thrown by TScanJob::TakeFrame when the scan was cancelled, by the user or at the device.
struct TScanCancelled {};

// One scan of a device on a worker thread: sane_start (lamp warm-up and calibration, often
// seconds), the frame's parameters, reading the frame to its end, and the sane_cancel that ends
// every scan. The user-interface thread never enters the backend during the scan: it takes the
// frame as soon as it is read, while the worker still ends the scan at the device.
//
// Cancel. SANE lets sane_cancel be called while another call on the handle is still running; for
// many backends it is the only way to end a start that waits for the lamp or a read that waits
// for the device. Cancel therefore has the device told from a thread of its own, so that the
// user-interface thread never waits inside the backend: during a start at once, during a read
// only once the read has had a moment to return by itself, since a scan ended between two reads
// races nothing inside the backend (the test backend, cancelled under a read, closes the pipe
// that read uses). A device that ignores the request is stopped by the worker before its next
// call. Either way the worker ends the scan with its own sane_cancel once the call it was in has
// returned, as the standard asks, and never while the other one is under way.
//
// What no caller can prevent. Backends that read the device on a thread of their own (the test
// backend and the others built on sanei_thread) stop that thread in sane_cancel with an
// asynchronous pthread_cancel and then wait for it. Landing while the thread is still starting,
// inside the allocator, it leaves the allocator locked: the thread can never end and sane_cancel
// waits for it for ever (seen about once in a few hundred to a few thousand cancels sent right
// after the start, never once the thread was running). No sane_cancel therefore reaches the
// device sooner than ReaderStartTime after sane_start was called or returned. That makes the hang
// rare, not impossible: the thread that hangs is the backend's own, and only the end of the
// process ends it. What is certain is that nobody waits for such a device without a limit: a job
// that does not end is left to it (Abandon), and its handle is closed only once it has ended.
class TScanJob {
 public:
  // FrameReady runs on the worker thread once the frame is read or the scan has failed.
  TScanJob(SANE_Handle Device, std::function<void()> FrameReady);
  // Destroy a job only once it has ended; others are abandoned.
  ~TScanJob();
  TScanJob(const TScanJob&) = delete;
  TScanJob& operator=(const TScanJob&) = delete;

  void Cancel();
  bool FrameReady() const;
  // The device has ended the scan (its last sane_cancel returned): the handle is free again.
  bool Ended() const;
  // The frame's length in bytes once the device has started; 0 before, or when unknown.
  size_t ExpectedBytes() const { return FExpectedBytes; }
  size_t BytesRead() const { return FBytesRead; }
  // Once FrameReady: the frame and its parameters, or what ended the scan (TScanCancelled,
  // TSourceFailure).
  std::vector<uint8_t> TakeFrame(SANE_Parameters& Params);
  // Leaves the job to a device that does not end the scan; the caller forgets the job and its
  // handle. The job keeps the handle and, should it ever end, closes it at the next
  // CloseEndedAbandoned.
  void Abandon();
  // An abandoned job has not ended: SANE must not be left (sane_exit) while it may still run in it.
  static bool AnyStuck();
  // Closes the handles of abandoned jobs that have ended since. User-interface thread only.
  static void CloseEndedAbandoned();

 private:
  enum class TCall { None, Start, Read };

  void Run();
  std::vector<uint8_t> Scan();
  SANE_Status Call(TCall Kind, const std::function<SANE_Status()>& Work);
  void CheckCancel() const;
  void CancelAtDevice();
  void EndScan(bool Complete);

  SANE_Handle FDevice;
  std::function<void()> FOnFrameReady;
  SANE_Parameters FParams{};
  std::vector<uint8_t> FFrame;
  std::exception_ptr FError;
  std::atomic<bool> FCancelRequested{false};
  std::atomic<size_t> FExpectedBytes{0};
  std::atomic<size_t> FBytesRead{0};
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  // Under FLock:
  TCall FPending = TCall::None;
  std::chrono::steady_clock::time_point FStartCalled;
  std::optional<std::chrono::steady_clock::time_point> FDeviceStarted;
  std::chrono::steady_clock::time_point FCancelRequestedAt;
  bool FCancelling = false;
  bool FFrameReady = false;
  bool FEnded = false;
  std::thread FCanceller;
  std::thread FWorker;
};
