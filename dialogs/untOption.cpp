/*
 * Holds the stored rubber-band colour, background colour and background opacity from the kOptions
 * section of a TExtIniFile, lets the user change them, and writes all three back only when OK's
 * handler runs under RunGuarded and it returns true. The opacity is kept in two controls, a 0..255
 * slider and a number box. Their change handlers copy each other's value and repaint a sample. The
 * sample is a paint box over a checkerboard panel, filled with the chosen colour at the chosen
 * opacity. The constructor builds every control and then calls FormCreate to load the store.
 */
#include "untOption.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <functional>

#include "ColorComboBox.h"
#include "DialogParts.h"
#include "ErrorGuard.h"
#include "ExtIniFile.h"
#include "SystemColors.h"
#include "UpdownNumberEdit.h"

namespace {

// These are the section and key names in the store; each setting has a default, used when the
// store lacks the key.
const QString kOptions = QStringLiteral("Options");
const QString kBandColor = QStringLiteral("BandColor");
const QString kBackColor = QStringLiteral("BackColor");
const QString kBackAlpha = QStringLiteral("BackAlpha");
constexpr TColor kDefaultBandColor = 0x0000FFFF;  // yellow
constexpr TColor kDefaultBackColor = 0x00FFFFFF;  // white
// Fully opaque by default, the top of the slider's 0..255 range.
constexpr int32_t kDefaultBackAlpha = 255;

// A panel with a one-pixel raised bevel whose face is a grey and white checkerboard toned down
// over the face colour, so that a partly transparent colour painted on it shows the squares.
class TSamplePanel : public QFrame {
 public:
  explicit TSamplePanel(QWidget* Parent) : QFrame(Parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
  }

 protected:
  // Paints the face colour first, then the tile at 70 % opacity over it, and the frame last, so
  // the bevel lies on top of the pattern instead of under it.
  void paintEvent(QPaintEvent* Event) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setOpacity(0.7);
    painter.fillRect(rect(), QBrush(Tile()));
    painter.end();
    QFrame::paintEvent(Event);
  }

 private:
  // This is a 32-pixel white tile with grey 16-pixel squares at the top left and bottom right; the
  // brush repeats it into alternating squares.
  static QPixmap Tile() {
    QPixmap tile(32, 32);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    const QColor grey(127, 127, 127);
    painter.fillRect(0, 0, 16, 16, grey);
    painter.fillRect(16, 16, 16, 16, grey);
    return tile;
  }
};

// A bare paint surface that leaves its painting to the dialog.
class TPaintBox : public QWidget {
 public:
  TPaintBox(QWidget* Parent, std::function<void(QPainter&)> OnPaint)
      : QWidget(Parent), FOnPaint(std::move(OnPaint)) {}

 protected:
  // The painter is made here and handed to the dialog's callback, which runs under RunGuarded like
  // the dialog's other handlers.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    RunGuarded([&] { FOnPaint(painter); });
  }

 private:
  std::function<void(QPainter&)> FOnPaint;
};

// The label is sized to its caption before it is moved, so callers give only its top-left corner.
QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Caption, QPoint Pos) {
  auto* label = new QLabel(Caption, Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->adjustSize();
  label->move(Pos);
  return label;
}

}  // namespace

TfrmOption::TfrmOption(QWidget* Owner, TExtIniFile& Store) : QDialog(Owner), FStore(Store) {
  // Fixed pixel layout: the first box spans y 3..53, the second y 59..149, and the buttons sit at
  // 168..193 inside the 203-pixel height.
  SetUpFixedDialog(*this, "frmOption", QStringLiteral("オプション"), {312, 203});

  FGroupBox1 = new QGroupBox(QStringLiteral("ラバーバンド"), this);
  FGroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  FGroupBox1->setGeometry(3, 3, 306, 50);
  QLabel* label1 = NewLabel(FGroupBox1, "Label1", QStringLiteral("表示色"), {12, 24});
  FcmbRubber = new TColorComboBox(FGroupBox1);
  label1->setBuddy(FcmbRubber);
  FcmbRubber->setObjectName(QStringLiteral("cmbRubber"));
  FcmbRubber->setGeometry(56, 20, 161, 22);

  FbtnOk = NewButton(this, "btnOk", QStringLiteral("&OK"), {52, 168, 77, 25});
  FbtnOk->setDefault(true);
  // The dialog calls accept only when RunGuarded returns true; otherwise it stays open.
  connect(FbtnOk, &QPushButton::clicked, this, [this] {
    if (RunGuarded([this] { btnOkClick(); })) accept();
  });
  FbtnCancel = NewButton(this, "btnCancel", QStringLiteral("キャンセル(&C)"), {184, 168, 77, 25});
  // Cancel writes nothing, because the store changes only in btnOkClick.
  connect(FbtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Below the first box, each keeping its 3-pixel margins.
  FGroupBox2 = new QGroupBox(QStringLiteral("画像の背景"), this);
  FGroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  FGroupBox2->setGeometry(3, 3 + 50 + 3 + 3, 306, 90);
  QLabel* label2 = NewLabel(FGroupBox2, "Label2", QStringLiteral("背景色"), {12, 24});
  FcmbBackColor = new TColorComboBox(FGroupBox2);
  label2->setBuddy(FcmbBackColor);
  FcmbBackColor->setObjectName(QStringLiteral("cmbBackColor"));
  FcmbBackColor->setGeometry(56, 20, 161, 22);
  FcmbBackColor->SetOnChange([this](TColorComboBox&) { cmbBackColorChange(); });
  QLabel* label3 = NewLabel(FGroupBox2, "Label3", QStringLiteral("透過度"), {12, 56});
  FtrkTrans = new QSlider(Qt::Horizontal, FGroupBox2);
  label3->setBuddy(FtrkTrans);
  FtrkTrans->setObjectName(QStringLiteral("trkTrans"));
  FtrkTrans->setGeometry(52, 52, 109, 25);
  // Same 0..255 range as the number box's limits, so either control can take the other's value
  // unchanged.
  FtrkTrans->setRange(0, 255);
  FtrkTrans->setTickPosition(QSlider::NoTicks);
  connect(FtrkTrans, &QSlider::valueChanged, this,
          [this] { RunGuarded([this] { trkTransChange(); }); });
  FedtTrans = new TUpdownNumberEdit(FGroupBox2);
  FedtTrans->setObjectName(QStringLiteral("edtTrans"));
  FedtTrans->setAccessibleName(QStringLiteral("透過度"));
  FedtTrans->setGeometry(168, 52, 49, 21);
  FedtTrans->SetFigure(0);
  FedtTrans->SetLimit(true);
  FedtTrans->SetLimitOptions({TLimitOption::loMax, TLimitOption::loMin});
  FedtTrans->SetMax(255);
  FedtTrans->SetMin(0);
  FedtTrans->SetOnChange([this](TNumberEditModel&) { edtTransChange(); });
  FpnlSample = new TSamplePanel(FGroupBox2);
  FpnlSample->setObjectName(QStringLiteral("pnlSample"));
  FpnlSample->setGeometry(232, 20, 61, 57);
  // Placed at 1,1 and two pixels smaller than the panel in each direction, so the panel's 1-pixel
  // bevel stays visible around the sample.
  FpbSample = new TPaintBox(FpnlSample, [this](QPainter& Painter) { pbSamplePaint(Painter); });
  FpbSample->setObjectName(QStringLiteral("pbSample"));
  FpbSample->setAccessibleName(QStringLiteral("背景の見本"));
  FpbSample->setGeometry(1, 1, 59, 55);

  // Loading comes after every control exists, since it sets the slider and repaints the sample.
  FormCreate();
}

void TfrmOption::FormCreate() {
  FcmbRubber->SetSelected(FStore.ReadColor(kOptions, kBandColor, kDefaultBandColor));
  FcmbBackColor->SetSelected(FStore.ReadColor(kOptions, kBackColor, kDefaultBackColor));
  // The box holds a stored opacity outside 0..255 at the nearer limit.
  FedtTrans->SetAsInteger(FStore.ReadInt(kOptions, kBackAlpha, kDefaultBackAlpha));
  // The slider takes the box's value rather than the stored one, so both hold the clamped number,
  // and the slider's handler then finds them equal. For example, a stored 300 leaves both at 255.
  FtrkTrans->setValue(FedtTrans->AsInteger());
  FpbSample->update();
}

// Writes what the controls show; the opacity comes from the box, which the slider keeps in step.
void TfrmOption::btnOkClick() {
  FStore.WriteColor(kOptions, kBandColor, FcmbRubber->Selected());
  FStore.WriteColor(kOptions, kBackColor, FcmbBackColor->Selected());
  FStore.WriteInt(kOptions, kBackAlpha, FedtTrans->AsInteger());
}

// Only the colour changed, so the opacity controls need no syncing.
void TfrmOption::cmbBackColorChange() { FpbSample->update(); }

// The two handlers below compare before they set, so neither calls the other back again.
void TfrmOption::trkTransChange() {
  if (FedtTrans->AsInteger() == FtrkTrans->value()) return;
  FedtTrans->SetAsInteger(FtrkTrans->value());
  FpbSample->update();
}

void TfrmOption::edtTransChange() {
  if (FedtTrans->AsInteger() == FtrkTrans->value()) return;
  FtrkTrans->setValue(FedtTrans->AsInteger());
  FpbSample->update();
}

// The selected colour and the box's opacity, combined by PackBackColor into the value that
// QColor::fromRgba reads as 0xAARRGGBB.
uint32_t TfrmOption::SampleColor() const {
  return PackBackColor(FcmbBackColor->Selected(), FedtTrans->AsInteger());
}

// Fills the whole paint box; over the panel's checkerboard, an opacity below 255 lets the squares
// show through.
void TfrmOption::pbSamplePaint(QPainter& Painter) {
  Painter.fillRect(QRectF(0, 0, FpbSample->width(), FpbSample->height()),
                   QColor::fromRgba(SampleColor()));
}
