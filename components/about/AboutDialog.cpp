/*
 * Builds, fills, places and runs the modal about box, then lets go of it. Execute creates the box,
 * and FillBox writes each field from the version record or from the dialog's own property, as
 * FAppDataOptions chooses per field. PlaceBox then centres the box over the owner window or the
 * screen. While Execute runs, FAboutBox points at the box, so the text and icon setters also push
 * their new values into it; at other times they only store them. The three link labels report to
 * LinkDispatch, which hands FOnLink the Link flag by reference.
 */
#include "AboutDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <memory>

#include "AboutBoxUnit.h"
#include "ErrorGuard.h"

namespace {

// Edge length of the square pixmap that ShowIcon asks FIcon for.
constexpr int kIconSize = 48;

// Turns a label into a link; labels left alone keep the box's settings and stay inert.
void MakeLink(TFocusLabel* Label) {
  Label->SetLinking(true);
  Label->SetFontChange(true);
  Label->SetFocusedCursor(Qt::PointingHandCursor);
}

// The link text is stored even when IsLink is false; a label only opens it once linking is on.
void ApplyLinkLabel(TFocusLabel* Label, const QString& Caption, const QString& LinkText,
                    const QString& Hint, bool IsLink) {
  Label->setText(Caption);
  Label->SetLinkText(LinkText);
  Label->setToolTip(Hint);  // an empty tool tip is not shown
  if (IsLink) MakeLink(Label);
}

// The name and version lines size themselves to their text.
void SetAutoSizedText(QLabel* Label, const QString& Text) {
  Label->setText(Text);
  Label->adjustSize();
}

}  // namespace

// Every Get... accessor reads from this record, so it decides what the aoXxx options show.
TAboutDialog::TAboutDialog(QObject* Owner, TVersionRecord VersionRecord)
    : QObject(Owner), FVersionRecord(std::move(VersionRecord)) {}

bool TAboutDialog::Execute() {
  auto* window = qobject_cast<QWidget*>(parent());
  // Parenting to window puts the box over that window; the unique_ptr alone deletes it when
  // Execute returns.
  auto box = std::make_unique<TAboutBoxForm>(window);
  // Set before FillBox and PlaceBox, which reach the box only through FAboutBox.
  FAboutBox = box.get();
  // Runs before the box is freed, whatever ends the call.
  const std::unique_ptr<TAboutDialog, void (*)(TAboutDialog*)> forget(this, [](TAboutDialog* d) {
    d->FShowing = false;
    // Declared after box, so this runs first; once the pointer is cleared, the setters stop
    // writing into a freed box.
    d->FAboutBox = nullptr;
  });
  FillBox();
  PlaceBox();
  // Showing turns true only when the box actually appears, so FOnShow can rely on Showing() and
  // AboutBox().
  box->SetOnShow([this] {
    FShowing = true;
    if (FOnShow) FOnShow(this);
  });
  // finished comes on every way the box closes, so FShowing drops before FOnClose runs.
  connect(box.get(), &QDialog::finished, this, [this] {
    FShowing = false;
    if (FOnClose) RunGuarded([this] { FOnClose(this); });
  });
  // The opener is replaced only when one was set; otherwise each label keeps its own default.
  for (TFocusLabel* label : {box->DescriptionLabel, box->SupportNameLabel, box->SupportURLLabel}) {
    label->SetOnLink([this](QObject* Sender, bool& Link) { LinkDispatch(Sender, Link); });
    if (FLinkOpener) label->SetOpener(FLinkOpener);
  }
  // exec blocks in a local event loop until the box closes; only QDialog::Accepted gives true.
  return box->exec() == QDialog::Accepted;
}

void TAboutDialog::FillBox() {
  ShowIcon();
  const auto uses = [this](TAppDataOption option) { return FAppDataOptions.Contains(option); };
  SetAutoSizedText(FAboutBox->ApplicationNameLabel,
                   uses(TAppDataOption::aoAppName) ? GetApplicationName() : FAppName);
  FAboutBox->CopyrightLabel->setText(uses(TAppDataOption::aoCopyright) ? GetCopyright()
                                                                       : FCopyright);
  // CRLF is tried first, so it gives one break rather than an empty line: "a\r\nb" splits into "a"
  // and "b".
  ShowComment(uses(TAppDataOption::aoComment)
                  ? GetComment().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))
                  : FUserComment);
  // Only the record's version gets the "Version " prefix; a value set through AppVersion is shown
  // as given.
  SetAutoSizedText(FAboutBox->VersionLabel, uses(TAppDataOption::aoVersion)
                                                ? QStringLiteral("Version ") + GetAppVersion()
                                                : FAppVersion);
  ApplyLinkLabels();
}

// The description label becomes a link through loComment and has no hint.
void TAboutDialog::ApplyLinkLabels() {
  const QString description =
      FAppDataOptions.Contains(TAppDataOption::aoDescription) ? GetFileDescription() : FDescription;
  ApplyLinkLabel(FAboutBox->DescriptionLabel, description, FDescLinkText, QString(),
                 FLinkOptions.Contains(TLinkOption::loComment));
  ApplyLinkLabel(FAboutBox->SupportNameLabel, FMakerNameCaption, FMakerNameLinkText, FMakerNameHint,
                 FLinkOptions.Contains(TLinkOption::loMakerName));
  ApplyLinkLabel(FAboutBox->SupportURLLabel, FMakerURLCaption, FMakerURLLinkText, FMakerURLHint,
                 FLinkOptions.Contains(TLinkOption::loMakerURL));
}

void TAboutDialog::ShowIcon() { FAboutBox->AppImage->setPixmap(FIcon.pixmap(kIconSize)); }

void TAboutDialog::ShowComment(const QStringList& Lines) {
  // Joined with LF, so the memo shows one line per list entry.
  FAboutBox->CommentMemo->setPlainText(Lines.join(u'\n'));
}

// Example: Area (0,0) 1000x800, ClientSize 300x200, Frame 8,30,8,8: outer 316x238, frame corner
// (342,281), result at (350,311) sized 300x200.
QRect CentredBoxGeometry(const QRect& Area, const QSize& ClientSize, const QMargins& Frame) {
  const QSize outer = ClientSize.grownBy(Frame);
  const QPoint frameCorner(Area.left() + (Area.width() - outer.width()) / 2,
                           Area.top() + (Area.height() - outer.height()) / 2);
  return QRect(frameCorner + QPoint(Frame.left(), Frame.top()), ClientSize);
}

void TAboutDialog::PlaceBox() {
  QWidget* window = FAboutBox->parentWidget();
  // An empty QRect is invalid, so with no screen found the box keeps the position Qt gives it.
  QRect area;
  if (FPosition == TDialogPosition::dpMainFormCenter && window)
    area = window->frameGeometry();
  else if (QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  // The box's frame is not known before it shows: it takes the frame of the window it stands
  // over, which the same desktop decorates alike.
  QMargins frame;
  if (window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    // Each margin is the gap between the window's outer frame and its client area, e.g. the title
    // bar height in top.
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  // Without a window the frame stays zero, and the client area itself is centred.
  if (area.isValid()) FAboutBox->setGeometry(CentredBoxGeometry(area, FAboutBox->size(), frame));
}

// The labels report by their place in the box which of the three links is about to open.
void TAboutDialog::LinkDispatch(QObject* Sender, bool& Link) {
  if (!FOnLink || !FAboutBox) return;
  // Any sender other than the description and maker-name labels counts as the URL label.
  TLinkOption label = TLinkOption::loMakerURL;
  if (Sender == FAboutBox->DescriptionLabel)
    label = TLinkOption::loComment;
  else if (Sender == FAboutBox->SupportNameLabel)
    label = TLinkOption::loMakerName;
  FOnLink(this, label, Link);
}

// The field always changes; the labels are rewritten only while a box exists.
void TAboutDialog::SetAndReapply(QString& Field, const QString& Value) {
  Field = Value;
  if (FAboutBox) ApplyLinkLabels();
}

// Written straight to the label even when aoAppName is set, so during Execute it replaces the
// record's name.
void TAboutDialog::SetAppName(const QString& Value) {
  FAppName = Value;
  if (FAboutBox) SetAutoSizedText(FAboutBox->ApplicationNameLabel, Value);
}

void TAboutDialog::SetAppVersion(const QString& Value) {
  // Shown as given, without the "Version " prefix FillBox adds to the record's version.
  FAppVersion = Value;
  if (FAboutBox) SetAutoSizedText(FAboutBox->VersionLabel, Value);
}

void TAboutDialog::SetCopyright(const QString& Value) {
  FCopyright = Value;
  if (FAboutBox) FAboutBox->CopyrightLabel->setText(Value);
}

void TAboutDialog::SetIcon(const QIcon& Value) {
  FIcon = Value;
  if (FAboutBox) ShowIcon();
}

void TAboutDialog::SetUserComment(const QStringList& Value) {
  FUserComment = Value;
  if (FAboutBox) ShowComment(Value);
}
