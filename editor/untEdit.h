#pragma once

#include <QImage>
#include <QMdiSubWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "ImageDocument.h"
#include "MarkTracker.h"
#include "TEditorHost.h"
#include "TGPBitmap.h"
#include "untDefine.h"

class QLabel;
class QMdiArea;
class QMenu;
class QAction;
class QScrollArea;
class QStatusBar;
class TFramePanel;
class TEditPaintBox;

enum class TZoomState { zsSame, zsAll, zsZoomIn, zsZoomOut, zsZoomAs };

class TfrmEdit;
// An editor event: the editor is the sender.
using TEditNotifyEvent = std::function<void(TfrmEdit* Sender)>;
using TAskSaveEvent = std::function<void(TfrmEdit* Sender, bool& CanClose)>;
using TUpdateLoupeEvent = std::function<void(TfrmEdit* Sender, intptr_t X, intptr_t Y)>;

// Nearest whole number, halves to the even neighbour: the editor's one rounding rule.
int32_t RoundHalfEven(double Value);
// round(N × Rate) and round(N / Rate) of the exact values, halves to even, within the 32-bit
// range: the zoomed size of the picture and the mapping between view and image pixels.
int32_t RoundedProduct(int64_t N, double Rate);
int32_t RoundedQuotient(int64_t N, double Rate);

// The child window that shows one image: its view and zoom, its status panels, the band of the
// marked line or rectangle, the rotation pop-up and the feedback of long commands. The picture
// with its edits and undo lives in a TImageDocument, the marking in a TMarkTracker; the window
// forwards to them. It reports to its host only through its events.
class TfrmEdit : public QMdiSubWindow {
  Q_OBJECT

 public:
  // Becomes a visible, active child of Area at once. Host outlives the editor.
  TfrmEdit(QMdiArea* Area, TEditorHost& Host);
  ~TfrmEdit() override;

  const imaging::TGPBitmap* Bitmap() const { return FDocument.Bitmap(); }
  TEditMode EditMode() const { return FMarks.EditMode(); }
  void SetEditMode(TEditMode Value);
  const QString& FileName() const { return FDocument.FileName(); }
  // Loads the file; when it cannot be decoded the window closes itself and Bitmap() stays null.
  void SetFileName(const QString& Value);
  bool Modified() const { return FDocument.Modified(); }
  void SetModified(bool Value) { FDocument.SetModified(Value); }
  bool Selected() const { return FMarks.Selected(); }
  double ShowRate() const { return FShowRate; }
  const TPoints& Points() const { return FMarks.Points(); }
  const TUndoStack& UndoStack() const { return FDocument.UndoStack(); }

  void SetOnAskSave(TAskSaveEvent Value) { FOnAskSave = std::move(Value); }
  void SetOnImageClose(TEditNotifyEvent Value) { FOnImageClose = std::move(Value); }
  void SetOnImageOpen(TEditNotifyEvent Value) { FOnImageOpen = std::move(Value); }
  void SetOnSelect(TEditNotifyEvent Value) { FOnSelect = std::move(Value); }
  void SetOnUpdateLoupe(TUpdateLoupeEvent Value) { FOnUpdateLoupe = std::move(Value); }
  // The window's own activation and deactivation, raised by whoever tracks the frame's active
  // child so that the old child's deactivation always comes before the new one's activation.
  void SetOnActivate(TEditNotifyEvent Value) { FOnActivate = std::move(Value); }
  void SetOnDeactivate(TEditNotifyEvent Value) { FOnDeactivate = std::move(Value); }
  void Activated();
  void Deactivated();

  // Adopts a copy of a clipboard or scanner picture as a new, unsaved image.
  void SetBitmap(const QImage& Value);
  void SetSaved(const QString& NewFileName);
  void Zoom(TZoomState State, double Rate);
  void FitWindow();
  // Whether the window may close: a modified image asks its owner first. A save that fails
  // on the way keeps the window open.
  bool CloseQuery();

  bool CanUndo() const;
  void Undo();
  // Marks Line in correction mode as if the user had clicked its two ends, and opens the
  // rotation pop-up for it at the line's end.
  void MarkLine(const TPoints& Line);
  // Turns the image by Angle degrees, positive clockwise on the screen, onto a new canvas.
  void Rotate(double Angle);
  void DoTrim();
  void Mirror(TMirrorMode Mode);
  void CopyClipboard();

  // The pop-up of the tilt correction and its items, in their order of declaration.
  QMenu* ppmRotate() const { return FppmRotate; }
  QAction* pmitLeftHorz() const { return FpmitLeftHorz; }
  QAction* pmitLeftVert() const { return FpmitLeftVert; }
  QAction* pmitRightHorz() const { return FpmitRightHorz; }
  QAction* pmitRightVert() const { return FpmitRightVert; }
  QAction* pmitRotateCancel() const { return FpmitRotateCancel; }
  QWidget* pbxEdit() const;
  QWidget* pnlFrame() const;
  QScrollArea* scbEdit() const { return FscbEdit; }
  QString StatusText(int Panel) const;

  // Paint surface handlers, in pbxEdit pixels.
  void pbxEditPaint(QPainter& Painter, const QRect& Exposed);
  void pbxEditMouseDown(Qt::MouseButton Button, Qt::MouseButtons Held, int X, int Y);
  void pbxEditMouseMove(int X, int Y);
  void pbxEditMouseUp(Qt::MouseButton Button, int X, int Y);
  void pbxEditMouseLeave();

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateRotateMenu();
  void CloseWithCtrlF4();
  void ShowRotateMenu(QPoint At);
  // One item of the turn pop-up: where it is kept, its submenu (0 counter-clockwise, 1
  // clockwise), its word and access key, its image, and the turn it asks for.
  struct TTurnItem {
    QAction* TfrmEdit::*Item;
    int Direction;
    const char16_t* Word;
    char16_t Key;
    int Image;
    double (TRotateAngle::*Angle)() const;
    double Sign;
  };
  static const std::array<TTurnItem, 4>& TurnItems();
  void RotateExecute(double Angle);
  void pmitRotateCancelClick();
  // After the document's picture was opened or adopted: size panel, whole-image zoom,
  // OnImageOpen.
  void ShowOpenedImage();
  // After an edit or an undo replaced the picture: the size panel, and the same rate on the new
  // picture, repainted.
  void ShowEditedImage();
  TPoint ToImage(int X, int Y) const;
  QPoint ToView(const TPoint& P) const;
  void DrawMark(QPainter& Painter) const;
  // The smoothly reduced picture for the current size, or nullptr without memory for it.
  const QImage* ReducedView();
  void RaiseSelect();
  void RefreshPanel2();
  void RefreshPanel3();
  void RepaintNow();

  TEditorHost& FHost;
  TRotateAngle FAngle;
  TImageDocument FDocument;
  TMarkTracker FMarks;
  TAskSaveEvent FOnAskSave;
  TEditNotifyEvent FOnImageClose;
  TEditNotifyEvent FOnImageOpen;
  TEditNotifyEvent FOnSelect;
  TUpdateLoupeEvent FOnUpdateLoupe;
  TEditNotifyEvent FOnActivate;
  TEditNotifyEvent FOnDeactivate;
  double FShowRate = 0;

  // The smoothly reduced picture shown below 100 %, made once per image and size.
  QImage FReducedView;

  QScrollArea* FscbEdit = nullptr;
  QStatusBar* FstbEdit = nullptr;
  QLabel* FPanels[4] = {};
  TFramePanel* FpnlFrame = nullptr;
  TEditPaintBox* FpbxEdit = nullptr;
  QMenu* FppmRotate = nullptr;
  QAction* FpmitLeftHorz = nullptr;
  QAction* FpmitLeftVert = nullptr;
  QAction* FpmitRightHorz = nullptr;
  QAction* FpmitRightVert = nullptr;
  QAction* FpmitRotateCancel = nullptr;
};
