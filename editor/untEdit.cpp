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

TfrmEdit::TfrmEdit(QMdiArea* Area, TEditorHost& Host)
    : FHost(Host),
      FDocument([this](const QString& Caption,
                       const std::function<void(TWorkProgress&)>& Work) {
        RunLongCommand(this, Caption, Work);
      }) {
  setAttribute(Qt::WA_DeleteOnClose);
  FMarks.SetOnSelectionChanged([this] {
    RefreshPanel3();
    RaiseSelect();
  });
  FMarks.SetOnLineComplete([this] { ShowRotateMenu(QCursor::pos()); });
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

void TfrmEdit::ShowOpenedImage() {
  FReducedView = QImage();
  RefreshPanel2();
  Zoom(TZoomState::zsAll, 0);
  if (FOnImageOpen) FOnImageOpen(this);
}

void TfrmEdit::ShowEditedImage() {
  FReducedView = QImage();
  RefreshPanel2();
  Zoom(TZoomState::zsZoomAs, FShowRate);
}

void TfrmEdit::SetBitmap(const QImage& Value) {
  // Adopted first, so that a picture too large for memory uses no number.
  FDocument.Adopt(Value);
  setWindowTitle(QStringLiteral("新規画像") + QString::number(FHost.IncNewImage()));
  ShowOpenedImage();
}

void TfrmEdit::SetFileName(const QString& Value) {
  setWindowTitle(QFileInfo(Value).fileName());
  if (!FDocument.Open(Value)) {
    close();
    return;
  }
  ShowOpenedImage();
}

void TfrmEdit::SetSaved(const QString& NewFileName) {
  FDocument.SetFileName(NewFileName);
  setWindowTitle(QFileInfo(NewFileName).fileName());
}

// --- view and zoom ----------------------------------------------------------------------------

void TfrmEdit::Zoom(TZoomState State, double Rate) {
  const imaging::TGPBitmap* bitmap = Bitmap();
  if (!bitmap) return;
  switch (State) {
    case TZoomState::zsSame:
      FShowRate = 1.0;
      break;
    case TZoomState::zsAll: {
      const QSize client = FscbEdit->viewport()->size();
      FShowRate = std::min(static_cast<double>(client.width()) / bitmap->Width(),
                           static_cast<double>(client.height()) / bitmap->Height());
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
  const QSize view(RoundedProduct(bitmap->Width(), FShowRate),
                   RoundedProduct(bitmap->Height(), FShowRate));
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
      FReducedView = imaging::ReducedForView(Bitmap()->Image(), FpbxEdit->size());
    } catch (const Exception&) {
      FReducedView = QImage();
      return nullptr;
    }
  }
  return &FReducedView;
}

void TfrmEdit::pbxEditPaint(QPainter& Painter, const QRect& Exposed) {
  if (!Bitmap()) return;
  const QImage& image = Bitmap()->Image();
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
  if (!FMarks.Dragging() && !FMarks.Selected()) return;
  const TPoints& points = FMarks.Points();
  if (points.P1 == points.P2) return;
  // Drawn over a freshly painted picture each time, so it overwrites and is never inverted away.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  Painter.setPen(
      QPen(FromColorRef(ColorToRGB(static_cast<int32_t>(FHost.BandColor()))), 1, Qt::SolidLine));
  Painter.setBrush(Qt::NoBrush);
  const QPoint a = ToView(points.P1), b = ToView(points.P2);
  if (FMarks.EditMode() == TEditMode::emRevise)
    Painter.drawLine(a, b);
  else
    // From the smaller corner to the pixel before the larger, whichever way it was dragged.
    Painter.drawRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                           QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1)));
}

// --- status panels ----------------------------------------------------------------------------

void TfrmEdit::RefreshPanel2() {
  FPanels[2]->setText(QStringLiteral("%1×%2").arg(Bitmap()->Width()).arg(Bitmap()->Height()));
}

void TfrmEdit::RefreshPanel3() {
  const TPoints& points = FMarks.Points();
  if (FMarks.Dragging())
    FPanels[3]->setText(QStringLiteral("(%1, %2)-(%3, %4)")
                            .arg(points.P1.X)
                            .arg(points.P1.Y)
                            .arg(points.P2.X)
                            .arg(points.P2.Y));
  else
    FPanels[3]->clear();
}

// --- marking ----------------------------------------------------------------------------------

void TfrmEdit::RaiseSelect() {
  if (FOnSelect) FOnSelect(this);
}

void TfrmEdit::SetEditMode(TEditMode Value) {
  if (Value == EditMode()) return;
  const bool markShown = FMarks.Dragging() || FMarks.Selected();
  FMarks.SetEditMode(Value);
  // The band of the old mode would otherwise stay on the screen until the next repaint.
  if (markShown) RepaintNow();
}

void TfrmEdit::pbxEditMouseDown(Qt::MouseButton Button, Qt::MouseButtons Held, int X, int Y) {
  if (!FMarks.Press(Button, Held, ToImage(X, Y))) return;
  RefreshPanel3();
  RepaintNow();
}

void TfrmEdit::pbxEditMouseMove(int X, int Y) {
  const TPoint p = ToImage(X, Y);
  FPanels[0]->setText(QStringLiteral("X:%1 Y:%2").arg(p.X).arg(p.Y));
  if (FMarks.Move(p)) {
    RefreshPanel3();
    RepaintNow();
  }
  if (FOnUpdateLoupe) FOnUpdateLoupe(this, p.X, p.Y);
}

void TfrmEdit::pbxEditMouseUp(Qt::MouseButton Button, int X, int Y) {
  // No repaint: the band painted at the last move stays as it is.
  FMarks.Release(Button, ToImage(X, Y));
}

void TfrmEdit::pbxEditMouseLeave() { FPanels[0]->clear(); }

// --- tilt correction --------------------------------------------------------------------------

void TfrmEdit::MarkLine(const TPoints& Line) {
  if (EditMode() != TEditMode::emRevise) return;
  FMarks.MarkLine(Line);
  RepaintNow();
  if (!Selected()) return;
  // At the line's end where it shows, else at the nearest point of the view.
  QWidget* view = FscbEdit->viewport();
  const QPoint end = FpbxEdit->mapTo(view, ToView(Points().P2));
  const QRect shown = view->rect();
  ShowRotateMenu(view->mapToGlobal(QPoint(std::clamp(end.x(), shown.left(), shown.right()),
                                          std::clamp(end.y(), shown.top(), shown.bottom()))));
}

void TfrmEdit::ShowRotateMenu(QPoint At) {
  FAngle = TRotateAngle::Create(Points());
  for (const TTurnItem& row : TurnItems())
    (this->*row.Item)
        ->setText(AngleCaption(QString::fromUtf16(row.Word), (FAngle.*row.Angle)(), row.Key));
  FppmRotate->popup(At);
}

void TfrmEdit::RotateExecute(double Angle) {
  // The line is used up whether or not the turn succeeds: the commands hear of it before the
  // turn, which may fail for want of memory.
  FMarks.Deselect();
  try {
    Rotate(Angle);
  } catch (...) {
    // Undo counted the line; with no snapshot made it has nothing left to take back.
    FHost.UndoChanged();
    throw;
  }
}

void TfrmEdit::pmitRotateCancelClick() {
  FMarks.Deselect();
  RepaintNow();
}

void TfrmEdit::Rotate(double Angle) {
  FDocument.Rotate(Angle, FHost.BackColor());
  FHost.UndoChanged();
  ShowEditedImage();
}

// --- undo -------------------------------------------------------------------------------------

bool TfrmEdit::CanUndo() const { return FDocument.CanUndo() || Selected(); }

void TfrmEdit::Undo() {
  if (Selected()) {
    FMarks.Deselect();
    RepaintNow();
    return;
  }
  if (FDocument.Undo()) ShowEditedImage();
}

// --- trim, mirror, copy -----------------------------------------------------------------------

void TfrmEdit::DoTrim() {
  if (!FDocument.Trim(Points().Rect())) return;
  FHost.UndoChanged();
  FMarks.Deselect();
  ShowEditedImage();
}

void TfrmEdit::Mirror(TMirrorMode Mode) {
  FDocument.Mirror(Mode, FHost.BackColor());
  FHost.UndoChanged();
  if (Selected()) FMarks.Deselect();
  ShowEditedImage();
}

void TfrmEdit::CopyClipboard() {
  const QImage& image = Bitmap()->Image();
  const QRect whole = image.rect();
  const QRect area = Selected() ? Points().Rect().intersected(whole) : whole;
  if (area.isEmpty()) return;
  // One image pixel per bitmap pixel, whatever resolution the file recorded.
  QImage bitmap(area.size(), QImage::Format_ARGB32);
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), image, area);
  }
  QApplication::clipboard()->setImage(bitmap);
}

// --- closing ----------------------------------------------------------------------------------

bool TfrmEdit::CloseQuery() {
  bool canClose = true;
  if (Modified() && FOnAskSave && !RunGuarded([&] { FOnAskSave(this, canClose); })) canClose = false;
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
