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
// every scan. Every call into the device during the scan happens on that thread, so the window
// keeps repainting and the user-interface thread never waits inside the backend: it takes the
// frame as soon as it is read, while the worker still ends the scan at the device.
//
// Cancel is cooperative: the worker stops before its next call into the device. The SANE
// standard allows sane_cancel from another thread, but backends that read the device on a
// thread of their own cancel that thread asynchronously, and doing so while it still starts
// (inside the allocator) leaves it unable to end and sane_cancel waiting for it for ever. No
// caller can make such a backend call return; a job whose sane_cancel does not come back is
// left to it (Abandon) rather than waited for.
class TScanJob {
 public:
  // FrameReady runs on the worker thread once the frame is read or the scan has failed.
  TScanJob(SANE_Handle Device, std::function<void()> FrameReady);
  // Waits for the worker; an abandoned job is never destroyed.
  ~TScanJob();
  TScanJob(const TScanJob&) = delete;
  TScanJob& operator=(const TScanJob&) = delete;

  void Cancel() { FCancelRequested = true; }
  bool FrameReady() const;
  // The frame's length in bytes once the device has started; 0 before, or when unknown.
  size_t ExpectedBytes() const { return FExpectedBytes; }
  size_t BytesRead() const { return FBytesRead; }
  // Waits for the frame: the frame and its parameters, or what ended the scan (TScanCancelled,
  // TSourceFailure).
  std::vector<uint8_t> TakeFrame(SANE_Parameters& Params);
  // True once the device has ended the scan, waiting for it at most Limit.
  bool WaitForEnd(std::chrono::milliseconds Limit);
  // Leaves the worker to a device that does not end the scan; the caller forgets the job.
  void Abandon();
  // A job was abandoned: SANE may never be left (sane_close, sane_exit) in this process again.
  static bool AnyAbandoned();

 private:
  void Run();
  std::vector<uint8_t> Scan();
  void CheckCancel() const;

  SANE_Handle FDevice;
  std::function<void()> FOnFrameReady;
  SANE_Parameters FParams{};
  std::optional<std::chrono::steady_clock::time_point> FDeviceStarted;
  std::vector<uint8_t> FFrame;
  std::exception_ptr FError;
  std::atomic<bool> FCancelRequested{false};
  std::atomic<size_t> FExpectedBytes{0};
  std::atomic<size_t> FBytesRead{0};
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  bool FFrameReady = false;
  bool FEnded = false;
  std::thread FWorker;
};
