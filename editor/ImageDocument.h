#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "TGPBitmap.h"
#include "WorkProgress.h"
#include "untDefine.h"

// One picture being edited: the picture, the pictures its edits replaced, whether it differs from
// its file, and the file it belongs to. Every edit is whole or nothing: when it fails on the way
// (no memory for the new picture or for the snapshot of the old one) it throws, and the picture,
// the undo stack and Modified are as they were.
class TImageDocument {
 public:
  // Runs the long part of an open or an edit, which must not touch the document, and returns when
  // it is done, throwing what it throws. The window runs it on a thread with Caption in its
  // progress; by default it simply runs here.
  using TRunWork = std::function<void(const QString& Caption,
                                      const std::function<void(TWorkProgress& Progress)>& Work)>;

  explicit TImageDocument(TRunWork RunWork = nullptr);

  // nullptr until a picture is opened or adopted.
  const imaging::TGPBitmap* Bitmap() const { return FBitmap.get(); }
  // The file exactly as the opener or the saver named it; empty for a picture never saved.
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  const TUndoStack& UndoStack() const { return FUndo; }

  // Records FileName and decodes the file; false, without a picture, when it cannot be decoded.
  // Throws when the picture is too large for the memory.
  bool Open(const QString& FileName);
  // Takes a copy of a clipboard or scanner picture, as a picture not yet saved.
  void Adopt(const QImage& Value);

  // Turns the picture by Angle degrees, positive clockwise on the screen, onto a canvas just
  // large enough, filled with Background (0xAARRGGBB) where the picture does not reach.
  void Rotate(double Angle, uint32_t Background);
  // The picture mirrored left to right or flipped top to bottom, over Background.
  void Mirror(TMirrorMode Mode, uint32_t Background);
  // Cuts the picture down to the part of Area that lies on it; false, changing nothing, when
  // no part does.
  bool Trim(const QRect& Area);

  bool CanUndo() const { return FUndo.Count() > 0; }
  // Brings back the picture of the last edit; Modified stays as it is. False when there is none.
  bool Undo();

 private:
  // The picture turned onto a new canvas; the picture itself is left as it is.
  std::unique_ptr<imaging::TGPBitmap> RotateBitmap(double Angle, uint32_t Background,
                                                   TWorkProgress& Progress) const;
  // Makes an edited picture the document's, keeping the old one for undo.
  void ReplaceWithSnapshot(std::unique_ptr<imaging::TGPBitmap> NewImage);

  TRunWork FRunWork;
  std::unique_ptr<imaging::TGPBitmap> FBitmap;
  QString FFileName;
  bool FModified = false;
  TUndoStack FUndo;
};
