#include "DecoderWarnings.h"

#include <QLoggingCategory>
#include <cstring>
#include <mutex>

namespace imaging {
namespace {

// The JPEG plugin's category: it logs what libjpeg warns about.
bool IsJpegCategory(const char* category) {
  return category != nullptr && std::strcmp(category, "qt.gui.imageio.jpeg") == 0;
}

// The warnings that mean damaged data, not merely an odd but whole file (an unknown JFIF
// revision, an Adobe colour transform).
bool MeansDamage(const QString& message) {
  return message.startsWith(QLatin1StringView("Corrupt JPEG data")) ||
         message.startsWith(QLatin1StringView("Premature end of JPEG file")) ||
         message.startsWith(QLatin1StringView("Inconsistent progression sequence"));
}

thread_local TDecoderWarnings* tCurrent = nullptr;
QtMessageHandler gPreviousHandler = nullptr;
QLoggingCategory::CategoryFilter gPreviousFilter = nullptr;

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (IsJpegCategory(context.category)) {
    if (tCurrent != nullptr) {
      if (MeansDamage(message)) tCurrent->Note(message);
      return;
    }
    // Outside a decode only what the category shows by default reaches the log.
    if (type == QtDebugMsg || type == QtInfoMsg) return;
  }
  // Qt hands back its default handler when no other was installed.
  gPreviousHandler(type, context, message);
}

// The plugin logs damaged data below the levels shown by default: every level of its category
// is let through to the handler.
void Filter(QLoggingCategory* category) {
  if (gPreviousFilter != nullptr) gPreviousFilter(category);
  if (IsJpegCategory(category->categoryName())) {
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg})
      category->setEnabled(type, true);
  }
}

void InstallOnce() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    gPreviousHandler = qInstallMessageHandler(Handler);
    gPreviousFilter = QLoggingCategory::installFilter(Filter);
  });
}

}  // namespace

TDecoderWarnings::TDecoderWarnings() : FOuter(tCurrent) {
  InstallOnce();
  tCurrent = this;
}

TDecoderWarnings::~TDecoderWarnings() { tCurrent = FOuter; }

}  // namespace imaging
