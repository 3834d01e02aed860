/*
 * Holds one picture, its undo snapshots and its modified flag, and runs each open or edit through
 * FRunWork, which is RunHere by default. An edit builds its new bitmap inside the work.
 * ReplaceWithSnapshot then copies the old resolution onto it, pushes the old bitmap onto the undo
 * stack and installs the new one. Undo pops the last snapshot back without touching Modified.
 */
#include "ImageDocument.h"

#include <QPointF>
#include <QRectF>

#include "TurnedCanvas.h"

namespace {

// Ignores the caption and runs the work at once on this thread with a fresh progress object.
void RunHere(const QString&, const std::function<void(TWorkProgress&)>& Work) {
  TWorkProgress progress;
  Work(progress);
}

}  // namespace

TImageDocument::TImageDocument(TRunWork RunWork)
    : FRunWork(RunWork ? std::move(RunWork) : TRunWork(RunHere)) {}

bool TImageDocument::Open(const QString& FileName) {
  // The name is recorded before decoding, so it stays even when the file cannot be decoded.
  FFileName = FileName;
  std::unique_ptr<imaging::TGPBitmap> image;
  FRunWork(QStringLiteral("画像を開いています…"),
           [&](TWorkProgress&) { image = imaging::TGPBitmap::FromFile(FileName); });
  if (!image) return false;
  FBitmap = std::move(image);
  return true;
}

void TImageDocument::Adopt(const QImage& Value) {
  FBitmap = imaging::TGPBitmap::FromHBITMAP(Value);
  // An adopted picture has no file yet, so it counts as changed from the start.
  FModified = true;
}

void TImageDocument::Rotate(double Angle, uint32_t Background) {
  std::unique_ptr<imaging::TGPBitmap> turned;
  FRunWork(QStringLiteral("画像を回転しています…"), [&](TWorkProgress& Progress) {
    turned = RotateBitmap(Angle, Background, Progress);
  });
  ReplaceWithSnapshot(std::move(turned));
}

std::unique_ptr<imaging::TGPBitmap> TImageDocument::RotateBitmap(double Angle,
                                                                 uint32_t Background,
                                                                 TWorkProgress& Progress) const {
  return imaging::TurnedPicture(*FBitmap, Angle, Background, &Progress);
}

void TImageDocument::Mirror(TMirrorMode Mode, uint32_t Background) {
  // The size is read before the work starts; inside it, the new canvas is filled with Background
  // before the picture is drawn onto it.
  const int w = FBitmap->Width(), h = FBitmap->Height();
  std::unique_ptr<imaging::TGPBitmap> mirrored;
  FRunWork(QStringLiteral("画像を反転しています…"), [&](TWorkProgress& Progress) {
    mirrored = imaging::TGPBitmap::FromScan0(w, h);
    imaging::TGPGraphics graphics(*mirrored);
    graphics.FillRectangle(Background, QRectF(0, 0, w, h));
    // The two triples differ only in the swapped axis: horizontal exchanges x 0 and w, vertical
    // exchanges y 0 and h.
    const QPointF horizontal[3] = {QPointF(w, 0), QPointF(0, 0), QPointF(w, h)};
    const QPointF vertical[3] = {QPointF(0, h), QPointF(w, h), QPointF(0, 0)};
    graphics.DrawImagePoints(*FBitmap, Mode == TMirrorMode::mmHorizontal ? horizontal : vertical,
                             &Progress);
  });
  ReplaceWithSnapshot(std::move(mirrored));
}

bool TImageDocument::Trim(const QRect& Area) {
  // A rectangle dragged beyond the picture keeps only the part that lies on it; with nothing
  // left there is nothing to trim to.
  const QRect area = Area.intersected(FBitmap->Image().rect());
  // For example, a 100×80 picture and Area (90, 70, 20, 20) keep (90, 70, 10, 10); an Area wholly
  // off the picture leaves nothing.
  if (area.isEmpty()) return false;
  std::unique_ptr<imaging::TGPBitmap> trimmed;
  FRunWork(QStringLiteral("画像を切り取っています…"),
           [&](TWorkProgress&) { trimmed = FBitmap->CloneArea(area); });
  ReplaceWithSnapshot(std::move(trimmed));
  return true;
}

void TImageDocument::ReplaceWithSnapshot(std::unique_ptr<imaging::TGPBitmap> NewImage) {
  // The new picture is complete before anything changes, and the snapshot is the last step that
  // can fail: it keeps the old picture when it throws.
  NewImage->SetResolution(FBitmap->HorizontalResolution(), FBitmap->VerticalResolution());
  FUndo.Push(std::move(FBitmap));
  FBitmap = std::move(NewImage);
  FModified = true;
}

bool TImageDocument::Undo() {
  if (FUndo.Count() == 0) return false;
  FBitmap = FUndo.Pop();
  return true;
}
