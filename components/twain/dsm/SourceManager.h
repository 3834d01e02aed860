#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SaneSource.h"
#include "twain.h"

// The manager behind DSM_Entry: while open it offers every device SANE finds, local or on the
// network, as a data source and passes the calls addressed to a source on to it.
class TSourceManager {
 public:
  static TSourceManager& Instance();
  TW_UINT16 Entry(TW_IDENTITY* Origin, TW_IDENTITY* Dest, TW_UINT32 DG, TW_UINT16 DAT,
                  TW_UINT16 MSG, TW_MEMREF Data);

 private:
  TW_UINT16 ManagerCall(TW_IDENTITY* Origin, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF Data);
  TW_UINT16 Open(TW_IDENTITY& Origin, QWidget* Parent);
  TW_UINT16 Close();
  TW_UINT16 OpenSource(TW_IDENTITY& Source);
  TW_UINT16 CloseSource(const TW_IDENTITY& Source);
  TW_UINT16 UserSelect(TW_IDENTITY& Source);
  TW_UINT16 NextIdentity(TW_UINT16 MSG, TW_IDENTITY& Source);
  const TListedDevice& DeviceFor(const TW_IDENTITY& Source) const;
  const TListedDevice* DefaultDevice() const;
  void UseCurrentDevices();
  void StartSane();
  void RestartSane();
  void ReadDevices();
  std::optional<TListedDevice> Replacement(const std::string& Lost);
  TW_UINT32 IdFor(const std::string& Name);

  bool FOpened = false;
  // SANE has been started (sane_init) and not left since. A device that never ended its scan
  // keeps it running, even between two openings of the manager.
  bool FSaneRunning = false;
  // The last restart of SANE was left out for such a device: the list is the one SANE read before.
  bool FRestartHeldBack = false;
  TW_UINT16 FCondition = TWCC_SUCCESS;
  QPointer<QWidget> FParent;
  std::vector<TListedDevice> FDevices;
  // The list read at opening serves the first command; later ones read it afresh.
  bool FDevicesUnused = false;
  size_t FNextListed = 0;
  // The SANE name of the default source: the one chosen last, in this run or an earlier one.
  std::string FDefaultName;
  // A device keeps its source id while the manager runs, however often the list is read.
  std::map<std::string, TW_UINT32> FIds;
  std::map<TW_UINT32, std::unique_ptr<TSaneSource>> FSources;
};
