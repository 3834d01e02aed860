#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>

#include "ErrorGuard.h"
#include "ProgramAbout.h"
#include "TwainUtils.h"
#include "TGPBitmap.h"
#include "VersionRecord.h"
#include "untMain.h"

int main(int argc, char* argv[]) {
  // Past a file-size limit a write fails and is reported like a full disk, instead of the
  // signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every argument is a picture to open: Qt sees none of them, so that its own options (-style,
  // -platform, …) cannot take a file name for their value. Qt reads its settings from the
  // environment (QT_QPA_PLATFORM, QT_STYLE_OVERRIDE) instead.
  QStringList pictures;
  for (int i = 1; i < argc; ++i) pictures << QString::fromLocal8Bit(argv[i]);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Levelora"));
  QApplication::setApplicationVersion(TVersionRecord::Program().Value(TVersionKey::FileVersion));
  // Ties the windows to the launcher and its icon.
  QApplication::setDesktopFileName(QStringLiteral(LEVELORA_APP_ID));
  QApplication::setWindowIcon(ProgramIcon());

  // Qt's own dialogs and buttons speak the program's language.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  int result = 0;
  RunGuarded([&] {
    {
      TfrmMain window(pictures);
      // Settings lost at exit are a failure a script or a session manager must see.
      window.SetOnSettingsNotWritten([&] { result = 1; });
      window.show();
      result = QApplication::exec();
    }
    // The scanner session closes after every window that might have used it.
    ReleaseSharedTwain();
  });
  return result;
}
