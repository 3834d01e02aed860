#include "SourceManager.h"

#include <sane/sane.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "DefaultSource.h"
#include "ManagerMessage.h"
#include "ScanJob.h"
#include "SourceFailure.h"
#include "SourceSelectDialog.h"
#include "Utf8Str32.h"

namespace {

constexpr TW_UINT32 ApplicationId = 1;
constexpr TW_UINT32 FirstSourceId = 2;

void Require(bool Condition, TW_UINT16 Failure) {
  if (!Condition) throw TSourceFailure{Failure};
}

// Writing to a network scanner whose server has gone raises SIGPIPE, which would end the whole
// program; ignored, the write fails and the scan reports the lost device. A program that handles
// the signal itself keeps its handler.
void IgnoreBrokenConnections() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    signal(SIGPIPE, SIG_IGN);
}

QString SaneNotStartedText() {
  return QStringLiteral(
      "SANE を開始できないため、スキャナーの一覧を読み込めませんでした。"
      "SANE の設定（dll.conf）を確かめてください。");
}

}  // namespace

TSourceManager& TSourceManager::Instance() {
  static TSourceManager manager;
  return manager;
}

TW_UINT16 TSourceManager::Entry(TW_IDENTITY* Origin, TW_IDENTITY* Dest, TW_UINT32 DG, TW_UINT16 DAT,
                                TW_UINT16 MSG, TW_MEMREF Data) {
  TSaneSource* source = nullptr;
  try {
    Require(Origin != nullptr, TWCC_BADPROTOCOL);
    if (Dest == nullptr) {
      Require(DG == DG_CONTROL, TWCC_BADPROTOCOL);
      return ManagerCall(Origin, DAT, MSG, Data);
    }
    Require(FOpened, TWCC_SEQERROR);
    const auto found = FSources.find(Dest->Id);
    Require(found != FSources.end(), TWCC_BADDEST);
    source = found->second.get();
    if (DG == DG_CONTROL && DAT == DAT_STATUS && MSG == MSG_GET) {
      Require(Data != nullptr, TWCC_BADVALUE);
      *static_cast<TW_STATUS*>(Data) = {source->TakeCondition(), 0};
      return TWRC_SUCCESS;
    }
    return source->Call(DG, DAT, MSG, Data);
  } catch (const TSourceFailure& failure) {
    (source != nullptr ? source->SetCondition(failure.Condition)
                       : static_cast<void>(FCondition = failure.Condition));
  } catch (...) {
    (source != nullptr ? source->SetCondition(TWCC_BUMMER)
                       : static_cast<void>(FCondition = TWCC_BUMMER));
  }
  return TWRC_FAILURE;
}

TW_UINT16 TSourceManager::ManagerCall(TW_IDENTITY* Origin, TW_UINT16 DAT, TW_UINT16 MSG,
                                      TW_MEMREF Data) {
  Require(Data != nullptr, TWCC_BADVALUE);
  if (DAT == DAT_STATUS && MSG == MSG_GET) {
    *static_cast<TW_STATUS*>(Data) = {std::exchange(FCondition, TWCC_SUCCESS), 0};
    return TWRC_SUCCESS;
  }
  if (DAT == DAT_PARENT && MSG == MSG_OPENDSM) return Open(*Origin, *static_cast<QWidget**>(Data));
  Require(FOpened, TWCC_SEQERROR);
  auto& identity = *static_cast<TW_IDENTITY*>(Data);
  switch (DAT == DAT_PARENT ? MSG : DAT == DAT_IDENTITY ? MSG : MSG_NULL) {
    case MSG_CLOSEDSM:
      return Close();
    case MSG_OPENDS:
      return OpenSource(identity);
    case MSG_CLOSEDS:
      return CloseSource(identity);
    case MSG_USERSELECT:
      return UserSelect(identity);
    case MSG_GETFIRST:
    case MSG_GETNEXT:
      return NextIdentity(MSG, identity);
    default:
      throw TSourceFailure{TWCC_BADPROTOCOL};
  }
}

TW_UINT16 TSourceManager::Open(TW_IDENTITY& Origin, QWidget* Parent) {
  Require(!FOpened, TWCC_SEQERROR);
  IgnoreBrokenConnections();
  // Still running when a device had not ended its scan at the last closing.
  if (FSaneRunning)
    RestartSane();
  else
    StartSane();
  ReadDevices();
  FDevicesUnused = true;
  FDefaultName = TDefaultSource::Load();
  Origin.Id = ApplicationId;
  FParent = Parent;
  FOpened = true;
  return TWRC_SUCCESS;
}

TW_UINT16 TSourceManager::Close() {
  Require(FSources.empty(), TWCC_SEQERROR);
  FDevices.clear();
  // A device that never ended a scan may still run inside SANE: SANE is not left under it.
  TScanJob::CloseEndedAbandoned();
  if (FSaneRunning && !TScanJob::AnyStuck()) {
    sane_exit();
    FSaneRunning = false;
  }
  FOpened = false;
  return TWRC_SUCCESS;
}

void TSourceManager::UseCurrentDevices() {
  // The list read when the manager opened serves the command that opened it.
  if (std::exchange(FDevicesUnused, false) || !FSources.empty()) return;
  // SANE reads its backends and their devices only when it starts, so a scanner switched on or
  // plugged in since then needs a restart of SANE, which is possible while no device is open.
  FDevices.clear();
  RestartSane();
  ReadDevices();
}

void TSourceManager::StartSane() {
  SANE_Int version = 0;
  Require(sane_init(&version, nullptr) == SANE_STATUS_GOOD, TWCC_BUMMER);
  FSaneRunning = true;
  FRestartHeldBack = false;
}

void TSourceManager::RestartSane() {
  TScanJob::CloseEndedAbandoned();
  // A device that never ended its scan may still be running in its backend: leaving SANE would
  // unload the backend and free the state under it. SANE goes on as it is, with what it found.
  FRestartHeldBack = TScanJob::AnyStuck();
  if (FRestartHeldBack) return;
  if (FSaneRunning) sane_exit();
  FSaneRunning = false;
  StartSane();
}

void TSourceManager::ReadDevices() {
  const SANE_Device** devices = nullptr;
  FDevices.clear();
  Require(FSaneRunning, TWCC_BUMMER);
  // Not only local devices: scanners shared by saned on other machines are offered too.
  if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || devices == nullptr) return;
  for (size_t i = 0; devices[i] != nullptr; ++i) {
    TListedDevice device{devices[i]->name, {}};
    TW_IDENTITY& identity = device.Identity;
    identity.Id = IdFor(device.Name);
    identity.Version = {1, 0, TWLG_USERLOCALE, TWCY_JAPAN, {}};
    CopyUtf8ToStr32(identity.Version.Info, "SANE");
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 8;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyUtf8ToStr32(identity.Manufacturer, devices[i]->vendor);
    CopyUtf8ToStr32(identity.ProductFamily, devices[i]->model);
    CopyUtf8ToStr32(identity.ProductName, devices[i]->name);
    FDevices.push_back(device);
  }
}

TW_UINT32 TSourceManager::IdFor(const std::string& Name) {
  return FIds.try_emplace(Name, FirstSourceId + static_cast<TW_UINT32>(FIds.size()))
      .first->second;
}

const TListedDevice* TSourceManager::DefaultDevice() const {
  // A remembered scanner that is gone gives way to the first one found.
  const auto found = std::find_if(FDevices.begin(), FDevices.end(),
                                  [&](const auto& Device) { return Device.Name == FDefaultName; });
  if (found != FDevices.end()) return &*found;
  return FDevices.empty() ? nullptr : &FDevices.front();
}

const TListedDevice& TSourceManager::DeviceFor(const TW_IDENTITY& Source) const {
  Require(!FDevices.empty(), TWCC_NODS);
  // An all-zero identity asks for the default source.
  if (Source.Id == 0 && Source.ProductName[0] == '\0') return *DefaultDevice();
  const auto found = std::find_if(FDevices.begin(), FDevices.end(), [&](const auto& Device) {
    return Source.Id != 0 ? Device.Identity.Id == Source.Id
                          : std::strncmp(Device.Identity.ProductName, Source.ProductName,
                                         sizeof(TW_STR32)) == 0;
  });
  Require(found != FDevices.end(), TWCC_NODS);
  return *found;
}

TW_UINT16 TSourceManager::OpenSource(TW_IDENTITY& Source) {
  try {
    UseCurrentDevices();
    const TListedDevice& device = DeviceFor(Source);
    Require(FSources.count(device.Identity.Id) == 0, TWCC_SEQERROR);
    TSourceHost host;
    // A source opening its device again (after a failure, or a network device at each scan)
    // starts SANE afresh first, unless another source still uses it.
    host.RestartSane = [this] {
      if (FSources.size() == 1) RestartSane();
    };
    host.Replacement = [this](const std::string& Lost) { return Replacement(Lost); };
    FSources.emplace(device.Identity.Id, std::make_unique<TSaneSource>(device, std::move(host)));
    Source = device.Identity;
    return TWRC_SUCCESS;
  } catch (const TSourceFailure&) {
    // The condition alone would not tell the user why nothing opens.
    if (TScanJob::AnyStuck()) ShowManagerMessage(FParent, NotAnsweringText());
    throw;
  }
}

std::optional<TListedDevice> TSourceManager::Replacement(const std::string& Lost) {
  ReadDevices();
  const bool listed = std::any_of(FDevices.begin(), FDevices.end(),
                                  [&](const auto& Device) { return Device.Name == Lost; });
  const TListedDevice* fallback = DefaultDevice();
  if (listed || fallback == nullptr) return std::nullopt;
  return *fallback;
}

TW_UINT16 TSourceManager::CloseSource(const TW_IDENTITY& Source) {
  const auto found = FSources.find(Source.Id);
  Require(found != FSources.end(), TWCC_BADDEST);
  Require(!found->second->Enabled(), TWCC_SEQERROR);
  FSources.erase(found);
  return TWRC_SUCCESS;
}

TW_UINT16 TSourceManager::UserSelect(TW_IDENTITY& Source) {
  // The user asked for the list: a list that cannot be shown is said, not passed over in silence.
  try {
    UseCurrentDevices();
  } catch (...) {
    ShowManagerMessage(FParent, SaneNotStartedText());
    throw;
  }
  QStringList names;
  for (const TListedDevice& device : FDevices)
    names << QStringLiteral("%1 (%2 %3)")
                 .arg(QString::fromUtf8(device.Name),
                      QString::fromUtf8(device.Identity.Manufacturer),
                      QString::fromUtf8(device.Identity.ProductFamily));
  const TListedDevice* current = DefaultDevice();
  // Scanners connected since SANE last started are missing from a list SANE could not reread.
  const QString stale =
      FRestartHeldBack
          ? QStringLiteral("応答しないスキャナーがあるため、一覧を新しく読み直せませんでした。"
                           "後から接続したスキャナーは、このプログラムを起動し直すと表示されます。")
          : QString();
  TSourceSelectDialog dialog(names, current != nullptr ? static_cast<int>(current - FDevices.data()) : -1,
                             stale, FParent);
  const int chosen = dialog.Choose();
  if (chosen < 0) return TWRC_CANCEL;
  const TListedDevice& device = FDevices[static_cast<size_t>(chosen)];
  FDefaultName = device.Name;
  TDefaultSource::Save(FDefaultName);
  Source = device.Identity;
  return TWRC_SUCCESS;
}

TW_UINT16 TSourceManager::NextIdentity(TW_UINT16 MSG, TW_IDENTITY& Source) {
  if (MSG == MSG_GETFIRST) {
    UseCurrentDevices();
    FNextListed = 0;
  }
  if (FNextListed >= FDevices.size()) return TWRC_ENDOFLIST;
  Source = FDevices[FNextListed++].Identity;
  return TWRC_SUCCESS;
}
