#include "PictureDialogs.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <exception>
#include <memory>
#include <utility>

#include "BusyCursor.h"
#include "PictureFormats.h"
#include "PixelMemory.h"
#include "TGPBitmap.h"

namespace {

// Both dialogs offer what the table of picture formats holds.
const QList<imaging::TFileFilter> kOpenFilters = imaging::OpenFilters();
const QList<imaging::TFileFilter> kSaveFilters = imaging::SaveFilters();

constexpr int kPreviewSize = 200;
// Enough for an A4 page scanned at 600 dpi, with the decoder's own buffers.
constexpr std::size_t kPreviewMemory = std::size_t(256) << 20;

}  // namespace

TPictureFileDialog::TPictureFileDialog(QWidget* Owner, const QList<imaging::TFileFilter>& Filters,
                                       bool ForSaving)
    : FDialog(new QFileDialog(Owner)) {
  for (const imaging::TFileFilter& filter : Filters) {
    FFilters << filter.Caption;
    FPatterns << filter.Patterns.split(u';');
  }
  // Qt's own dialog, so that a preview pane can be added and tests can drive it.
  FDialog->setOption(QFileDialog::DontUseNativeDialog);
  FDialog->setNameFilters(FFilters);
  // A screen reader names a list box by the label it is labelled by and needs a name for the
  // pane of files; Qt gives the dialog neither.
  for (const auto& [label, list] :
       {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}})
    if (auto* caption = FDialog->findChild<QLabel*>(QLatin1String(label)))
      caption->setBuddy(FDialog->findChild<QWidget*>(QLatin1String(list)));
  if (auto* files = FDialog->findChild<QWidget*>(QStringLiteral("stackedWidget")))
    files->setAccessibleName(QStringLiteral("ファイルの一覧"));
  // The user's choice of filter reaches the dialog's file list first, then this.
  QObject::connect(FDialog, &QFileDialog::filterSelected, FDialog,
                   [this] { ApplyFilterPatterns(); });
  if (ForSaving) {
    FDialog->setAcceptMode(QFileDialog::AcceptSave);
    FDialog->setFileMode(QFileDialog::AnyFile);
    // The name that is finally written gets its extension after the dialog, so replacing a file
    // is confirmed by the caller for that name.
    FDialog->setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    FDialog->setAcceptMode(QFileDialog::AcceptOpen);
    FDialog->setFileMode(QFileDialog::ExistingFile);
  }
}

TPictureFileDialog::~TPictureFileDialog() = default;

bool TPictureFileDialog::Execute() {
  FDialog->selectNameFilter(FFilters.value(FFilterIndex - 1));
  ApplyFilterPatterns();
  FDialog->setDirectory(FInitialDir.isEmpty() ? QDir::currentPath() : FInitialDir);
  if (FFileName.isEmpty())
    ClearName();
  else
    FDialog->selectFile(QFileInfo(FFileName).fileName());
  if (FDialog->exec() != QDialog::Accepted || FDialog->selectedFiles().isEmpty()) return false;
  FFileName = FDialog->selectedFiles().constFirst();
  FFilterIndex = static_cast<int>(FFilters.indexOf(FDialog->selectedNameFilter())) + 1;
  if (FFilterIndex < 1) FFilterIndex = 1;
  return true;
}

void TPictureFileDialog::ApplyFilterPatterns() {
  // Qt splits a filter's patterns on spaces only, so "*.gif;*.png" would be one pattern that
  // matches nothing: the dialog's file list gets them one by one. Its matching ignores case, so
  // e.JPG is a picture too.
  const qsizetype index = FFilters.indexOf(FDialog->selectedNameFilter());
  if (auto* files = FDialog->findChild<QFileSystemModel*>(); files && index >= 0)
    files->setNameFilters(FPatterns.at(index));
}

void TPictureFileDialog::ClearName() {
  // selectFile ignores an empty name, and a file still selected in the view would be taken on
  // Enter: both are emptied here.
  for (auto* view : FDialog->findChildren<QAbstractItemView*>())
    if (view->objectName() == u"listView" || view->objectName() == u"treeView")
      view->clearSelection();
  if (auto* name = FDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* Owner)
    : TPictureFileDialog(Owner, kOpenFilters, false), FPreview(new QLabel) {
  Dialog()->setWindowTitle(QStringLiteral("画像を開く"));
  FPreview->setFixedSize(kPreviewSize, kPreviewSize);
  FPreview->setAlignment(Qt::AlignCenter);
  FPreview->setFrameShape(QFrame::StyledPanel);
  FPreview->setAccessibleName(QStringLiteral("プレビュー"));
  if (auto* grid = qobject_cast<QGridLayout*>(Dialog()->layout()))
    grid->addWidget(FPreview, 0, grid->columnCount(), grid->rowCount(), 1);
  QObject::connect(Dialog(), &QFileDialog::currentChanged, FPreview,
                   [this](const QString& path) { ShowPreview(path); });
}

void TOpenPictureDialog::ShowPreview(const QString& Path) {
  FPreview->clear();
  // Only a regular file is read: opening a pipe would wait for a writer for ever.
  if (!QFileInfo(Path).isFile()) return;
  try {
    const TBusyCursor busy;
    // The file is read as opening it would read it, within an allowance of its own: a hostile
    // or damaged file shows nothing, and browsing never takes the memory a picture might need.
    imaging::PixelMemory::TThreadAllowance allowance(kPreviewMemory);
    const std::unique_ptr<imaging::TGPBitmap> picture = imaging::TGPBitmap::FromFile(Path);
    if (!picture) return;
    const QSize size = picture->Image().size();
    const QSize shown =
        size.scaled(kPreviewSize - 4, kPreviewSize - 4, Qt::KeepAspectRatio).boundedTo(size);
    const QImage image =
        shown == size ? picture->Image() : imaging::ReducedForView(picture->Image(), shown);
    FPreview->setPixmap(QPixmap::fromImage(image));
  } catch (const std::exception&) {
    // Too large for a preview: the pane stays empty, and opening the file says why.
  }
}

TSavePictureDialog::TSavePictureDialog(QWidget* Owner)
    : TPictureFileDialog(Owner, kSaveFilters, true) {}
