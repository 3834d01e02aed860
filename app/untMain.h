#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

#include "CommandTable.h"
#include "TEditorHost.h"

class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class TfrmEdit;
class TOpenPictureDialog;
class TSavePictureDialog;
class TToolBarContainer;
class TExtIniFile;
class TfrmLupe;
class TAboutDialog;
class TfrmOption;
class TfrmZoom;
class TfrmAngle;
class TEnabling;

// The frame window: its commands with menus and tool bars, the editor windows inside it, and the
// opening and saving of images.
class TfrmMain : public QMainWindow, public TEditorHost {
  Q_OBJECT

 public:
  // Params: the files named on the command line, opened at the first idle moment.
  explicit TfrmMain(QStringList Params = {});
  ~TfrmMain() override;

  uint32_t BackColor() const override { return FBackColor; }
  uint32_t BandColor() const override { return FBandColor; }
  int32_t IncNewImage() override;
  void UndoChanged() override;
  QIcon RotateImage(int Index) const override;

  // The settings store; it writes its file when the main window goes.
  TExtIniFile& iniMain() const { return *FiniMain; }
  // Called as the window goes when its settings could not be written (after the error box), so
  // that the program can end with a failing exit status.
  void SetOnSettingsNotWritten(std::function<void()> Handler) {
    FOnSettingsNotWritten = std::move(Handler);
  }
  // Recomputes the two colours from the stored options.
  void ReadOptions();

  QAction* Action(TCommand Command) const { return FActions[static_cast<int>(Command)]; }
  QMdiArea* MdiArea() const { return FmdiArea; }
  TToolBarContainer* ctlbMain() const { return FctlbMain; }
  TOpenPictureDialog& dlgOpen() const { return *FdlgOpen; }
  TSavePictureDialog& dlgSave() const { return *FdlgSave; }
  TAboutDialog& dlgAbout() const { return *FdlgAbout; }
  // The frame's active child if it is an editor.
  TfrmEdit* ActiveEditor() const;

  void OpenFile(const QString& Path);
  // Opens each of Files that is a picture file, in order, the last one in front.
  void OpenPictures(const QStringList& Files);
  void OpenBitmap(const QImage& Bitmap);
  // The save-as flow; true when the image was written.
  bool SaveImageAs(TfrmEdit* Editor);
  // Encodes the image into the file with the encoder that the name's extension selects.
  static void WriteImage(const QString& FileName, const TfrmEdit& Editor);
  // Save, save-as and the close question all write the file this way, then clear Modified.
  static void SaveEditor(TfrmEdit& Editor, const QString& FileName);

  // Editor events.
  void frmEditActivate(TfrmEdit* Sender);
  void frmEditDeactivate(TfrmEdit* Sender);
  void frmEditSelect(TfrmEdit* Sender);
  void frmEditAskSave(TfrmEdit* Sender, bool& CanClose);
  void frmEditUpdateLoupe(TfrmEdit* Sender, intptr_t X, intptr_t Y);

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  // Runs the editor's load; a load that throws closes the empty editor before the error goes on.
  static void LoadIntoEditor(TfrmEdit& Editor, const std::function<void()>& Load);
  using THandler = void (TfrmMain::*)();
  struct THandlerRow {
    TCommand Command;
    THandler Handler;
  };
  static const std::array<THandlerRow, kCommandCount>& Handlers();

  void FormCreate();
  void CreateLoupe();
  void FormDestroy();
  void CreateMenus();
  void CreateToolBars();
  TfrmEdit* CreateEditor();
  void apevMainIdle();
  void TrackActivation();
  void UpdateWindowCommands();
  void ScheduleIdleUpdate();
  void Apply(const TEnabling& Enabling);

  void actOpenExecute();
  void actScanExecute();
  void actSaveExecute();
  void actOptionExecute();
  void actCloseExecute();
  void actUndoExecute();
  void actCopyExecute();
  void actPasteExecute();
  void actTrimExecute();
  void actMirrorExecute();
  void actFlipExecute();
  void actRotateExecute();
  void actLoupeExecute();
  void actZoomSameExecute();
  void actZoomAllExecute();
  void actZoomInExecute();
  void actZoomOutExecute();
  void actZoomAsExecute();
  void actFitWindowExecute();
  void actReviseExecute();
  void actDetectTiltExecute();
  void actWinCascadeExecute();
  void actWinTileHorzExecute();
  void actWinTileVertExecute();
  void actWinArrangeExecute();
  void actShowHelpExecute();
  void actAboutExecute();
  void actSelectTwainExecute();
  void actExitExecute();
  void actSaveAsExecute();

  uint32_t FBackColor = 0xFFFFFFFF;
  uint32_t FBandColor = 0x0000FFFF;
  int32_t FNewImageCount = 0;
  bool FParamRead = false;

  QStringList FParams;
  std::array<QAction*, kCommandCount> FActions{};
  TExtIniFile* FiniMain = nullptr;
  TAboutDialog* FdlgAbout = nullptr;
  std::function<void()> FOnSettingsNotWritten;
  QMdiArea* FmdiArea = nullptr;
  TToolBarContainer* FctlbMain = nullptr;
  TOpenPictureDialog* FdlgOpen = nullptr;
  TSavePictureDialog* FdlgSave = nullptr;
  QPointer<QMdiSubWindow> FLastActive;
  bool FIdleUpdatePending = false;
};

// The main window, for the parts of the program that reach it from outside.
extern TfrmMain* frmMain;
// The loupe while one exists, and each modal dialog while it runs.
extern TfrmLupe* frmLupe;
extern TfrmOption* frmOption;
extern TfrmZoom* frmZoom;
extern TfrmAngle* frmAngle;
