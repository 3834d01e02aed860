/*
 * Tests the editor window's view and window behaviour. It covers how zoom commands set the show
 * rate within its bounds and size the picture widget and its frame, and how pointer positions map
 * back to image pixels with half-to-even rounding. It also checks how the frame bevel, band
 * outline and scaled picture are painted, and how files are loaded, named and closed. Each test
 * builds its own window through the EditorTest fixture and reads status panels: 0 for the pointer,
 * 1 for the rate, 2 for the size. Painting is checked by grabbing widgets into images.
 */
#include <QCloseEvent>
#include <QPainter>
#include <QScrollBar>

#include "EditorHarness.h"
#include "ErrorGuard.h"
#include "PixelMemory.h"

namespace {

TEST_F(EditorTest, WholeImageZoomFitsTheSmallerRatio) {
  TfrmEdit* editor = NewEditor(Pattern(100, 50));
  // A 400×400 client fits 100×50 at min(400 / 100, 400 / 50) = min(4, 8) = 4.
  SetScrollClient(editor, QSize(400, 400));
  editor->Zoom(TZoomState::zsAll, 0);
  EXPECT_EQ(editor->ShowRate(), 4.0);
  // The frame is the picture plus 4 pixels on each side, so 400×200 grows to 408×208.
  EXPECT_EQ(editor->pnlFrame()->size(), QSize(408, 208));
  EXPECT_EQ(editor->pbxEdit()->size(), QSize(400, 200));
  EXPECT_EQ(editor->StatusText(1), "400%");
}

// One zoom sequence: a starting rate, a command repeated Steps times, and the rate and panel-1
// text expected afterwards.
struct ZoomCase {
  const char* Name;
  double Start;
  TZoomState State;
  int Steps;
  double Rate;
  const char* Panel;
};

class ZoomStepTest : public EditorTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomStepTest, StepsInExtendedPrecisionWithinTheirBounds) {
  const ZoomCase& c = GetParam();
  TfrmEdit* editor = NewEditor(Pattern(100, 50));
  editor->Zoom(TZoomState::zsZoomAs, c.Start);
  // Steps is 0 for the zsZoomAs row, so that row only checks the text shown for its starting rate.
  for (int i = 0; i < c.Steps; ++i) editor->Zoom(c.State, 0);
  EXPECT_EQ(editor->ShowRate(), c.Rate);
  EXPECT_EQ(editor->StatusText(1), c.Panel);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomStepTest,
    ::testing::Values(ZoomCase{"InCapsAtFour", 3.9, TZoomState::zsZoomIn, 1, 4.0, "400%"},
                      ZoomCase{"OutStopsAtFloor", 0.3, TZoomState::zsZoomOut, 1, 0.15, "15%"},
                      ZoomCase{"OutStaysAtFloor", 0.15, TZoomState::zsZoomOut, 1, 0.15, "15%"},
                      ZoomCase{"ThreeInsAccumulate", 1.0, TZoomState::zsZoomIn, 3,
                               1.5999999999999999, "160%"},
                      ZoomCase{"FiveOutsReachFloor", 1.0, TZoomState::zsZoomOut, 5, 0.15, "15%"},
                      ZoomCase{"SameIsOne", 2.5, TZoomState::zsSame, 1, 1.0, "100%"},
                      ZoomCase{"TwoThirdsShows67", 2.0 / 3.0, TZoomState::zsZoomAs, 0, 2.0 / 3.0,
                               "67%"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorTest, FitWindowShowsTheWholeFrameWithoutScrolling) {
  TfrmEdit* editor = NewEditor(Pattern(300, 200));
  editor->Zoom(TZoomState::zsZoomAs, 1.5);
  // At 1.5 the picture is 450×300; the viewport must come out 16 larger each way, with neither
  // scroll bar shown.
  editor->FitWindow();
  // Delivers the queued layout and resize events before anything is measured.
  QApplication::sendPostedEvents();
  EXPECT_EQ(editor->scbEdit()->viewport()->size(), QSize(450 + 16, 300 + 16));
  EXPECT_FALSE(editor->scbEdit()->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(editor->scbEdit()->verticalScrollBar()->isVisible());
}

TEST_F(EditorTest, PointerMapsToImagePixelsHalvesToEven) {
  TfrmEdit* editor = NewEditor(Pattern(100, 50));
  editor->Zoom(TZoomState::zsZoomAs, 1.0 / 3.0);
  // 100 × 1/3 = 33.3 rounds to 33, and the frame adds 8.
  EXPECT_EQ(editor->pbxEdit()->width(), 33);
  EXPECT_EQ(editor->pnlFrame()->width(), 41);
  // A widget x of 10 at rate 1/3 is 10 ÷ (1/3) = 30 image pixels.
  editor->pbxEditMouseMove(10, 0);
  EXPECT_EQ(editor->StatusText(0), "X:30 Y:0");

  editor->Zoom(TZoomState::zsZoomAs, 2.0);
  // At rate 2, 5 ÷ 2 = 2.5 rounds down to the even 2, and 7 ÷ 2 = 3.5 rounds up to the even 4.
  const std::pair<int, const char*> cases[] = {{5, "X:2 Y:2"}, {7, "X:4 Y:4"}};
  for (const auto& [x, text] : cases) {
    QTest::mouseMove(editor->pbxEdit(), QPoint(x, x));
    EXPECT_EQ(editor->StatusText(0), text);
  }
  editor->pbxEditMouseLeave();
  EXPECT_EQ(editor->StatusText(0), "");
}

TEST_F(EditorTest, ZoomAndPointerRoundTheExactProducts) {
  TfrmEdit* editor = NewEditor(Pattern(50, 90));
  // 50 × 0.15 and 90 × 0.15 lie just below 7.5 and 13.5; their double products are the halves.
  editor->Zoom(TZoomState::zsZoomAs, 0.15);
  EXPECT_EQ(editor->pbxEdit()->size(), QSize(7, 13));
  // The frame again adds 8 to each dimension, so 7×13 becomes 15×21.
  EXPECT_EQ(editor->pnlFrame()->size(), QSize(15, 21));
  // 3 / 0.4 and 7 / 0.4 lie just below 7.5 and 17.5.
  editor->Zoom(TZoomState::zsZoomAs, 0.4);
  const std::pair<int, const char*> cases[] = {{3, "X:7 Y:7"}, {7, "X:17 Y:17"}};
  for (const auto& [at, text] : cases) {
    QTest::mouseMove(editor->pbxEdit(), QPoint(at, at));
    EXPECT_EQ(editor->StatusText(0), text);
  }
}

TEST_F(EditorTest, TheFrameShowsItsWholeBevelAroundThePicture) {
  TfrmEdit* editor = NewEditor(Pattern(60, 40));
  editor->Zoom(TZoomState::zsZoomAs, 1.0);
  const QImage frame = editor->pnlFrame()->grab().toImage();
  // 60×40 at rate 1.0 plus the 4-pixel border on each side gives 68×48.
  ASSERT_EQ(frame.size(), QSize(68, 48));
  const QRgb dark = editor->pnlFrame()->palette().color(QPalette::Dark).rgb();
  const QRgb light = editor->pnlFrame()->palette().color(QPalette::Light).rgb();
  // The two colours must differ, or the edge checks below could not tell the two bevel sides
  // apart.
  ASSERT_NE(dark, light);
  // The ring from (3, 3) to (64, 44): dark above and left, light below and right.
  for (int x = 4; x < 64; ++x) {
    EXPECT_EQ(frame.pixel(x, 3), dark) << x;
    EXPECT_EQ(frame.pixel(x, 44), light) << x;
  }
  for (int y = 4; y < 44; ++y) {
    EXPECT_EQ(frame.pixel(3, y), dark) << y;
    EXPECT_EQ(frame.pixel(64, y), light) << y;
  }
}

TEST_F(EditorTest, TheBandOutlinesTheSamePixelsWhicheverWayItIsDragged) {
  Host.Band = 0x000000FF;  // red
  QImage white(60, 40, QImage::Format_RGB32);
  white.fill(Qt::white);
  // At rate 2 the corners are doubled in widget points, so the same picture pixels are dragged.
  for (int rate : {1, 2}) {
    // The four ways between the corners (10, 5) and (30, 20) of the picture.
    const QPoint a(10 * rate, 5 * rate), b(30 * rate, 20 * rate);
    // Down-right, up-left, down-left and up-right between the same two corners.
    const std::pair<QPoint, QPoint> drags[] = {
        {a, b}, {b, a}, {QPoint(b.x(), a.y()), QPoint(a.x(), b.y())},
        {QPoint(a.x(), b.y()), QPoint(b.x(), a.y())}};
    QImage first;
    for (const auto& [from, to] : drags) {
      TfrmEdit* editor = NewEditor(white);
      editor->Zoom(TZoomState::zsZoomAs, rate);
      QTest::mousePress(editor->pbxEdit(), Qt::LeftButton, {}, from);
      QTest::mouseMove(editor->pbxEdit(), to);
      QTest::mouseRelease(editor->pbxEdit(), Qt::LeftButton, {}, to);
      ASSERT_TRUE(editor->Selected());
      const QImage view = editor->pbxEdit()->grab().toImage();
      if (first.isNull()) {
        first = view;
        // The outline runs over both corners' pixels, as it did for a drag down to the right.
        EXPECT_EQ(view.pixel(a), qRgb(255, 0, 0)) << rate;
        EXPECT_EQ(view.pixel(b), qRgb(255, 0, 0)) << rate;
        // The pixels just past each corner stay white, so the outline covers the corner pixels and
        // no more.
        EXPECT_EQ(view.pixel(b + QPoint(1, 1)), qRgb(255, 255, 255)) << rate;
        EXPECT_EQ(view.pixel(a + QPoint(1, 1)), qRgb(255, 255, 255)) << rate;
      } else {
        // Every other direction must paint a view identical to the first.
        EXPECT_EQ(view, first) << rate << ": from " << from.x() << "," << from.y();
      }
      // Cleared so that close() does not stop to ask about saving.
      editor->SetModified(false);
      editor->close();
    }
  }
}

TEST_F(EditorTest, PointerMoveFeedsTheLoupeWithImageCoordinates) {
  TfrmEdit* editor = NewEditor(Pattern(100, 50));
  editor->Zoom(TZoomState::zsZoomAs, 2.0);
  std::vector<std::pair<intptr_t, intptr_t>> seen;
  // The handler checks that status panel 0 has already been updated when the loupe is told.
  editor->SetOnUpdateLoupe([&](TfrmEdit* sender, intptr_t x, intptr_t y) {
    EXPECT_EQ(sender, editor);
    EXPECT_EQ(sender->StatusText(0), QStringLiteral("X:%1 Y:%2").arg(x).arg(y));
    seen.emplace_back(x, y);
  });
  // Widget (−6, 300) at rate 2 is image (−3, 150): positions outside the picture are passed on
  // unclamped.
  editor->pbxEditMouseMove(-6, 300);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(intptr_t{-3}, intptr_t{150}));
}

TEST_F(EditorTest, NewImagesAreNumberedModifiedAndSized) {
  TfrmEdit* editors[3];
  for (TfrmEdit*& e : editors) e = NewEditor(Pattern(20, 10));
  // Each new picture takes the next number in its title.
  EXPECT_EQ(editors[0]->windowTitle(), "新規画像1");
  EXPECT_EQ(editors[2]->windowTitle(), "新規画像3");
  EXPECT_TRUE(editors[1]->Modified());
  EXPECT_TRUE(editors[1]->FileName().isEmpty());
  EXPECT_EQ(editors[1]->StatusText(2), "20×10");
  // The title becomes the file name without its folder.
  editors[1]->SetSaved("/tmp/somewhere/saved.png");
  EXPECT_EQ(editors[1]->windowTitle(), "saved.png");
  EXPECT_TRUE(editors[1]->Modified()) << "SetSaved leaves Modified to the caller";
}

TEST_F(EditorTest, LoadingAFileShowsItWhole) {
  // The title checked below must keep the whole name, both dots included.
  const QString path = WriteFile("scan.Tif.png", Pattern(64, 32));
  auto* editor = new TfrmEdit(&Area, Host);
  int opened = 0;
  editor->SetOnImageOpen([&](TfrmEdit*) { ++opened; });
  // Setting the file name loads the picture at once: the bitmap and the open notification are both
  // there before the call returns.
  editor->SetFileName(path);
  ASSERT_NE(editor->Bitmap(), nullptr);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(editor->windowTitle(), "scan.Tif.png");
  EXPECT_EQ(editor->FileName(), path);
  EXPECT_FALSE(editor->Modified());
  EXPECT_EQ(editor->StatusText(2), "64×32");
  EXPECT_GT(editor->ShowRate(), 1.0) << "a small image is enlarged to fit";
}

TEST_F(EditorTest, AFileThatDoesNotDecodeClosesItsWindow) {
  QFile text(Dir.filePath("bad.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture\n");
  text.close();
  QPointer<TfrmEdit> editor = new TfrmEdit(&Area, Host);
  int opened = 0, closed = 0;
  editor->SetOnImageOpen([&](TfrmEdit*) { ++opened; });
  editor->SetOnImageClose([&](TfrmEdit*) { ++closed; });
  // A file that fails to decode gives no open notification but one close notification, and the
  // window schedules its own deletion.
  editor->SetFileName(text.fileName());
  EXPECT_EQ(editor->Bitmap(), nullptr);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(closed, 1);
  // Runs the deferred deletion so the guarded pointer can be seen to become null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(editor.isNull());
  EXPECT_TRUE(Area.subWindowList().isEmpty());
}

TEST_F(EditorTest, CloseAsksOnlyWhenModifiedAndHonoursTheAnswer) {
  TfrmEdit* editor = NewEditor(Pattern(8, 8));
  int asked = 0, closed = 0;
  bool answer = false;
  // The handler receives canClose already set to true and writes back whether closing may go on.
  editor->SetOnAskSave([&](TfrmEdit*, bool& canClose) {
    ++asked;
    EXPECT_TRUE(canClose);
    canClose = answer;
  });
  editor->SetOnImageClose([&](TfrmEdit*) { ++closed; });
  // A new picture counts as modified, so close asks, and the false answer keeps the window open
  // with no close notification.
  EXPECT_FALSE(editor->close());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(closed, 0);

  editor->SetModified(false);
  EXPECT_TRUE(editor->close());
  EXPECT_EQ(asked, 1) << "an unmodified window closes without a question";
  EXPECT_EQ(closed, 1);
}

TEST_F(EditorTest, BelowFullSizeTheViewIsSmoothlyReduced) {
  // One-pixel black and white stripes: a plain sampled view would show stripes or one colour,
  // a smooth reduction shows grey.
  QImage stripes(400, 400, QImage::Format_RGB32);
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 400; ++y) stripes.setPixel(x, y, x % 2 ? 0xFFFFFFFF : 0xFF000000);
  TfrmEdit* editor = NewEditor(stripes);
  // At a quarter size each view pixel covers four columns, two black and two white, so a smooth
  // reduction gives a grey near 128.
  editor->Zoom(TZoomState::zsZoomAs, 0.25);
  const QImage view = editor->pbxEdit()->grab().toImage();
  for (QPoint p : {QPoint(10, 10), QPoint(51, 70), QPoint(99, 99)})
    EXPECT_NEAR(qGray(view.pixel(p)), 128, 12) << p.x() << "," << p.y();
}

TEST_F(EditorTest, WithoutMemoryForTheReducedViewThePictureStillShowsAndNoBoxOpens) {
  QStringList errors;
  SetErrorBoxHandler([&](const QString& text) { errors << text; });
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(qRgb(200, 30, 40));
  TfrmEdit* editor = NewEditor(image);
  // The picture's own pixels are counted, so a cap at the current use leaves no room for a reduced
  // copy.
  ASSERT_GT(imaging::PixelMemory::InUse(), 0u);
  QImage view;
  {
    const imaging::TPixelMemoryLimit cap(imaging::PixelMemory::InUse());  // not a byte more
    editor->Zoom(TZoomState::zsZoomAs, 0.5);  // the command's own repaint
    view = editor->pbxEdit()->grab().toImage();  // and a later one
  }
  SetErrorBoxHandler(nullptr);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
  ASSERT_EQ(view.size(), QSize(200, 150));
  for (QPoint p : {QPoint(0, 0), QPoint(100, 75), QPoint(199, 149)})
    EXPECT_EQ(view.pixel(p) | 0xFF000000, qRgb(200, 30, 40)) << p.x() << "," << p.y();
}

TEST_F(EditorTest, AtFullSizeAndAboveEveryPixelIsACrispBlock) {
  QImage image(4, 2, QImage::Format_RGB32);
  const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                          0xFF000000, 0xFF808080, 0xFFFFFF00, 0xFF00FFFF};
  for (int i = 0; i < 8; ++i) image.setPixel(i % 4, i / 4, colours[i]);
  TfrmEdit* editor = NewEditor(image);
  // At 3.0 the 4×2 picture becomes 12×6, with each pixel drawn as a 3×3 block.
  editor->Zoom(TZoomState::zsZoomAs, 3.0);
  const QImage view = editor->pbxEdit()->grab().toImage();
  ASSERT_EQ(view.size(), QSize(12, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(view.pixel(x, y) | 0xFF000000, colours[(y / 3) * 4 + x / 3]) << x << "," << y;
}

}  // namespace
