#include "untEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

#include "ErrorGuard.h"
#include "Exception.h"
#include "Fonts.h"
#include "LongCommand.h"
#include "SystemColors.h"
#include "TurnedCanvas.h"

int32_t RoundHalfEven(double Value) {
  // The default rounding mode of the machine is to nearest, halves to even.
  return static_cast<int32_t>(std::nearbyint(Value));
}

namespace {

using TWide = __int128;

int32_t Saturated(TWide Magnitude, bool Negative) {
  const TWide limit = Negative ? -TWide{std::numeric_limits<int32_t>::min()}
                               : TWide{std::numeric_limits<int32_t>::max()};
  const TWide kept = std::min(Magnitude, limit);
  return static_cast<int32_t>(Negative ? -kept : kept);
}

// Numerator / Denominator to the nearest whole number, halves to even; both positive.
TWide RoundedRatio(TWide Numerator, TWide Denominator) {
  TWide quotient = Numerator / Denominator;
  const TWide twiceRest = 2 * (Numerator % Denominator);
  if (twiceRest > Denominator || (twiceRest == Denominator && (quotient & 1))) ++quotient;
  return quotient;
}

// N × Rate (Times) or N / Rate taken exactly, then rounded. Rate is Mantissa × 2^Exponent with a
// whole Mantissa below 2^53, so either is a ratio of whole numbers, which fit 128 bits for every
// coordinate and rate the editor meets; the double product or quotient can itself round a value
// just off a half onto it (50 × 0.15 gives 7.5 where the exact product is below it).
int32_t RoundedExact(int64_t N, double Rate, bool Times) {
  if (!std::isfinite(Rate) || Rate <= 0 || N == 0)
    return static_cast<int32_t>(std::nearbyintl(Times ? static_cast<long double>(N) * Rate
                                                      : static_cast<long double>(N) / Rate));
  int exponent = 0;
  const auto mantissa = static_cast<int64_t>(std::ldexp(std::frexp(Rate, &exponent), 53));
  exponent -= 53;
  const bool negative = N < 0;
  const TWide n = negative ? -TWide{N} : TWide{N};
  TWide numerator = Times ? n * mantissa : n;
  TWide denominator = Times ? 1 : mantissa;
  const int shift = Times ? exponent : -exponent;
  constexpr int kRoom = 60;  // room left in 128 bits by a 64-bit N and a 53-bit mantissa
  if (shift > kRoom) return Saturated(std::numeric_limits<int32_t>::max(), negative);
  if (-shift > kRoom) return 0;
  if (shift >= 0)
    numerator <<= shift;
  else
    denominator <<= -shift;
  return Saturated(RoundedRatio(numerator, denominator), negative);
}

}  // namespace

int32_t RoundedProduct(int64_t N, double Rate) { return RoundedExact(N, Rate, true); }
int32_t RoundedQuotient(int64_t N, double Rate) { return RoundedExact(N, Rate, false); }

namespace {

constexpr int kFrameBorder = 4;
constexpr int kPanelWidths[4] = {100, 40, 100, 50};
constexpr int kStatusHeight = 19;
constexpr QSize kInitialClientSize(469, 377);
const QColor kScrollBackground(128, 128, 128);

QColor FromColorRef(uint32_t Color) {
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

// One decimal with the user's decimal separator, rounded half away from zero.
QString OneDecimal(double Value) {
  QString text = QString::number(std::round(Value * 10) / 10, 'f', 1);
  return text.replace(u'.', QLocale::system().decimalPoint());
}

// "水平(5.7°)(&H)": the turn with one decimal, and the item's access key.
QString AngleCaption(const QString& Word, double Angle, QChar Key) {
  return Word + u'(' + OneDecimal(Angle) + QStringLiteral("°)(&") + Key + u')';
}

}  // namespace

// The panel around the picture: a 3-pixel grey border, a 1-pixel lowered bevel inside it, and a
// checkerboard behind the picture so that its transparent parts show.
class TFramePanel : public QWidget {
 public:
  explicit TFramePanel(QWidget* Parent) : QWidget(Parent) {}

 protected:
  void paintEvent(QPaintEvent* Event) override {
    QPainter painter(this);
    painter.setClipRegion(Event->region());
    const QRect inner = rect().adjusted(kFrameBorder, kFrameBorder, -kFrameBorder, -kFrameBorder);
    painter.fillRect(inner, QBrush(Checkerboard()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kScrollBackground);
    painter.drawPath([&] {
      QPainterPath path;
      path.addRect(rect());
      path.addRect(inner.adjusted(-1, -1, 1, 1));
      return path;
    }());
    // The ring just outside the picture: inside it the picture would cover two of its edges.
    const QRect bevel = inner.adjusted(-1, -1, 1, 1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(bevel.topLeft(), bevel.topRight());
    painter.drawLine(bevel.topLeft(), bevel.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(bevel.bottomLeft(), bevel.bottomRight());
    painter.drawLine(bevel.topRight(), bevel.bottomRight());
  }

 private:
  // 16-pixel squares of white and grey (127) at 70 % over the panel's face colour.
  QPixmap Checkerboard() const {
    const QColor face = palette().color(QPalette::Button);
    auto mix = [&](int c, int f) { return (c * 7 + f * 3 + 5) / 10; };
    auto tone = [&](int c) {
      return QColor(mix(c, face.red()), mix(c, face.green()), mix(c, face.blue()));
    };
    QPixmap tile(32, 32);
    QPainter p(&tile);
    p.fillRect(0, 0, 32, 32, tone(255));
    p.fillRect(16, 0, 16, 16, tone(127));
    p.fillRect(0, 16, 16, 16, tone(127));
    return tile;
  }
};

// The surface the picture is painted on; it hands everything to its editor.
class TEditPaintBox : public QWidget {
 public:
  TEditPaintBox(QWidget* Parent, TfrmEdit& Editor) : QWidget(Parent), FEditor(Editor) {
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent* Event) override {
    QPainter painter(this);
    RunGuarded([&] { FEditor.pbxEditPaint(painter, Event->rect()); });
  }
  void mousePressEvent(QMouseEvent* Event) override {
    const QPoint p = Event->position().toPoint();
    RunGuarded([&] { FEditor.pbxEditMouseDown(Event->button(), Event->buttons(), p.x(), p.y()); });
  }
  void mouseMoveEvent(QMouseEvent* Event) override {
    const QPoint p = Event->position().toPoint();
    RunGuarded([&] { FEditor.pbxEditMouseMove(p.x(), p.y()); });
  }
  void mouseReleaseEvent(QMouseEvent* Event) override {
    const QPoint p = Event->position().toPoint();
    RunGuarded([&] { FEditor.pbxEditMouseUp(Event->button(), p.x(), p.y()); });
  }
  void leaveEvent(QEvent*) override {
    RunGuarded([&] { FEditor.pbxEditMouseLeave(); });
  }

 private:
  TfrmEdit& FEditor;
};

TfrmEdit::TfrmEdit(QMdiArea* Area, TEditorHost& Host) : FHost(Host) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(WindowFont());

  auto* client = new QWidget;
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  FscbEdit = new QScrollArea(client);
  FscbEdit->setFrameShape(QFrame::NoFrame);
  FscbEdit->setWidgetResizable(false);
  FscbEdit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette scrollPalette = FscbEdit->palette();
  scrollPalette.setColor(QPalette::Window, kScrollBackground);
  FscbEdit->setPalette(scrollPalette);
  FscbEdit->viewport()->setAutoFillBackground(true);
  FscbEdit->viewport()->setPalette(scrollPalette);
  layout->addWidget(FscbEdit, 1);

  FpnlFrame = new TFramePanel(nullptr);
  FpbxEdit = new TEditPaintBox(FpnlFrame, *this);
  FpbxEdit->move(kFrameBorder, kFrameBorder);
  FscbEdit->setAccessibleName(QStringLiteral("画像の表示"));
  FpbxEdit->setAccessibleName(QStringLiteral("画像"));
  FscbEdit->setWidget(FpnlFrame);

  FstbEdit = new QStatusBar(client);
  FstbEdit->setSizeGripEnabled(false);
  FstbEdit->setFixedHeight(kStatusHeight);
  FstbEdit->setAccessibleName(QStringLiteral("ステータスバー"));
  // A screen reader reads a panel's text and then what the panel tells.
  const QString panelMeanings[] = {QStringLiteral("ポインターの位置"), QStringLiteral("表示倍率"),
                                QStringLiteral("画像のサイズ"), QStringLiteral("指定範囲")};
  for (int i = 0; i < 4; ++i) {
    FPanels[i] = new QLabel(FstbEdit);
    FPanels[i]->setAccessibleDescription(panelMeanings[i]);
    FPanels[i]->setFixedWidth(kPanelWidths[i]);
    FstbEdit->addWidget(FPanels[i]);
  }
  layout->addWidget(FstbEdit);

  setWidget(client);
  CreateRotateMenu();
  CloseWithCtrlF4();

  Area->addSubWindow(this);
  show();
  // The frame's decorations are known once the window is shown.
  resize(size() - client->size() + kInitialClientSize);
  Area->setActiveSubWindow(this);
}

TfrmEdit::~TfrmEdit() = default;

QWidget* TfrmEdit::pbxEdit() const { return FpbxEdit; }
QWidget* TfrmEdit::pnlFrame() const { return FpnlFrame; }
QString TfrmEdit::StatusText(int Panel) const { return FPanels[Panel]->text(); }

// The four turns of the pop-up. The line's turns are magnitudes, so a counter-clockwise one is
// asked of the rotation negated.
const std::array<TfrmEdit::TTurnItem, 4>& TfrmEdit::TurnItems() {
  static constexpr std::array<TTurnItem, 4> items{{
      {&TfrmEdit::FpmitLeftHorz, 0, u"水平", u'H', 2, &TRotateAngle::LeftHorzAngle, -1},
      {&TfrmEdit::FpmitLeftVert, 0, u"垂直", u'V', 3, &TRotateAngle::LeftVertAngle, -1},
      {&TfrmEdit::FpmitRightHorz, 1, u"水平", u'H', 2, &TRotateAngle::RightHorzAngle, 1},
      {&TfrmEdit::FpmitRightVert, 1, u"垂直", u'V', 3, &TRotateAngle::RightVertAngle, 1},
  }};
  return items;
}

void TfrmEdit::CreateRotateMenu() {
  FppmRotate = new QMenu(this);
  QMenu* directions[2] = {
      FppmRotate->addMenu(FHost.RotateImage(0), QStringLiteral("反時計回りに回転(&L)")),
      FppmRotate->addMenu(FHost.RotateImage(1), QStringLiteral("時計回りに回転(&R)"))};
  for (const TTurnItem& row : TurnItems()) {
    QAction* item = directions[row.Direction]->addAction(
        FHost.RotateImage(row.Image),
        QString::fromUtf16(row.Word) + QStringLiteral("(&") + QChar(row.Key) + u')');
    this->*row.Item = item;
    connect(item, &QAction::triggered, this,
            [this, &row] { RunGuarded([&] { RotateExecute(row.Sign * (FAngle.*row.Angle)()); }); });
  }
  FpmitRotateCancel = FppmRotate->addAction(FHost.RotateImage(4), QStringLiteral("キャンセル(&C)"));
  connect(FpmitRotateCancel, &QAction::triggered, this,
          [this] { RunGuarded([&] { pmitRotateCancelClick(); }); });
}

void TfrmEdit::CloseWithCtrlF4() {
  // The window menu's close comes with the platform's Close keys (Ctrl+W here), and every child
  // listening for them in the same frame made them ambiguous. A child window closes with Ctrl+F4,
  // and only the one that has the focus.
  const QList<QKeySequence> platformClose = QKeySequence::keyBindings(QKeySequence::Close);
  for (QAction* action : systemMenu()->actions()) {
    if (platformClose.isEmpty() || action->shortcuts() != platformClose) continue;
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
}

void TfrmEdit::Activated() {
  if (FOnActivate) FOnActivate(this);
}

void TfrmEdit::Deactivated() {
  if (FOnDeactivate) FOnDeactivate(this);
}

// --- the image --------------------------------------------------------------------------------

void TfrmEdit::SetImage(std::unique_ptr<imaging::TGPBitmap> Image) {
  FBitmap = std::move(Image);
  FReducedView = QImage();
}

void TfrmEdit::ShowOpenedImage(std::unique_ptr<imaging::TGPBitmap> Image) {
  SetImage(std::move(Image));
  RefreshPanel2();
  Zoom(TZoomState::zsAll, 0);
  if (FOnImageOpen) FOnImageOpen(this);
}

void TfrmEdit::SetBitmap(const QImage& Value) {
  // Adopted first, so that a picture too large for memory uses no number.
  std::unique_ptr<imaging::TGPBitmap> image = imaging::TGPBitmap::FromHBITMAP(Value);
  setWindowTitle(QStringLiteral("新規画像") + QString::number(FHost.IncNewImage()));
  FModified = true;
  ShowOpenedImage(std::move(image));
}

void TfrmEdit::SetFileName(const QString& Value) {
  FFileName = Value;
  setWindowTitle(QFileInfo(Value).fileName());
  std::unique_ptr<imaging::TGPBitmap> image;
  RunLongCommand(this, QStringLiteral("画像を開いています…"),
                 [&](TWorkProgress&) { image = imaging::TGPBitmap::FromFile(Value); });
  if (!image) {
    close();
    return;
  }
  ShowOpenedImage(std::move(image));
}

void TfrmEdit::SetSaved(const QString& NewFileName) {
  FFileName = NewFileName;
  setWindowTitle(QFileInfo(NewFileName).fileName());
}

// --- view and zoom ----------------------------------------------------------------------------

void TfrmEdit::Zoom(TZoomState State, double Rate) {
  if (!FBitmap) return;
  switch (State) {
    case TZoomState::zsSame:
      FShowRate = 1.0;
      break;
    case TZoomState::zsAll: {
      const QSize client = FscbEdit->viewport()->size();
      FShowRate = std::min(static_cast<double>(client.width()) / FBitmap->Width(),
                           static_cast<double>(client.height()) / FBitmap->Height());
      break;
    }
    case TZoomState::zsZoomIn: {
      // Steps in extended precision, stored as a double: the binary error accumulates.
      const long double rate = static_cast<long double>(FShowRate) + 0.2L;
      FShowRate = rate > 4.0L ? 4.0 : static_cast<double>(rate);
      break;
    }
    case TZoomState::zsZoomOut: {
      const long double rate = static_cast<long double>(FShowRate) - 0.2L;
      FShowRate = rate < 0.15L ? 0.15 : static_cast<double>(rate);
      break;
    }
    case TZoomState::zsZoomAs:
      FShowRate = Rate;
      break;
  }
  const QSize view(RoundedProduct(FBitmap->Width(), FShowRate),
                   RoundedProduct(FBitmap->Height(), FShowRate));
  FpnlFrame->resize(view + QSize(2 * kFrameBorder, 2 * kFrameBorder));
  FpbxEdit->resize(view);
  FPanels[1]->setText(QString::number(std::round(FShowRate * 100), 'f', 0) + u'%');
  RepaintNow();
}

void TfrmEdit::FitWindow() {
  // Room for the frame and a margin as wide as the frame's border on the far side, so that the
  // whole picture shows without scrolling.
  QWidget* client = widget();
  const QSize scrollArea = FpbxEdit->size() + QSize(16, 16);
  const QSize clientSize(scrollArea.width(), scrollArea.height() + FstbEdit->height());
  resize(size() - client->size() + clientSize);
}

void TfrmEdit::RepaintNow() { FpbxEdit->repaint(); }

const QImage* TfrmEdit::ReducedView() {
  if (FReducedView.size() != FpbxEdit->size()) {
    // Without memory for it the view goes without: a box from inside a repaint would come back
    // with every repaint after it.
    try {
      FReducedView = imaging::ReducedForView(FBitmap->Image(), FpbxEdit->size());
    } catch (const Exception&) {
      FReducedView = QImage();
      return nullptr;
    }
  }
  return &FReducedView;
}

void TfrmEdit::pbxEditPaint(QPainter& Painter, const QRect& Exposed) {
  if (!FBitmap) return;
  const QImage& image = FBitmap->Image();
  if (FpbxEdit->width() < image.width() || FpbxEdit->height() < image.height()) {
    // Below 100 %: the smoothly reduced copy, made once for this size, or the plain scaled
    // picture when there is no memory for the copy.
    if (const QImage* reduced = ReducedView())
      Painter.drawImage(Exposed.topLeft(), *reduced, Exposed);
    else
      Painter.drawImage(QRect(QPoint(0, 0), FpbxEdit->size()), image);
  } else {
    // At 100 % and above: crisp blocks of the image pixels under the exposed area only.
    const int left = std::max(0, static_cast<int>(std::floor(Exposed.left() / FShowRate)));
    const int top = std::max(0, static_cast<int>(std::floor(Exposed.top() / FShowRate)));
    const int right =
        std::min(image.width(), static_cast<int>(std::ceil((Exposed.right() + 1) / FShowRate)));
    const int bottom =
        std::min(image.height(), static_cast<int>(std::ceil((Exposed.bottom() + 1) / FShowRate)));
    if (right > left && bottom > top) {
      const QRect source(left, top, right - left, bottom - top);
      const QImage part = image.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      const QRectF target(left * FShowRate, top * FShowRate, source.width() * FShowRate,
                          source.height() * FShowRate);
      Painter.drawImage(target, part);
    }
  }
  DrawMark(Painter);
}

QPoint TfrmEdit::ToView(const TPoint& P) const {
  return QPoint(RoundedProduct(P.X, FShowRate), RoundedProduct(P.Y, FShowRate));
}

TPoint TfrmEdit::ToImage(int X, int Y) const {
  return TPoint{RoundedQuotient(X, FShowRate), RoundedQuotient(Y, FShowRate)};
}

void TfrmEdit::DrawMark(QPainter& Painter) const {
  if (!FDragging && !FSelected) return;
  if (FPoints.P1 == FPoints.P2) return;
  // Drawn over a freshly painted picture each time, so it overwrites and is never inverted away.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  Painter.setPen(
      QPen(FromColorRef(ColorToRGB(static_cast<int32_t>(FHost.BandColor()))), 1, Qt::SolidLine));
  Painter.setBrush(Qt::NoBrush);
  const QPoint a = ToView(FPoints.P1), b = ToView(FPoints.P2);
  if (FEditMode == TEditMode::emRevise)
    Painter.drawLine(a, b);
  else
    // From the smaller corner to the pixel before the larger, whichever way it was dragged.
    Painter.drawRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                           QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1)));
}

// --- status panels ----------------------------------------------------------------------------

void TfrmEdit::RefreshPanel2() {
  FPanels[2]->setText(QStringLiteral("%1×%2").arg(FBitmap->Width()).arg(FBitmap->Height()));
}

void TfrmEdit::RefreshPanel3() {
  if (FDragging)
    FPanels[3]->setText(QStringLiteral("(%1, %2)-(%3, %4)")
                            .arg(FPoints.P1.X)
                            .arg(FPoints.P1.Y)
                            .arg(FPoints.P2.X)
                            .arg(FPoints.P2.Y));
  else
    FPanels[3]->clear();
}

// --- marking ----------------------------------------------------------------------------------

void TfrmEdit::RaiseSelect() {
  if (FOnSelect) FOnSelect(this);
}

void TfrmEdit::ClearMark() {
  FSelected = false;
  RaiseSelect();
  RefreshPanel3();
}

void TfrmEdit::SetEditMode(TEditMode Value) {
  if (Value == FEditMode) return;
  const bool markShown = FDragging || FSelected;
  FEditMode = Value;
  FDragging = false;
  FReviseCount = 0;
  if (FSelected) ClearMark();
  // The band of the old mode would otherwise stay on the screen until the next repaint.
  if (markShown) RepaintNow();
}

void TfrmEdit::pbxEditMouseDown(Qt::MouseButton Button, Qt::MouseButtons Held, int X, int Y) {
  if (Button != Qt::LeftButton || (Held & (Qt::RightButton | Qt::MiddleButton))) return;
  const TPoint p = ToImage(X, Y);
  // A second click on the first point marked nothing and left the count at 2: this click then
  // starts a new line, so that any later pair of clicks completes one.
  if (FReviseCount >= 2) FReviseCount = 0;
  FDragging = true;
  FSelected = false;
  RaiseSelect();
  if (FEditMode == TEditMode::emRevise && FReviseCount != 0) {
    FPoints.P2 = p;
  } else {
    FPoints.P1 = p;
    FPoints.P2 = p;
  }
  RefreshPanel3();
  if (FEditMode == TEditMode::emRevise) ++FReviseCount;
  RepaintNow();
}

void TfrmEdit::pbxEditMouseMove(int X, int Y) {
  const TPoint p = ToImage(X, Y);
  FPanels[0]->setText(QStringLiteral("X:%1 Y:%2").arg(p.X).arg(p.Y));
  if (FDragging) {
    FPoints.P2 = p;
    RefreshPanel3();
    RepaintNow();
  }
  if (FOnUpdateLoupe) FOnUpdateLoupe(this, p.X, p.Y);
}

void TfrmEdit::pbxEditMouseUp(Qt::MouseButton Button, int X, int Y) {
  if (Button != Qt::LeftButton || !FDragging) return;
  const TPoint p = ToImage(X, Y);
  if (FEditMode == TEditMode::emSelect || FReviseCount == 2) {
    FDragging = false;
    FSelected = !(p == FPoints.P1);
    FPoints.P2 = p;
    RefreshPanel3();
    RaiseSelect();
  }
  if (FSelected && FEditMode == TEditMode::emRevise && FReviseCount == 2) {
    FReviseCount = 0;
    ShowRotateMenu(QCursor::pos());
  }
}

void TfrmEdit::pbxEditMouseLeave() { FPanels[0]->clear(); }

// --- tilt correction --------------------------------------------------------------------------

void TfrmEdit::MarkLine(const TPoints& Line) {
  if (FEditMode != TEditMode::emRevise) return;
  FDragging = false;
  FReviseCount = 0;
  FPoints = Line;
  FSelected = !(Line.P1 == Line.P2);
  RefreshPanel3();
  RaiseSelect();
  RepaintNow();
  if (!FSelected) return;
  // At the line's end where it shows, else at the nearest point of the view.
  QWidget* view = FscbEdit->viewport();
  const QPoint end = FpbxEdit->mapTo(view, ToView(FPoints.P2));
  const QRect shown = view->rect();
  ShowRotateMenu(view->mapToGlobal(QPoint(std::clamp(end.x(), shown.left(), shown.right()),
                                          std::clamp(end.y(), shown.top(), shown.bottom()))));
}

void TfrmEdit::ShowRotateMenu(QPoint At) {
  FAngle = TRotateAngle::Create(FPoints);
  for (const TTurnItem& row : TurnItems())
    (this->*row.Item)
        ->setText(AngleCaption(QString::fromUtf16(row.Word), (FAngle.*row.Angle)(), row.Key));
  FppmRotate->popup(At);
}

void TfrmEdit::RotateExecute(double Angle) {
  // The line is used up whether or not the turn succeeds: the commands hear of it before the
  // turn, which may fail for want of memory.
  ClearMark();
  try {
    Rotate(Angle);
  } catch (...) {
    // Undo counted the line; with no snapshot made it has nothing left to take back.
    FHost.UndoChanged();
    throw;
  }
}

void TfrmEdit::pmitRotateCancelClick() {
  ClearMark();
  RepaintNow();
}

void TfrmEdit::Rotate(double Angle) {
  const uint32_t background = FHost.BackColor();
  std::unique_ptr<imaging::TGPBitmap> turned;
  RunLongCommand(this, QStringLiteral("画像を回転しています…"), [&](TWorkProgress& Progress) {
    turned = RotateBitmap(Angle, background, Progress);
  });
  ReplaceWithSnapshot(std::move(turned));
  RefreshPanel2();
  Zoom(TZoomState::zsZoomAs, FShowRate);
}

std::unique_ptr<imaging::TGPBitmap> TfrmEdit::RotateBitmap(double Angle, uint32_t Background,
                                                           TWorkProgress& Progress) const {
  const imaging::TTurn turn =
      imaging::TurnedCanvas(QSize(FBitmap->Width(), FBitmap->Height()), Angle);
  auto canvas = imaging::TGPBitmap::FromScan0(turn.canvas.width(), turn.canvas.height());
  {
    imaging::TGPGraphics graphics(*canvas);
    graphics.FillRectangle(Background, QRectF(QPointF(0, 0), turn.canvas));
    graphics.DrawImagePoints(*FBitmap, turn.points, &Progress);
  }
  return canvas;
}

void TfrmEdit::ReplaceWithSnapshot(std::unique_ptr<imaging::TGPBitmap> NewImage) {
  // The new picture is complete before anything changes, so a failure on the way (no memory
  // for the canvas or the snapshot) leaves the editor with its image and its history as they were.
  NewImage->SetResolution(FBitmap->HorizontalResolution(), FBitmap->VerticalResolution());
  FUndo.Push(std::move(FBitmap));
  FHost.UndoChanged();
  SetImage(std::move(NewImage));
  FModified = true;
}

// --- undo -------------------------------------------------------------------------------------

bool TfrmEdit::CanUndo() const { return FUndo.Count() > 0 || FSelected; }

void TfrmEdit::Undo() {
  if (FSelected) {
    ClearMark();
    RepaintNow();
    return;
  }
  if (FUndo.Count() == 0) return;
  SetImage(FUndo.Pop());
  RefreshPanel2();
  Zoom(TZoomState::zsZoomAs, FShowRate);
}

// --- trim, mirror, copy -----------------------------------------------------------------------

void TfrmEdit::DoTrim() {
  // A rectangle dragged beyond the picture keeps only the part that lies on it; with nothing
  // left there is nothing to trim to.
  const QRect area = FPoints.Rect().intersected(FBitmap->Image().rect());
  if (area.isEmpty()) return;
  std::unique_ptr<imaging::TGPBitmap> trimmed;
  RunLongCommand(this, QStringLiteral("画像を切り取っています…"),
                 [&](TWorkProgress&) { trimmed = FBitmap->CloneArea(area); });
  ReplaceWithSnapshot(std::move(trimmed));
  FSelected = false;
  RaiseSelect();
  RefreshPanel2();
  RefreshPanel3();
  Zoom(TZoomState::zsZoomAs, FShowRate);
}

void TfrmEdit::Mirror(TMirrorMode Mode) {
  const uint32_t background = FHost.BackColor();
  const int w = FBitmap->Width(), h = FBitmap->Height();
  std::unique_ptr<imaging::TGPBitmap> mirrored;
  RunLongCommand(this, QStringLiteral("画像を反転しています…"), [&](TWorkProgress& Progress) {
    mirrored = imaging::TGPBitmap::FromScan0(w, h);
    imaging::TGPGraphics graphics(*mirrored);
    graphics.FillRectangle(background, QRectF(0, 0, w, h));
    const QPointF horizontal[3] = {QPointF(w, 0), QPointF(0, 0), QPointF(w, h)};
    const QPointF vertical[3] = {QPointF(0, h), QPointF(w, h), QPointF(0, 0)};
    graphics.DrawImagePoints(*FBitmap, Mode == TMirrorMode::mmHorizontal ? horizontal : vertical,
                             &Progress);
  });
  ReplaceWithSnapshot(std::move(mirrored));
  if (FSelected) ClearMark();
  Zoom(TZoomState::zsZoomAs, FShowRate);
}

void TfrmEdit::CopyClipboard() {
  const QRect whole = FBitmap->Image().rect();
  const QRect area = FSelected ? FPoints.Rect().intersected(whole) : whole;
  if (area.isEmpty()) return;
  // One image pixel per bitmap pixel, whatever resolution the file recorded.
  QImage bitmap(area.size(), QImage::Format_ARGB32);
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), FBitmap->Image(), area);
  }
  QApplication::clipboard()->setImage(bitmap);
}

// --- closing ----------------------------------------------------------------------------------

bool TfrmEdit::CloseQuery() {
  bool canClose = true;
  if (FModified && FOnAskSave && !RunGuarded([&] { FOnAskSave(this, canClose); })) canClose = false;
  return canClose;
}

void TfrmEdit::closeEvent(QCloseEvent* Event) {
  if (!CloseQuery()) {
    Event->ignore();
    return;
  }
  // Announced before the frame activates the next window, so that the next one's activation
  // has the last word on the commands.
  if (FOnImageClose) RunGuarded([&] { FOnImageClose(this); });
  QMdiSubWindow::closeEvent(Event);
}
