#include "SaneSource.h"

#include <QCoreApplication>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ManagerMessage.h"
#include "SaneDib.h"
#include "SaneOptions.h"
#include "ScanJob.h"
#include "ScanProgress.h"
#include "SourceFailure.h"

namespace {

constexpr const char* ModeOption = "mode";
constexpr const char* ResolutionOption = "resolution";

// Statuses after which the handle is not to be trusted: the device stopped answering, or the
// backend answered with no status SANE knows.
bool MeansDeviceLost(SANE_Status Status) {
  const int code = Status;
  return Status == SANE_STATUS_IO_ERROR || code < 0 || code > SANE_STATUS_ACCESS_DENIED;
}

int ToInt(SANE_Fixed Value) { return static_cast<int>(SANE_UNFIX(Value) + 0.5); }

TW_FIX32 ToFix32(SANE_Fixed Value) {
  return {static_cast<TW_INT16>(Value >> 16), static_cast<TW_UINT16>(Value & 0xFFFF)};
}

// The item holds a TW_FIX32 record as it lies in memory.
SANE_Fixed FromFix32(TW_UINT32 Item) {
  TW_FIX32 value;
  std::memcpy(&value, &Item, sizeof(value));
  return value.Whole * 65536 + value.Frac;
}

}  // namespace

QEvent::Type TSourceEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

TSaneSource::TSaneSource(const TListedDevice& Device, TSourceHost Host)
    : FHost(std::move(Host)), FIdentity(Device.Identity) {
  UseDevice(Device);
  OpenDevice();
}

TSaneSource::~TSaneSource() {
  delete FDialog;
  if (FLastScan &&
      !WaitResponsively([this] { return FLastScan->Ended(); }, EndOfScanLimit)) {
    // The device never ended its last scan: the handle stays with the job.
    FLastScan.release()->Abandon();
    return;
  }
  FLastScan.reset();
  CloseDevice();
}

void TSaneSource::AwaitEndOfLastScan() {
  if (!FLastScan) return;
  // A device that takes longer is reported offline, and waited for again next time.
  if (!WaitResponsively([this] { return FLastScan->Ended(); }, EndOfScanLimit)) {
    ShowManagerMessage(FParent, NotAnsweringText());
    throw TSourceFailure{TWCC_CHECKDEVICEONLINE};
  }
  FLastScan.reset();
}

void TSaneSource::UseDevice(const TListedDevice& Device) {
  FDeviceName = Device.Name;
  FNetworkDevice = Device.Name.rfind("net:", 0) == 0;
  // The application goes on addressing the source by the id it opened.
  const TW_UINT32 id = FIdentity.Id;
  FIdentity = Device.Identity;
  FIdentity.Id = id;
}

void TSaneSource::OpenDevice() {
  SANE_Handle device = nullptr;
  const SANE_Status status = sane_open(FDeviceName.c_str(), &device);
  if (status != SANE_STATUS_GOOD) throw TSourceFailure{TWCC_CHECKDEVICEONLINE, status};
  FDevice = device;
  FDeviceLost = false;
}

void TSaneSource::CloseDevice() {
  if (FDevice != nullptr) sane_close(FDevice);
  FDevice = nullptr;
}

void TSaneSource::OpenAfreshWhenNeeded() {
  if (!FDeviceLost && !FNetworkDevice) return;
  CloseDevice();
  FHost.RestartSane();
  try {
    OpenDevice();
  } catch (const TSourceFailure&) {
    // A scanner switched off and on again may come back under another name (a new USB address).
    const std::optional<TListedDevice> replacement = FHost.Replacement(FDeviceName);
    if (!replacement) {
      if (TScanJob::AnyStuck()) ShowManagerMessage(FParent, NotAnsweringText());
      throw;
    }
    UseDevice(*replacement);
    OpenDevice();
  }
  ReapplySettings();
}

void TSaneSource::ReapplySettings() {
  TSaneOptions options(FDevice);
  // A setting the device no longer takes shows in the dialog or in the scan that follows.
  try {
    if (!FMode.isEmpty() && options.Has(ModeOption)) options.SetText(ModeOption, FMode);
    if (FResolution != 0 && options.Has(ResolutionOption))
      options.SetNumber(ResolutionOption, FResolution);
  } catch (const TSourceFailure& failure) {
    NoteFailure(failure.Cause);
  }
}

void TSaneSource::NoteFailure(SANE_Status Cause) {
  if (MeansDeviceLost(Cause)) FDeviceLost = true;
}

SANE_Handle TSaneSource::Device() const {
  Require(FDevice != nullptr, TWCC_CHECKDEVICEONLINE);
  return FDevice;
}

TW_UINT16 TSaneSource::TakeCondition() { return std::exchange(FCondition, TWCC_SUCCESS); }

void TSaneSource::Require(bool Condition, TW_UINT16 Failure) const {
  if (!Condition) throw TSourceFailure{Failure};
}

TW_UINT16 TSaneSource::Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF Data) {
  try {
    return Dispatch(DG, DAT, MSG, Data);
  } catch (const TSourceFailure& failure) {
    // A device that stopped answering is opened again before its next use.
    NoteFailure(failure.Cause);
    throw;
  }
}

TW_UINT16 TSaneSource::Dispatch(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF Data) {
  Require(Data != nullptr, TWCC_BADVALUE);
  if (DG == DG_IMAGE && DAT == DAT_IMAGENATIVEXFER && MSG == MSG_GET)
    return TransferNative(*static_cast<TW_HANDLE*>(Data));
  Require(DG == DG_CONTROL, TWCC_BADPROTOCOL);
  switch (DAT) {
    case DAT_USERINTERFACE:
      if (MSG == MSG_ENABLEDS) return Enable(*static_cast<TW_USERINTERFACE*>(Data));
      if (MSG == MSG_DISABLEDS) return Disable();
      break;
    case DAT_EVENT:
      if (MSG == MSG_PROCESSEVENT) return ProcessEvent(*static_cast<TW_EVENT*>(Data));
      break;
    case DAT_PENDINGXFERS:
      if (MSG == MSG_ENDXFER || MSG == MSG_RESET)
        return EndTransfer(*static_cast<TW_PENDINGXFERS*>(Data));
      break;
    case DAT_CAPABILITY:
      if (MSG == MSG_GET || MSG == MSG_SET)
        return Capability(MSG, *static_cast<TW_CAPABILITY*>(Data));
      break;
    default:
      break;
  }
  throw TSourceFailure{TWCC_BADPROTOCOL};
}

TW_UINT16 TSaneSource::Enable(const TW_USERINTERFACE& UserInterface) {
  Require(FState == TState::Open);
  auto* parent = static_cast<QWidget*>(UserInterface.hParent);
  // The source's messages and its progress stand over the application's window given here.
  FParent = parent;
  AwaitEndOfLastScan();
  OpenAfreshWhenNeeded();
  if (UserInterface.ShowUI)
    ShowDialog(parent, UserInterface.ModalUI);
  else
    Post(MSG_XFERREADY);
  FState = TState::Enabled;
  return TWRC_SUCCESS;
}

TW_UINT16 TSaneSource::Disable() {
  Require(FState != TState::Open);
  // Closing the dialog here must not post a close request to a source already disabled.
  if (FDialog) {
    FDialog->SetOnCancel(nullptr);
    FDialog->deleteLater();
  }
  FState = TState::Open;
  return TWRC_SUCCESS;
}

void TSaneSource::ShowDialog(QWidget* Parent, bool Modal) {
  TSaneOptions options(Device());
  // Until it is complete the dialog belongs here: a device failing to answer removes it.
  auto dialog = std::make_unique<TScanDialog>(QString::fromStdString(FDeviceName), Parent);
  if (options.Has(ModeOption))
    dialog->SetModes(options.Choices(ModeOption), options.Text(ModeOption));
  if (options.Has(ResolutionOption)) {
    const TNumberChoices choices = options.NumberChoices(ResolutionOption);
    std::vector<int> list;
    for (SANE_Fixed value : choices.List) list.push_back(ToInt(value));
    dialog->SetResolutions(list, ToInt(choices.Minimum), ToInt(choices.Maximum),
                           ToInt(choices.Step), ToInt(options.Number(ResolutionOption)));
  }
  dialog->SetOnScan([this] {
    const QString refusal = ApplyDialog();
    if (refusal.isEmpty()) Post(MSG_XFERREADY);
    return refusal;
  });
  dialog->SetOnCancel([this] { Post(MSG_CLOSEDSREQ); });
  dialog->setWindowModality(Modal ? Qt::ApplicationModal : Qt::NonModal);
  dialog->show();
  FDialog = dialog.release();
}

QString TSaneSource::ApplyDialog() {
  TSaneOptions options(FDevice);
  QString setting;
  try {
    if (options.Has(ModeOption) && !FDialog->Mode().isEmpty()) {
      setting = QStringLiteral("モード「%1」").arg(FDialog->ModeCaption());
      options.SetText(ModeOption, FDialog->Mode());
      FMode = FDialog->Mode();
    }
    if (options.Has(ResolutionOption)) {
      setting = QStringLiteral("解像度 %1 dpi").arg(FDialog->Resolution());
      options.SetNumber(ResolutionOption, SANE_FIX(FDialog->Resolution()));
      FResolution = SANE_FIX(FDialog->Resolution());
    }
  } catch (const TSourceFailure& failure) {
    NoteFailure(failure.Cause);
    return setting + QStringLiteral(": ") + RefusalText(failure.Cause);
  }
  return {};
}

void TSaneSource::Post(TW_UINT16 Message) {
  QCoreApplication::postEvent(this, new TSourceEvent(this, Message));
}

TW_UINT16 TSaneSource::ProcessEvent(TW_EVENT& Event) {
  Event.TWMessage = MSG_NULL;
  const auto* event = static_cast<const QEvent*>(Event.pEvent);
  if (FState == TState::Open || event == nullptr || event->type() != TSourceEvent::EventType())
    return TWRC_NOTDSEVENT;
  const auto* sourceEvent = static_cast<const TSourceEvent*>(event);
  if (sourceEvent->Source != this) return TWRC_NOTDSEVENT;
  Event.TWMessage = sourceEvent->Message;
  if (sourceEvent->Message == MSG_XFERREADY) FState = TState::TransferReady;
  return TWRC_DSEVENT;
}

TW_UINT16 TSaneSource::TransferNative(TW_HANDLE& Image) {
  Require(FState == TState::TransferReady);
  AwaitEndOfLastScan();
  // Asked before the scan: once the frame is read the worker may still be ending the scan.
  const TSaneOptions options(Device());
  const int32_t dpi =
      options.Has(ResolutionOption) ? SANE_UNFIX(options.Number(ResolutionOption)) : 0;
  bool ended = true;
  {
    TScanProgress progress(FParent);
    FLastScan = std::make_unique<TScanJob>(FDevice, [&progress] { progress.FrameReady(); });
    if (!progress.Wait(*FLastScan)) {
      // The device did not stop when asked: the job keeps the handle, and the next scan opens
      // the device again.
      FLastScan.release()->Abandon();
      FDevice = nullptr;
      FDeviceLost = true;
      ended = false;
    }
  }
  if (!ended) {
    ShowManagerMessage(FParent, NotAnsweringText());
    throw TSourceFailure{TWCC_CHECKDEVICEONLINE};
  }
  try {
    SANE_Parameters params;
    const std::vector<uint8_t> data = FLastScan->TakeFrame(params);
    Image = SaneFrameToDib(params, data, dpi);
    return TWRC_XFERDONE;
  } catch (const TScanCancelled&) {
    return TWRC_CANCEL;
  }
}

TW_UINT16 TSaneSource::EndTransfer(TW_PENDINGXFERS& Pending) {
  Require(FState == TState::TransferReady);
  Pending.Count = 0;
  Pending.EOJ = 0;
  FState = TState::Enabled;
  return TWRC_SUCCESS;
}

TW_UINT16 TSaneSource::Capability(TW_UINT16 MSG, TW_CAPABILITY& Capability) {
  Require(Capability.Cap == ICAP_XRESOLUTION || Capability.Cap == ICAP_YRESOLUTION,
          TWCC_CAPUNSUPPORTED);
  AwaitEndOfLastScan();
  if (MSG == MSG_SET) {
    // Settings are negotiated before the source is enabled.
    Require(FState == TState::Open, TWCC_CAPSEQERROR);
    if (FDeviceLost) OpenAfreshWhenNeeded();
  }
  TSaneOptions options(Device());
  if (MSG == MSG_SET) {
    Require(Capability.ConType == TWON_ONEVALUE, TWCC_BADVALUE);
    const auto* item = static_cast<const TW_ONEVALUE*>(GlobalLock(Capability.hContainer));
    Require(item != nullptr, TWCC_BADVALUE);
    const TW_ONEVALUE value = *item;
    GlobalUnlock(Capability.hContainer);
    Require(value.ItemType == TWTY_FIX32, TWCC_BADVALUE);
    options.SetNumber(ResolutionOption, FromFix32(value.Item));
    FResolution = FromFix32(value.Item);
    return TWRC_SUCCESS;
  }
  const TW_FIX32 current = ToFix32(options.Number(ResolutionOption));
  HGLOBAL container = GlobalAlloc(sizeof(TW_ONEVALUE));
  Require(container != nullptr, TWCC_LOWMEMORY);
  auto* item = static_cast<TW_ONEVALUE*>(GlobalLock(container));
  item->ItemType = TWTY_FIX32;
  std::memcpy(&item->Item, &current, sizeof(current));
  GlobalUnlock(container);
  Capability.ConType = TWON_ONEVALUE;
  Capability.hContainer = container;
  return TWRC_SUCCESS;
}
