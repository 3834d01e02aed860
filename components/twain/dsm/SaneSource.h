#pragma once

#include <sane/sane.h>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ScanDialog.h"
#include "twain.h"

class TSaneSource;
class TScanJob;

// A device SANE lists, as the manager offers it.
struct TListedDevice {
  std::string Name;
  TW_IDENTITY Identity;
};

// What a source asks of its manager when it opens its device again after the device failed
// (unplugged, switched off, its network connection lost), and a network device at every scan.
struct TSourceHost {
  // Starts SANE afresh, so that devices plugged in or renumbered since are found, unless another
  // source still uses it or a device that never ended its scan may still run inside it.
  std::function<void()> RestartSane;
  // The device to use instead of Lost, which no longer opens, from the list read afresh: none when
  // Lost is still listed (it is there but does not answer) or nothing is listed; else the default
  // device, as for a remembered scanner that is gone.
  std::function<std::optional<TListedDevice>(const std::string& Lost)> Replacement;
};

// What a source has to tell the application: posted to the source, and recognised when the
// application hands it back through MSG_PROCESSEVENT.
class TSourceEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  TSourceEvent(const TSaneSource* Source, TW_UINT16 Message)
      : QEvent(EventType()), Source(Source), Message(Message) {}
  const TSaneSource* Source;
  TW_UINT16 Message;
};

// One SANE device served as a TWAIN data source, from open (state 4) through enabled (5) and
// transfer ready (6) back. Failures throw TSourceFailure; Condition keeps the last one. Every
// state changes only once the step into it has succeeded.
class TSaneSource : public QObject {
  Q_OBJECT
 public:
  TSaneSource(const TListedDevice& Device, TSourceHost Host);
  ~TSaneSource() override;

  const TW_IDENTITY& Identity() const { return FIdentity; }
  bool Enabled() const { return FState != TState::Open; }
  TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF Data);
  TW_UINT16 TakeCondition();
  void SetCondition(TW_UINT16 Condition) { FCondition = Condition; }

 private:
  enum class TState { Open, Enabled, TransferReady };

  TW_UINT16 Dispatch(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF Data);
  TW_UINT16 Enable(const TW_USERINTERFACE& UserInterface);
  TW_UINT16 Disable();
  TW_UINT16 ProcessEvent(TW_EVENT& Event);
  TW_UINT16 TransferNative(TW_HANDLE& Image);
  TW_UINT16 EndTransfer(TW_PENDINGXFERS& Pending);
  TW_UINT16 Capability(TW_UINT16 MSG, TW_CAPABILITY& Capability);
  void OpenDevice();
  void CloseDevice();
  void AwaitEndOfLastScan();
  void OpenAfreshWhenNeeded();
  void UseDevice(const TListedDevice& Device);
  void NoteFailure(SANE_Status Cause);
  void ReapplySettings();
  SANE_Handle Device() const;
  void ShowDialog(QWidget* Parent, bool Modal);
  QString ApplyDialog();
  void Post(TW_UINT16 Message);
  void Require(bool Condition, TW_UINT16 Failure = TWCC_SEQERROR) const;

  std::string FDeviceName;
  TSourceHost FHost;
  SANE_Handle FDevice = nullptr;
  bool FDeviceLost = false;
  // The net backend does not survive a call over a connection that has gone (the server
  // stopped, the network failed): a network device is opened afresh for every scan.
  bool FNetworkDevice = false;
  // The settings taken last, given again to a device opened afresh.
  QString FMode;
  SANE_Fixed FResolution = 0;
  TW_IDENTITY FIdentity;
  TState FState = TState::Open;
  TW_UINT16 FCondition = TWCC_SUCCESS;
  QPointer<TScanDialog> FDialog;
  // The last scan, which the device may still be ending (sane_cancel) after its frame came.
  std::unique_ptr<TScanJob> FLastScan;
  // The application's window given at enabling: the progress indicator and the source's
  // messages stand over it.
  QPointer<QWidget> FParent;
};
