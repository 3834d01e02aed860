/*
 * Builds the frame window of a picture editor and routes every command, editor event and setting
 * through it. The constructor creates the actions from the command table, hangs them on the menus
 * and tool bars, then reads the stored placement and options. The hosted TfrmEdit windows report
 * back through callbacks, and each report becomes a partial TEnabling applied to the shared
 * actions. The command line opens at the first idle moment. Closing asks each editor in turn, and
 * the destructor writes the settings and reports a failed write. Saving chooses an encoder from
 * the file's extension.
 */
#include "untMain.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "AboutDialog.h"
#include "BoxNames.h"
#include "CommandEnabling.h"
#include "ClipboardPicture.h"
#include "CommandImages.h"
#include "ErrorGuard.h"
#include "Exception.h"
#include "ExtIniFile.h"
#include "FileDropTarget.h"
#include "Fonts.h"
#include "LevelLine.h"
#include "LongCommand.h"
#include "PictureDialogs.h"
#include "ProgramAbout.h"
#include "QuestionBox.h"
#include "SystemColors.h"
#include "TiltMeasure.h"
#include "ToolBarContainer.h"
#include "TwainUtils.h"
#include "WindowArrangement.h"
#include "untAngle.h"
#include "untEdit.h"
#include "untHelp.h"
#include "untLupe.h"
#include "untOption.h"
#include "untZoom.h"

// Set by the constructor; the destructor clears it only while it still points at that window.
TfrmMain* frmMain = nullptr;
// Set by CreateLoupe and cleared by the close callback that CreateLoupe hands to the loupe.
TfrmLupe* frmLupe = nullptr;
// This and the next two are non-null only while TRunningDialog holds their dialog's exec() open.
TfrmOption* frmOption = nullptr;
TfrmZoom* frmZoom = nullptr;
TfrmAngle* frmAngle = nullptr;

namespace {

using C = TCommand;

// Every picture type the command line lets through: a substring test against this mask.
const QString kPictureMask =
    QStringLiteral("*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.ico;*.emf;*.wmf").toUpper();

// Bundles the three facts the enabling rules read: undo available, a selection present, and revise
// mode on.
TEditorFacts FactsOf(const TfrmEdit& Editor) {
  return {Editor.CanUndo(), Editor.Selected(), Editor.EditMode() == TEditMode::emRevise};
}

// The extension of a file name: from the last dot of its name part to the end, or empty.
QString Extension(const QString& FileName) {
  // For "/pics/a.b/photo.JPG" the name part is "photo.JPG", so the result is ".JPG"; for
  // "/pics/a.b/readme" there is no dot and the result is empty.
  const QString name = QFileInfo(FileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

// Masks are upper case, so callers upper-case the extension first; an empty extension is refused
// because every string contains it.
bool MaskHas(const QString& Mask, const QString& UpperExtension) {
  return !UpperExtension.isEmpty() && Mask.contains(UpperExtension);
}

QFont MenuFont() {
  return JapaneseFont({QStringLiteral("メイリオ"), QStringLiteral("Meiryo")}, 12);
}

// Only the disabled colour group changes, so greyed items read alike in the menu bar and in each
// drop-down.
QPalette MenuPalette(QPalette Palette) {
  const QColor grey(109, 109, 109);
  for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    Palette.setColor(QPalette::Disabled, role, grey);
  return Palette;
}

// Holds a modal dialog in its program-wide reference for as long as it runs.
template <class TDialog>
class TRunningDialog {
 public:
  // Writes the dialog's address into the program-wide pointer itself, because the member binds to
  // that pointer by reference.
  TRunningDialog(TDialog*& Reference, TDialog& Dialog) : FReference(Reference) {
    FReference = &Dialog;
  }
  // Runs on every way out of the scope, exceptions included, so the pointer never outlives the
  // stack dialog.
  ~TRunningDialog() { FReference = nullptr; }
  TRunningDialog(const TRunningDialog&) = delete;
  TRunningDialog& operator=(const TRunningDialog&) = delete;

 private:
  TDialog*& FReference;
};

}  // namespace

// Maps each command to its member handler; the constructor connects actions from this table.
const std::array<TfrmMain::THandlerRow, kCommandCount>& TfrmMain::Handlers() {
  static constexpr std::array<THandlerRow, kCommandCount> handlers{{
      {C::actOpen, &TfrmMain::actOpenExecute},
      {C::actScan, &TfrmMain::actScanExecute},
      {C::actSave, &TfrmMain::actSaveExecute},
      {C::actOption, &TfrmMain::actOptionExecute},
      {C::actClose, &TfrmMain::actCloseExecute},
      {C::actUndo, &TfrmMain::actUndoExecute},
      {C::actCopy, &TfrmMain::actCopyExecute},
      {C::actPaste, &TfrmMain::actPasteExecute},
      {C::actTrim, &TfrmMain::actTrimExecute},
      {C::actMirror, &TfrmMain::actMirrorExecute},
      {C::actFlip, &TfrmMain::actFlipExecute},
      {C::actRotate, &TfrmMain::actRotateExecute},
      {C::actLoupe, &TfrmMain::actLoupeExecute},
      {C::actZoomSame, &TfrmMain::actZoomSameExecute},
      {C::actZoomAll, &TfrmMain::actZoomAllExecute},
      {C::actZoomIn, &TfrmMain::actZoomInExecute},
      {C::actZoomOut, &TfrmMain::actZoomOutExecute},
      {C::actZoomAs, &TfrmMain::actZoomAsExecute},
      {C::actFitWindow, &TfrmMain::actFitWindowExecute},
      {C::actRevise, &TfrmMain::actReviseExecute},
      {C::actWinCascade, &TfrmMain::actWinCascadeExecute},
      {C::actWinTileHorz, &TfrmMain::actWinTileHorzExecute},
      {C::actWinTileVert, &TfrmMain::actWinTileVertExecute},
      {C::actWinArrange, &TfrmMain::actWinArrangeExecute},
      {C::actShowHelp, &TfrmMain::actShowHelpExecute},
      {C::actAbout, &TfrmMain::actAboutExecute},
      {C::actSelectTwain, &TfrmMain::actSelectTwainExecute},
      {C::actExit, &TfrmMain::actExitExecute},
      {C::actSaveAs, &TfrmMain::actSaveAsExecute},
      {C::actDetectTilt, &TfrmMain::actDetectTiltExecute},
  }};
  // The table is checked at compile time, so a row added to the command list without a handler
  // fails the build.
  static_assert(OneRowPerCommand(handlers));
  return handlers;
}

// Actions are made before menus and tool bars, which add them by command. The store exists before
// FormCreate reads from it.
TfrmMain::TfrmMain(QStringList Params) : FParams(std::move(Params)) {
  frmMain = this;
  // The form name keys the window's placement in the settings.
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Levelora"));
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());

  // Indexed by the command's numeric value, which is how Action() finds them.
  FActions = CreateActions(this);
  for (const THandlerRow& row : Handlers()) {
    QAction* action = Action(row.Command);
    const THandler handler = row.Handler;
    addAction(action);
    // The handler's member pointer is captured by value, and each trigger runs it through
    // RunGuarded like every other event entry in this file.
    connect(action, &QAction::triggered, this,
            [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
  }
  CreateMenus();
  // The store reads its file as it is made.
  FiniMain = new TExtIniFile(this);
  FiniMain->SetDefaultFolder(TDefaultFolder::dfMyDocuments);

  FmdiArea = new QMdiArea;
  FmdiArea->setAccessibleName(QStringLiteral("画像ウィンドウ"));
  // With this order, subWindowList() and window switching follow recent activation rather than
  // creation.
  FmdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  FmdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FmdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Activation changes reach the editors only through TrackActivation, which pairs each Activated
  // with the previous editor's Deactivated.
  connect(FmdiArea, &QMdiArea::subWindowActivated, this,
          [this] { RunGuarded([&] { TrackActivation(); }); });

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FctlbMain = new TToolBarContainer(central);
  FctlbMain->setObjectName(QStringLiteral("ctlbMain"));
  FctlbMain->setAccessibleName(QStringLiteral("ツールバー"));
  layout->addWidget(FctlbMain);
  // Stretch 1 gives the picture area all height the tool bar container does not take.
  layout->addWidget(FmdiArea, 1);
  setCentralWidget(central);
  CreateToolBars();
  // Files dropped on the window open as if named on the command line.
  new TFileDropTarget(this, [this](const QStringList& Files) { OpenPictures(Files); });

  FdlgOpen = new TOpenPictureDialog(this);
  FdlgSave = new TSavePictureDialog(this);
  FdlgAbout = new TAboutDialog(this);
  ConfigureProgramAbout(*FdlgAbout);

  // Sets the state with no editor open, before any editor can report.
  Apply(EnablingAtStart());

  // The client area below the menu bar, tool bars included.
  resize(625, 404 + menuBar()->sizeHint().height());
  // Runs after the bars exist and the default size is set, so stored bounds and placement override
  // both.
  FormCreate();
  // The command line is read the first time the program falls idle, with the frame on screen.
  QTimer::singleShot(0, this, [this] { RunGuarded([&] { apevMainIdle(); }); });
}

TfrmMain::~TfrmMain() {
  // Deleting the children below can change the active sub-window; disconnecting first keeps those
  // signals from reaching TrackActivation.
  FmdiArea->disconnect(this);
  // Placement and bar bounds go into the store before any child is deleted.
  RunGuarded([&] { FormDestroy(); });
  // Editors and the loupe go before the rest of the window, the editors releasing their images
  // and snapshots, the loupe writing its placement while the store is still there.
  for (QMdiSubWindow* child : FmdiArea->subWindowList()) delete child;
  delete frmLupe;
  // The settings are written here rather than as the store goes, so that a failure is shown.
  FiniMain->SetAutoUpdate(false);
  // One explicit write with auto-update off, so SaveError describes this write.
  FiniMain->Update();
  // An empty SaveError means the file was written. Otherwise the box comes first, then the
  // callback; main uses it to turn the exit status into 1.
  if (!FiniMain->SaveError().isEmpty()) {
    ShowErrorBox(FiniMain->SaveError());
    if (FOnSettingsNotWritten) FOnSettingsNotWritten();
  }
  delete FdlgOpen;
  delete FdlgSave;
  if (frmMain == this) frmMain = nullptr;
}

// --- preferences ------------------------------------------------------------------------------

namespace {
const QString kForms = QStringLiteral("Forms");
const QString kTools = QStringLiteral("Tools");
const QString kOptions = QStringLiteral("Options");
// ToolKey("Width", 2) gives "Width.2", one key per bar and side.
QString ToolKey(const char* Word, int Index) {
  return QString::fromLatin1(Word) + u'.' + QString::number(Index);
}
}  // namespace

// Each bar's stored bounds default to its current ones, so a first run keeps the layout from
// CreateToolBars. All bars are applied in one call. The loupe is shown by default.
void TfrmMain::FormCreate() {
  FiniMain->ReadForm2(kForms, *this);
  std::vector<QRect> bars;
  for (int i = 0; i < FctlbMain->BarCount(); ++i) {
    const QRect now = FctlbMain->BarBounds(i);
    const int x = FiniMain->ReadInt(kTools, ToolKey("X", i), now.x());
    const int y = FiniMain->ReadInt(kTools, ToolKey("Y", i), now.y());
    const int w = FiniMain->ReadInt(kTools, ToolKey("Width", i), now.width());
    const int h = FiniMain->ReadInt(kTools, ToolKey("Height", i), now.height());
    bars.emplace_back(x, y, w, h);
  }
  FctlbMain->SetAllBarBounds(bars);
  ReadOptions();
  Action(C::actLoupe)->setChecked(FiniMain->ReadBool(kForms, QStringLiteral("Loupe"), true));
  if (Action(C::actLoupe)->isChecked()) CreateLoupe();
}

void TfrmMain::CreateLoupe() {
  // Checked before the loupe exists, so a first run can be told apart from a stored placement.
  const bool placed = FiniMain->ItemExists(kForms, QStringLiteral("frmLupe"));
  // The colour is fetched through a lambda, so a changed option reaches the open loupe. The second
  // lambda clears frmLupe when the loupe goes.
  frmLupe = new TfrmLupe(
      this, *FiniMain, [this] { return FBandColor; }, [] { frmLupe = nullptr; });
  // On a first run it stands beside the frame rather than over its menu.
  if (!placed) frmLupe->move(geometry().right() + 8, geometry().top());
  frmLupe->show();
}

// Writes the same keys that FormCreate reads, bar by bar.
void TfrmMain::FormDestroy() {
  FiniMain->WriteForm2(kForms, *this);
  FiniMain->WriteBool(kForms, QStringLiteral("Loupe"), Action(C::actLoupe)->isChecked());
  for (int i = 0; i < FctlbMain->BarCount(); ++i) {
    const QRect bounds = FctlbMain->BarBounds(i);
    FiniMain->WriteInt(kTools, ToolKey("X", i), bounds.x());
    FiniMain->WriteInt(kTools, ToolKey("Y", i), bounds.y());
    FiniMain->WriteInt(kTools, ToolKey("Width", i), bounds.width());
    FiniMain->WriteInt(kTools, ToolKey("Height", i), bounds.height());
  }
}

void TfrmMain::ReadOptions() {
  // Band colour defaults to 0x0000FFFF. The background packs the stored colour with its alpha,
  // default 255.
  FBandColor =
      static_cast<uint32_t>(FiniMain->ReadColor(kOptions, QStringLiteral("BandColor"), 0x0000FFFF));
  FBackColor = PackBackColor(FiniMain->ReadColor(kOptions, QStringLiteral("BackColor"), 0x00FFFFFF),
                             FiniMain->ReadInt(kOptions, QStringLiteral("BackAlpha"), 255));
}

// Menus and tool bars share the same QAction objects, so one enabling or check change shows in
// both.
void TfrmMain::CreateMenus() {
  QMenuBar* ammMain = menuBar();
  ammMain->setObjectName(QStringLiteral("ammMain"));
  ammMain->setAccessibleName(QStringLiteral("メニューバー"));
  ammMain->setFont(MenuFont());
  ammMain->setPalette(MenuPalette(ammMain->palette()));
  auto menu = [&](const QString& caption) {
    QMenu* m = ammMain->addMenu(caption);
    m->setFont(MenuFont());
    m->setPalette(MenuPalette(m->palette()));
    return m;
  };
  // Adds the commands in the given order.
  auto add = [&](QMenu* m, std::initializer_list<TCommand> commands) {
    for (TCommand c : commands) m->addAction(Action(c));
  };

  QMenu* file = menu(QStringLiteral("ファイル(&F)"));
  add(file, {C::actOpen});
  QMenu* load = file->addMenu(QStringLiteral("読み込み(&L)"));
  load->setFont(MenuFont());
  add(load, {C::actSelectTwain, C::actScan});
  add(file, {C::actSave, C::actSaveAs, C::actClose});
  file->addSeparator();
  add(file, {C::actOption});
  file->addSeparator();
  add(file, {C::actExit});

  QMenu* edit = menu(QStringLiteral("編集(&E)"));
  add(edit, {C::actUndo});
  edit->addSeparator();
  add(edit, {C::actCopy, C::actPaste});
  edit->addSeparator();
  add(edit, {C::actTrim, C::actMirror, C::actFlip, C::actRotate});

  QMenu* view = menu(QStringLiteral("表示(&V)"));
  add(view, {C::actLoupe});
  view->addSeparator();
  add(view, {C::actZoomSame, C::actZoomAll, C::actZoomIn, C::actZoomOut, C::actZoomAs});
  view->addSeparator();
  add(view, {C::actFitWindow});

  add(menu(QStringLiteral("補正(&R)")), {C::actRevise, C::actDetectTilt});

  QMenu* window = menu(QStringLiteral("ウィンドウ(&W)"));
  add(window, {C::actWinArrange, C::actWinTileHorz, C::actWinTileVert, C::actWinCascade});
  window->addSeparator();

  add(menu(QStringLiteral("ヘルプ(&H)")), {C::actShowHelp, C::actAbout});
}

void TfrmMain::CreateToolBars() {
  // nullopt marks a separator between groups of buttons.
  struct TBar {
    const char16_t* Name;
    const char16_t* Caption;  // what a screen reader calls the bar
    std::initializer_list<std::optional<TCommand>> Buttons;
    QRect Bounds;
  };
  // Bounds are first-run positions inside the container. For example, atbEdit starts at x 134, y
  // 2, 207 wide. FormCreate may replace them.
  const TBar bars[] = {
      {u"atbFile",
       u"ファイル",
       {C::actOpen, C::actScan, C::actSave, C::actClose},
       QRect(11, 2, 110, 26)},
      {u"atbEdit",
       u"編集",
       {C::actUndo, std::nullopt, C::actCopy, C::actPaste, std::nullopt, C::actTrim, C::actMirror,
        C::actFlip, C::actRotate},
       QRect(134, 2, 207, 26)},
      {u"atbShow",
       u"表示",
       {C::actLoupe, std::nullopt, C::actZoomSame, C::actZoomAll, C::actZoomIn, C::actZoomOut,
        C::actZoomAs, C::actFitWindow},
       QRect(354, 2, 191, 26)},
      {u"atbRevise", u"補正", {C::actRevise}, QRect(558, 2, 34, 26)},
      {u"atbWindow",
       u"ウィンドウ",
       {C::actWinCascade, C::actWinTileHorz, C::actWinTileVert},
       QRect(11, 32, 82, 26)},
      {u"atbHelp", u"ヘルプ", {C::actShowHelp, C::actAbout}, QRect(106, 32, 59, 26)},
  };
  for (const TBar& bar : bars) {
    // The name serves both as the bar's title and as its object name.
    auto* toolBar = new QToolBar(QString::fromUtf16(bar.Name));
    toolBar->setObjectName(QString::fromUtf16(bar.Name));
    toolBar->setAccessibleName(QString::fromUtf16(bar.Caption));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A nullopt entry gives a separator; any other gives the shared action.
    for (const auto& button : bar.Buttons) {
      if (button)
        toolBar->addAction(Action(*button));
      else
        toolBar->addSeparator();
    }
    // Each bar is placed in the container at its default bounds.
    FctlbMain->AddBar(toolBar, bar.Bounds);
  }
}

// --- the host services the editors use --------------------------------------------------------

int32_t TfrmMain::IncNewImage() { return ++FNewImageCount; }

// With no active editor the undo command is treated as unavailable.
void TfrmMain::UndoChanged() {
  TfrmEdit* editor = ActiveEditor();
  Apply(EnablingOnUndoChanged(editor && editor->CanUndo()));
}

// The global qualifier reaches the free function, which this member's own name would otherwise
// hide.
QIcon TfrmMain::RotateImage(int Index) const { return ::RotateImage(Index); }

TfrmEdit* TfrmMain::ActiveEditor() const {
  // The current child stays current while another top-level window (a dialog) has the focus.
  return qobject_cast<TfrmEdit*>(FmdiArea->currentSubWindow());
}

// --- editors ----------------------------------------------------------------------------------

TfrmEdit* TfrmMain::CreateEditor() {
  // The editor lives in the MDI area, with this window as its host.
  auto* editor = new TfrmEdit(FmdiArea, *this);
  // Assigned after creation: the activation that came with it reaches no handler, and the
  // editor's image announces itself through OnImageOpen instead.
  editor->SetOnSelect([this](TfrmEdit* e) { frmEditSelect(e); });
  editor->SetOnActivate([this](TfrmEdit* e) { frmEditActivate(e); });
  editor->SetOnDeactivate([this](TfrmEdit* e) { frmEditDeactivate(e); });
  editor->SetOnImageOpen([this](TfrmEdit* e) { frmEditActivate(e); });
  editor->SetOnImageClose([this](TfrmEdit* e) { frmEditDeactivate(e); });
  editor->SetOnAskSave([this](TfrmEdit* e, bool& canClose) { frmEditAskSave(e, canClose); });
  editor->SetOnUpdateLoupe(
      [this](TfrmEdit* e, intptr_t x, intptr_t y) { frmEditUpdateLoupe(e, x, y); });
  // The count is taken later, once the destroyed window has left the area's list.
  connect(editor, &QObject::destroyed, this, [this] { ScheduleIdleUpdate(); });
  // The new editor also changes the count, again counted at the next idle moment.
  ScheduleIdleUpdate();
  return editor;
}

void TfrmMain::OpenFile(const QString& Path) {
  TfrmEdit* editor = CreateEditor();
  // LoadIntoEditor rethrows, so a failed load skips the rest of this method.
  LoadIntoEditor(*editor, [&] { editor->SetFileName(Path); });
  // A file that could not be decoded has closed its editor; it is not touched again.
  if (!editor->Bitmap()) return;
  editor->show();
  editor->raise();
}

void TfrmMain::OpenBitmap(const QImage& Bitmap) {
  TfrmEdit* editor = CreateEditor();
  // No decode can fail here, so no bitmap check follows.
  LoadIntoEditor(*editor, [&] { editor->SetBitmap(Bitmap); });
  editor->show();
  editor->raise();
}

void TfrmMain::LoadIntoEditor(TfrmEdit& Editor, const std::function<void()>& Load) {
  try {
    Load();
  } catch (...) {
    // Without memory for the picture there is no image to show: the empty window goes again.
    Editor.SetModified(false);
    Editor.close();
    throw;
  }
}

void TfrmMain::TrackActivation() {
  QMdiSubWindow* now = FmdiArea->currentSubWindow();
  // Repeated activation of the same window does nothing.
  if (now == FLastActive) return;
  // Held in a QPointer, so a window deleted since then reads as null and gets no Deactivated.
  QPointer<QMdiSubWindow> old = FLastActive;
  FLastActive = now;
  // The old editor lets go of the commands before the new one takes them.
  if (auto* editor = qobject_cast<TfrmEdit*>(old.data())) editor->Deactivated();
  if (auto* editor = qobject_cast<TfrmEdit*>(now)) editor->Activated();
}

// --- enabling ---------------------------------------------------------------------------------

void TfrmMain::Apply(const TEnabling& Enabling) {
  for (int i = 0; i < kCommandCount; ++i) {
    const auto command = static_cast<TCommand>(i);
    // Only the commands the enabling touches change; all others keep their state.
    if (Enabling.Touches(command)) Action(command)->setEnabled(Enabling.Enabled(command));
  }
}

void TfrmMain::frmEditActivate(TfrmEdit* Sender) {
  // Events from a background editor, such as OnImageOpen on a window that is not current, are
  // ignored.
  if (Sender != ActiveEditor()) return;
  Apply(EnablingOnActivate(FactsOf(*Sender)));
  // The check mark follows the editor's mode, so switching editors shows each one's own mode.
  Action(C::actRevise)->setChecked(Sender->EditMode() == TEditMode::emRevise);
}

// Any deactivation applies the same state, whoever sent it.
void TfrmMain::frmEditDeactivate(TfrmEdit*) { Apply(EnablingOnDeactivate()); }

void TfrmMain::frmEditSelect(TfrmEdit* Sender) {
  if (Sender != ActiveEditor()) return;
  Apply(EnablingOnSelect(FactsOf(*Sender)));
}

void TfrmMain::frmEditUpdateLoupe(TfrmEdit* Sender, intptr_t X, intptr_t Y) {
  // Without a loupe the position is dropped.
  if (frmLupe) frmLupe->UpdateLoupe(Sender, X, Y);
}

void TfrmMain::ScheduleIdleUpdate() {
  // Calls before the next idle moment merge: opening three files in one loop gives a single
  // update.
  if (FIdleUpdatePending) return;
  FIdleUpdatePending = true;
  QTimer::singleShot(0, this, [this] {
    FIdleUpdatePending = false;
    UpdateWindowCommands();
  });
}

void TfrmMain::UpdateWindowCommands() {
  // Counts every sub-window in the area.
  Apply(EnablingOnWindowCount(static_cast<int>(FmdiArea->subWindowList().size())));
}

// --- the command line -------------------------------------------------------------------------

void TfrmMain::apevMainIdle() {
  // Runs once, however often it is called.
  if (FParamRead) return;
  FParamRead = true;
  OpenPictures(FParams);
}

void TfrmMain::OpenPictures(const QStringList& Files) {
  // Names that are no file, or whose extension is not a picture's, are passed over in silence.
  for (const QString& file : Files) {
    if (!QFileInfo(file).isFile()) continue;
    // A picture too large for the memory is reported, and the next ones still open.
    if (MaskHas(kPictureMask, Extension(file).toUpper())) RunGuarded([&] { OpenFile(file); });
  }
}

// --- closing ----------------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* Event) {
  // Every editor is asked first, front to back; one refusal keeps everything open.
  QList<QMdiSubWindow*> children = FmdiArea->subWindowList(QMdiArea::StackingOrder);
  // StackingOrder runs back to front; reversed, the front window is asked first. Editors already
  // saved stay saved if a later one refuses.
  std::reverse(children.begin(), children.end());
  for (QMdiSubWindow* child : children) {
    auto* editor = qobject_cast<TfrmEdit*>(child);
    if (editor && !editor->CloseQuery()) {
      Event->ignore();
      return;
    }
  }
  Event->accept();
}

// --- saving -----------------------------------------------------------------------------------

void TfrmMain::WriteImage(const QString& FileName, const TfrmEdit& Editor) {
  const QString e = Extension(FileName).toUpper();
  // For "scan.jpeg" the extension ".JPEG" matches the JPEG mask, giving JPEG; ".ICO" matches none
  // and stays BMP.
  QString encoder = QString::fromUtf16(imaging::kEncoderBmp);
  // Each test that succeeds replaces the choice so far: the last one wins.
  if (MaskHas(QStringLiteral("*.PNG"), e)) encoder = QString::fromUtf16(imaging::kEncoderPng);
  if (MaskHas(QStringLiteral("*.GIF"), e)) encoder = QString::fromUtf16(imaging::kEncoderGif);
  if (MaskHas(QStringLiteral("*.JPG;*.JPEG"), e))
    encoder = QString::fromUtf16(imaging::kEncoderJpeg);
  // The mask has no asterisks, but the substring test still finds ".TIF" and ".TIFF".
  if (MaskHas(QStringLiteral(".TIF;.TIFF"), e)) encoder = QString::fromUtf16(imaging::kEncoderTiff);
  // The encode runs as a long command over the editor's window, with progress reported.
  RunLongCommand(
      Editor.window(), QStringLiteral("画像を保存しています…"),
      [&](TWorkProgress& Progress) { Editor.Bitmap()->Save(FileName, encoder, &Progress); });
}

void TfrmMain::SaveEditor(TfrmEdit& Editor, const QString& FileName) {
  // The changes count as saved only once the file is written; a failed write keeps them marked.
  WriteImage(FileName, Editor);
  // Not reached if WriteImage throws.
  Editor.SetModified(false);
}

bool TfrmMain::SaveImageAs(TfrmEdit* Editor) {
  const QFileInfo current(Editor->FileName());
  // The name is pre-filled without its extension, plus the folder; a never-saved image gets both
  // empty.
  FdlgSave->SetFileName(Editor->FileName().isEmpty() ? QString() : current.completeBaseName());
  FdlgSave->SetInitialDir(Editor->FileName().isEmpty() ? QString() : current.absolutePath());
  if (!FdlgSave->Execute()) return false;
  QString name = FdlgSave->FileName();
  const QString extension = SaveExtension(FdlgSave->FilterIndex());
  // The filter decides the format; a typed extension stays only when it is the filter's own.
  if (Extension(name).compare(extension, Qt::CaseInsensitive) != 0) name += extension;
  // The overwrite question defaults to No; any answer but Yes cancels without writing.
  if (QFileInfo::exists(name) &&
      AskQuestion(this,
                  QFileInfo(name).fileName() + QStringLiteral("は既に存在します。置き換えますか？"),
                  TAnswer::anNo, false) != TAnswer::anYes)
    return false;
  SaveEditor(*Editor, name);
  // Only reached after a successful write.
  Editor->SetSaved(name);
  return true;
}

void TfrmMain::frmEditAskSave(TfrmEdit* Sender, bool& CanClose) {
  const QString name = Sender->FileName().isEmpty() ? Sender->windowTitle()
                                                    : QFileInfo(Sender->FileName()).fileName();
  // Default Yes. Cancel keeps the window, No closes it unsaved, and Yes saves first.
  const TAnswer answer = AskQuestion(
      this, name + QStringLiteral("は変更されています。保存しますか？"), TAnswer::anYes, true);
  CanClose = answer != TAnswer::anCancel;
  if (answer != TAnswer::anYes) return;
  if (Sender->FileName().isEmpty()) {
    // A never-saved image goes through save-as; cancelling that dialog keeps the window open.
    CanClose = SaveImageAs(Sender);
    return;
  }
  SaveEditor(*Sender, Sender->FileName());
}

// --- command handlers -------------------------------------------------------------------------

void TfrmMain::actOpenExecute() {
  // After an earlier open, the dialog starts in that file's folder with an empty name.
  if (!FdlgOpen->FileName().isEmpty()) {
    FdlgOpen->SetInitialDir(QFileInfo(FdlgOpen->FileName()).absolutePath() + u'/');
    FdlgOpen->SetFileName(QString());
  }
  if (FdlgOpen->Execute()) OpenFile(FdlgOpen->FileName());
}

void TfrmMain::actScanExecute() {
  QImage bitmap;
  // A cancelled or failed scan opens no window and uses no number.
  if (SharedTwain().TransferImage(bitmap, true, this)) OpenBitmap(bitmap);
}

void TfrmMain::actSaveExecute() {
  TfrmEdit* editor = ActiveEditor();
  if (!editor) return;
  if (editor->FileName().isEmpty()) {
    actSaveAsExecute();
    return;
  }
  SaveEditor(*editor, editor->FileName());
}

void TfrmMain::actSaveAsExecute() {
  if (TfrmEdit* editor = ActiveEditor()) SaveImageAs(editor);
}

void TfrmMain::actOptionExecute() {
  TfrmOption dialog(this, *FiniMain);
  TRunningDialog running(frmOption, dialog);
  // The colours are reread only when the dialog is accepted.
  if (dialog.exec() == QDialog::Accepted) ReadOptions();
}

void TfrmMain::actCloseExecute() {
  if (QMdiSubWindow* child = FmdiArea->currentSubWindow()) child->close();
}

// Goes through closeEvent, so the editors are asked as on any other close.
void TfrmMain::actExitExecute() { close(); }

void TfrmMain::actUndoExecute() {
  TfrmEdit* editor = ActiveEditor();
  if (!editor || !editor->CanUndo()) return;
  editor->Undo();
  // The enabling is recomputed after the undo, because it may have used the last step.
  Apply(EnablingOnUndoChanged(editor->CanUndo()));
}

void TfrmMain::actCopyExecute() {
  if (TfrmEdit* editor = ActiveEditor()) editor->CopyClipboard();
}

void TfrmMain::actPasteExecute() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return;
  // A pasted picture opens in a new editor and leaves the current one unchanged.
  if (const auto picture = ClipboardPicture(*data)) OpenBitmap(picture->Image());
}

void TfrmMain::actTrimExecute() {
  TfrmEdit* editor = ActiveEditor();
  // Trimming needs a selection; without one nothing happens.
  if (editor && editor->Selected()) editor->DoTrim();
}

void TfrmMain::actMirrorExecute() {
  if (TfrmEdit* editor = ActiveEditor()) editor->Mirror(TMirrorMode::mmHorizontal);
}

void TfrmMain::actFlipExecute() {
  if (TfrmEdit* editor = ActiveEditor()) editor->Mirror(TMirrorMode::mmVertical);
}

void TfrmMain::actRotateExecute() {
  TfrmEdit* editor = ActiveEditor();
  if (!editor) return;
  TfrmAngle dialog(this);
  TRunningDialog running(frmAngle, dialog);
  if (dialog.exec() == QDialog::Accepted) editor->Rotate(dialog.Angle());
}

void TfrmMain::actLoupeExecute() {
  // The check mark has flipped already.
  if (Action(C::actLoupe)->isChecked()) {
    if (frmLupe) return;
    CreateLoupe();
    // The current editor shows at once rather than waiting for the next mouse move.
    if (TfrmEdit* editor = ActiveEditor()) frmLupe->UpdateLoupe(editor, 0, 0);
  } else if (frmLupe) {
    // The loupe's close callback clears frmLupe.
    frmLupe->close();
  }
}

void TfrmMain::actZoomSameExecute() {
  // Factor 1.0 with zsZoomAs shows the picture at actual size.
  if (TfrmEdit* editor = ActiveEditor()) editor->Zoom(TZoomState::zsZoomAs, 1.0);
}

void TfrmMain::actZoomAllExecute() {
  if (TfrmEdit* editor = ActiveEditor()) editor->Zoom(TZoomState::zsAll, 0);
}

void TfrmMain::actZoomInExecute() {
  if (TfrmEdit* editor = ActiveEditor()) editor->Zoom(TZoomState::zsZoomIn, 0);
}

void TfrmMain::actZoomOutExecute() {
  if (TfrmEdit* editor = ActiveEditor()) editor->Zoom(TZoomState::zsZoomOut, 0);
}

void TfrmMain::actZoomAsExecute() {
  TfrmEdit* editor = ActiveEditor();
  if (!editor) return;
  // What the dialog previewed and did not take back stays.
  TfrmZoom dialog(this);
  TRunningDialog running(frmZoom, dialog);
  // The dialog works on this editor while it is open.
  dialog.SetTarget(editor);
  dialog.exec();
}

void TfrmMain::actFitWindowExecute() {
  if (TfrmEdit* editor = ActiveEditor()) editor->FitWindow();
}

void TfrmMain::actReviseExecute() {
  // The mode follows the check mark, which has flipped already when this runs.
  if (TfrmEdit* editor = ActiveEditor())
    editor->SetEditMode(Action(C::actRevise)->isChecked() ? TEditMode::emRevise
                                                          : TEditMode::emSelect);
}

void TfrmMain::actDetectTiltExecute() {
  TfrmEdit* editor = ActiveEditor();
  if (!editor || !editor->Bitmap()) return;
  // Held by reference; the measurement runs within this method while the editor stays open.
  const QImage& picture = editor->Bitmap()->Image();
  std::optional<tilt::TTilt> measured;
  RunLongCommand(editor->window(), QStringLiteral("傾きを検出しています…"),
                 [&](TWorkProgress&) { measured = tilt::MeasureTilt(picture); });
  // No line is marked when no tilt was found.
  if (!measured) {
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                    QStringLiteral("傾きを検出できませんでした。"), QMessageBox::NoButton, this);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    NameBoxIcon(box);
    box.exec();
    return;
  }
  // The measured line, marked as the user would mark it, offers the turns of its pop-up.
  const tilt::TLevelLine line = tilt::LevelLineThroughMiddle(
      QSize(editor->Bitmap()->Width(), editor->Bitmap()->Height()), measured->Angle);
  // Check mark and mode are set together, so they agree before the line is marked.
  Action(C::actRevise)->setChecked(true);
  editor->SetEditMode(TEditMode::emRevise);
  editor->MarkLine({{line.P1.x(), line.P1.y()}, {line.P2.x(), line.P2.y()}});
}

// The window commands work on whatever sub-windows the area holds, editors or not.
void TfrmMain::actWinCascadeExecute() { FmdiArea->cascadeSubWindows(); }

void TfrmMain::actWinTileHorzExecute() { TileOneAboveTheOther(*FmdiArea); }

void TfrmMain::actWinTileVertExecute() { TileSideBySide(*FmdiArea); }

void TfrmMain::actWinArrangeExecute() { ArrangeIcons(*FmdiArea); }

void TfrmMain::actShowHelpExecute() { ShowHelp(this); }

void TfrmMain::actAboutExecute() { FdlgAbout->Execute(); }

// Uses the same shared scanner session that the scan command uses.
void TfrmMain::actSelectTwainExecute() { SharedTwain().SelectDevice(this); }
