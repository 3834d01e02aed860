#pragma once

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "BusyCursor.h"

class TScanJob;

// How long a device may take to end its scan once asked to (by Cancel, by the application
// quitting, or by the next use of the device) before it is taken for one that no longer answers.
constexpr std::chrono::milliseconds EndOfScanLimit{5000};

// Runs the application's events except the user's input, with the busy cursor, until Done or
// until Limit has passed; true when Done. The windows keep repainting, also while the application
// quits, and the user cannot start anything else meanwhile.
bool WaitResponsively(const std::function<bool()>& Done, std::chrono::milliseconds Limit);

// The source's progress indicator while a scan job runs, from the device's start (warm-up)
// to the end of the frame: a busy cursor from the start, and once the scan has taken half a
// second a window with the share read so far and a cancel button. Until that window shows the
// user sees only the cursor, so quick scans do not flash a window.
class TScanProgress {
 public:
  explicit TScanProgress(QWidget* Parent);
  TScanProgress(const TScanProgress&) = delete;
  TScanProgress& operator=(const TScanProgress&) = delete;

  // Safe from any thread: ends the wait.
  void FrameReady();
  // Runs the application's events until the job has its frame; true then. Cancel in the window,
  // or the application quitting, asks the job to stop and waits for it at most EndOfScanLimit
  // more: false when the device did not stop in that time.
  bool Wait(TScanJob& Job);

 private:
  static constexpr int Steps = 1000;
  static constexpr int ShowAfterMs = 500;
  static constexpr int UpdateEveryMs = 100;

  void Show();
  void Update(const TScanJob& Job);

  QProgressDialog FDialog;
  QEventLoop FLoop;
  QTimer FShowTimer;
  QTimer FUpdateTimer;
  std::optional<TBusyCursor> FBusy{std::in_place};
};
