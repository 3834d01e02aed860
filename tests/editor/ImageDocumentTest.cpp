/*
 * Checks TImageDocument's edits Rotate, Mirror and Trim: the canvas each produces, the single undo
 * snapshot it pushes, and the Modified flag. It also checks that Undo restores pictures newest
 * first. A parameterised run caps pixel memory step by step to show that a failed edit leaves the
 * document untouched. Other tests cover opening files, adopting images as they are, and the runner
 * callback through which each command's work passes with a caption.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "Exception.h"
#include "ImageDocument.h"
#include "PixelMemory.h"

namespace {

// Builds a gradient whose red follows x and green follows y, so copies, mirrors and crops can be
// checked pixel by pixel; for W = 7, x = 6 gives red 6*255/7 = 218.
QImage Pattern(int W, int H, QImage::Format Format = QImage::Format_ARGB32) {
  QImage image(W, H, Format);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) image.setPixel(x, y, qRgb(x * 255 / W, y * 255 / H, 90));
  return image;
}

// Converting lets pictures in different pixel formats compare equal when their colours match.
QImage Argb(const imaging::TGPBitmap& Bitmap) {
  return Bitmap.Image().convertToFormat(QImage::Format_ARGB32);
}

// Canvas is the size a turn must give: w·|cos|+h·|sin| by w·|sin|+h·|cos|, rounded to the nearest
// pixel. For 101x51 at 30°, that is 87.5+25.5 ≈ 113 by 50.5+44.2 ≈ 95.
struct TurnCase {
  const char* Name;
  QSize Size;
  double Angle;
  QSize Canvas;
  bool CornersShowBackground;
};

class TurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnTest, TheCanvasIsJustLargeEnoughAndTheOldPictureIsKept) {
  const TurnCase& c = GetParam();
  QImage red(c.Size, QImage::Format_ARGB32);
  red.fill(0xFFFF0000);
  TImageDocument document;
  document.Adopt(red);
  // Clearing Modified here means the check below can only pass because of the turn.
  document.SetModified(false);
  document.Rotate(c.Angle, 0xFF00FF00);
  const QImage& image = document.Bitmap()->Image();
  EXPECT_EQ(image.size(), c.Canvas);
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_TRUE(document.Modified());
  ASSERT_EQ(document.UndoStack().Count(), 1);
  // The one undo entry holds the picture from before the turn, still at its old size.
  EXPECT_EQ(document.UndoStack().Items(0).Image()->Image().size(), c.Size);
  // Where the turned picture leaves a corner uncovered, the green background fills it; red at the
  // centre shows the old picture was kept.
  EXPECT_EQ(image.pixel(0, 0), c.CornersShowBackground ? 0xFF00FF00u : 0xFFFF0000u);
  EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), 0xFFFF0000u);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, TurnTest,
    ::testing::Values(TurnCase{"QuarterClockwise", {100, 50}, 90, {50, 100}, false},
                      TurnCase{"QuarterCounter", {100, 50}, -90, {50, 100}, false},
                      TurnCase{"Diagonal", {100, 100}, 45, {141, 141}, true},
                      TurnCase{"ThirtyOdd", {101, 51}, 30, {113, 95}, true},
                      TurnCase{"MarkedLine", {640, 480}, -5.710593137499643, {685, 541}, true},
                      TurnCase{"None", {37, 23}, 0, {37, 23}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ImageDocument, TheBackgroundsOpacityReachesTheCorners) {
  // The corner takes the background's alpha for a clear, a half and an opaque background; only the
  // opaque one is also compared as a whole colour.
  for (uint32_t back : {0x00FFFFFFu, 0x80123456u, 0xFF123456u}) {
    TImageDocument document;
    document.Adopt(Pattern(100, 100));
    document.Rotate(45, back);
    const QRgb corner = document.Bitmap()->Image().pixel(0, 0);
    EXPECT_EQ(qAlpha(corner), qAlpha(back)) << std::hex << back;
    if (qAlpha(back) == 255) {
      EXPECT_EQ(corner, back);
    }
  }
}

// A named edit to run under the memory cap.
struct EditCase {
  const char* Name;
  std::function<void(TImageDocument&)> Edit;
};

class EditTest : public ::testing::TestWithParam<EditCase> {};

// The memory allowed grows from nothing until the edit goes through, so that it fails at each of
// its steps in turn: the new picture, what drawing takes, and the snapshot, made last (a
// premultiplied picture is turned as it is but kept for undo as a straight copy). Each failure
// leaves everything as it was.
TEST_P(EditTest, WithoutMemoryNothingChangesAndWithItOneUndoBringsThePictureBack) {
  const EditCase& c = GetParam();
  const QImage original = Pattern(60, 40, QImage::Format_ARGB32_Premultiplied);
  TImageDocument document;
  document.Adopt(original);
  document.SetModified(false);
  const imaging::TGPBitmap* picture = document.Bitmap();
  int failures = 0;
  // The room grows 256 bytes at a time from zero. The cap object lives only inside the try block,
  // so the checks below run without it.
  for (std::size_t room = 0;; room += 256) {
    try {
      const imaging::TPixelMemoryLimit cap(imaging::PixelMemory::InUse() + room);
      c.Edit(document);
      break;
    } catch (const Exception&) {
      ++failures;
    }
    // After each refusal, the same bitmap object, format and pixels remain, with no undo entry and
    // Modified still false.
    ASSERT_EQ(document.Bitmap(), picture) << "room " << room;
    ASSERT_EQ(document.Bitmap()->PixelFormat(), original.format()) << "room " << room;
    ASSERT_EQ(document.Bitmap()->Image(), original) << "room " << room;
    ASSERT_EQ(document.UndoStack().Count(), 0) << "room " << room;
    ASSERT_FALSE(document.Modified()) << "room " << room;
  }
  // The snapshot alone takes 60 x 40 x 4 bytes: at least that much room was refused.
  EXPECT_GE(failures, 60 * 40 * 4 / 256);

  EXPECT_EQ(document.UndoStack().Count(), 1);
  EXPECT_TRUE(document.Modified());
  ASSERT_TRUE(document.Undo());
  // Compared as ARGB32, since the snapshot is a straight copy of the premultiplied original.
  EXPECT_EQ(Argb(*document.Bitmap()), original.convertToFormat(QImage::Format_ARGB32));
  EXPECT_TRUE(document.Modified()) << "undo leaves Modified as it was";
  EXPECT_FALSE(document.CanUndo());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditTest,
    ::testing::Values(
        EditCase{"Rotate", [](TImageDocument& d) { d.Rotate(10, 0xFFFFFFFF); }},
        EditCase{"Mirror", [](TImageDocument& d) { d.Mirror(TMirrorMode::mmHorizontal, 0); }},
        EditCase{"Flip", [](TImageDocument& d) { d.Mirror(TMirrorMode::mmVertical, 0); }},
        EditCase{"Trim", [](TImageDocument& d) { d.Trim(QRect(5, 5, 30, 20)); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ImageDocument, UndoTakesEditsBackNewestFirstAndEditsKeepTheResolution) {
  QImage scan = Pattern(7, 3);
  // 300 dots per inch as dots per metre: 300 / 0.0254 ≈ 11811.
  const int dpm = qRound(300 / 0.0254);
  scan.setDotsPerMeterX(dpm);
  scan.setDotsPerMeterY(dpm);
  TImageDocument document;
  EXPECT_FALSE(document.Undo()) << "nothing to undo, not even a picture";
  document.Adopt(scan);
  document.Mirror(TMirrorMode::mmHorizontal, 0xFFFFFFFF);
  const QImage mirrored = document.Bitmap()->Image().copy();
  // Mirroring a 7-wide picture sends column 0 to column 6.
  EXPECT_EQ(mirrored.pixel(6, 0), scan.pixel(0, 0));
  ASSERT_TRUE(document.Trim(QRect(1, 1, 3, 2)));
  EXPECT_EQ(document.Bitmap()->Image().size(), QSize(3, 2));
  // The trimmed picture's corner is the mirrored picture's pixel at (1,1), the rectangle's
  // top-left.
  EXPECT_EQ(document.Bitmap()->Image().pixel(0, 0), mirrored.pixel(1, 1));
  document.Rotate(90, 0xFFFFFFFF);
  EXPECT_EQ(document.Bitmap()->Image().size(), QSize(2, 3));
  EXPECT_NEAR(document.Bitmap()->HorizontalResolution(), 300, 0.5);
  EXPECT_NEAR(document.Bitmap()->VerticalResolution(), 300, 0.5);

  // Undo pops newest first: the trim's 3x2 picture, then the mirrored one, then the scan.
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(document.Bitmap()->Image().size(), QSize(3, 2));
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(document.Bitmap()->Image(), mirrored);
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(document.Bitmap()->Image(), scan);
  EXPECT_FALSE(document.Undo());
  EXPECT_EQ(document.Bitmap()->Image(), scan) << "an undo with nothing left changes nothing";
}

TEST(ImageDocument, TrimKeepsWhatLiesOnThePictureAndRefusesWhatDoesNot) {
  const QImage marked = Pattern(7, 3);
  TImageDocument document;
  document.Adopt(marked);
  document.SetModified(false);
  // A rectangle wholly off the picture and one of zero width are both refused, with no undo entry
  // and no change to Modified.
  EXPECT_FALSE(document.Trim(QRect(-40, -40, 30, 20)));
  EXPECT_FALSE(document.Trim(QRect(2, 1, 0, 5))) << "a rectangle without width";
  EXPECT_EQ(document.UndoStack().Count(), 0);
  EXPECT_FALSE(document.Modified());

  // Overhang is cut off: 16x9 from (4,1) on a 7x3 picture keeps columns 4 to 6 and rows 1 to 2,
  // which is 3x2.
  ASSERT_TRUE(document.Trim(QRect(4, 1, 16, 9)));
  EXPECT_EQ(document.Bitmap()->Image().size(), QSize(3, 2));
  EXPECT_EQ(document.Bitmap()->Image().pixel(0, 0), marked.pixel(4, 1));
  EXPECT_EQ(document.Bitmap()->Image().pixel(2, 1), marked.pixel(6, 2));
}

TEST(ImageDocument, OpeningRecordsTheFileAndOnlyAPictureOpens) {
  QTemporaryDir dir;
  const QString good = dir.filePath("scan.png");
  ASSERT_TRUE(Pattern(64, 32).save(good));
  const QString bad = dir.filePath("bad.png");
  {
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
  }

  TImageDocument broken;
  // A failed open leaves no bitmap but still records the file name.
  EXPECT_FALSE(broken.Open(bad));
  EXPECT_EQ(broken.Bitmap(), nullptr);
  EXPECT_EQ(broken.FileName(), bad);

  TImageDocument opened;
  ASSERT_TRUE(opened.Open(good));
  EXPECT_EQ(opened.Bitmap()->Image().size(), QSize(64, 32));
  EXPECT_EQ(opened.FileName(), good);
  EXPECT_FALSE(opened.Modified());

  TImageDocument adopted;
  // RGB888 is a format the edits never produce, so keeping it shows the image was adopted
  // unconverted.
  adopted.Adopt(Pattern(5, 4, QImage::Format_RGB888));
  EXPECT_TRUE(adopted.Modified());
  EXPECT_TRUE(adopted.FileName().isEmpty());
  EXPECT_EQ(adopted.Bitmap()->PixelFormat(), QImage::Format_RGB888) << "adopted as it is";
}

TEST(ImageDocument, TheLongPartOfEachCommandRunsThroughTheRunnerWithItsCaption) {
  QTemporaryDir dir;
  const QString file = dir.filePath("a.png");
  ASSERT_TRUE(Pattern(20, 10).save(file));
  QStringList captions;
  // The runner gets a caption and the work. This one records the caption and runs the work at once
  // with a fresh progress object, so each command has finished when it returns.
  TImageDocument document([&](const QString& Caption,
                              const std::function<void(TWorkProgress&)>& Work) {
    captions << Caption;
    TWorkProgress progress;
    Work(progress);
  });
  ASSERT_TRUE(document.Open(file));
  document.Rotate(30, 0);
  document.Mirror(TMirrorMode::mmVertical, 0);
  ASSERT_TRUE(document.Trim(QRect(0, 0, 5, 5)));
  EXPECT_EQ(captions, QStringList({"画像を開いています…", "画像を回転しています…",
                                   "画像を反転しています…", "画像を切り取っています…"}));
}

}  // namespace
