#include "DecoderWarnings.h"

#include <QLoggingCategory>
#include <cstring>
#include <mutex>

namespace imaging {
namespace {

// The categories under which the image plugins report damaged data.
bool IsDecoderCategory(const char* category) {
  return category != nullptr && std::strncmp(category, "qt.gui.imageio", 14) == 0;
}

thread_local TDecoderWarnings* tCurrent = nullptr;
QtMessageHandler gPreviousHandler = nullptr;
QLoggingCategory::CategoryFilter gPreviousFilter = nullptr;

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (IsDecoderCategory(context.category)) {
    if (tCurrent != nullptr) {
      tCurrent->Note(message);
      return;
    }
    // Outside a decode only what their categories show by default reaches the log.
    if (type == QtDebugMsg || type == QtInfoMsg) return;
  }
  if (gPreviousHandler != nullptr)
    gPreviousHandler(type, context, message);
  else
    qt_message_output(type, context, message);
}

// The plugins log damaged data below the levels shown by default: every level of their
// categories is let through to the handler.
void Filter(QLoggingCategory* category) {
  if (gPreviousFilter != nullptr) gPreviousFilter(category);
  if (IsDecoderCategory(category->categoryName())) {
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
