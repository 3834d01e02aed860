/*
 * Gives SANE and the TWAIN manager private configuration folders, runs a loopback saned for the
 * network tests, and answers the manager's dialogs from timers while the call under test is still
 * running. WriteSaneConfig builds a folder from the system test.conf defaults plus overrides.
 * TSaneTestBackend points SANE_CONFIG_DIR and XDG_CONFIG_HOME at its temporary folder for as long
 * as it lives. TSanedServer takes a lock shared between processes, checks the port is free, starts
 * saned in its own process group and polls until the port accepts; Stop signals the whole group.
 * WhenShown polls the top-level widgets and runs its work once the named one is visible.
 */
#include <QMessageBox>
#include <QTest>
#include <QPushButton>
#include <QListWidget>
#include "SaneTestBackend.h"
#include "../AccessibleNames.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace {

// ASSERT_TRUE in a void helper only returns from this helper on failure; the calling test goes on,
// with the failure recorded.
void WriteFile(const QString& Name, const QByteArray& Text) {
  QFile file(Name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Name.toStdString();
  file.write(Text);
}

// saned's address: the loopback only, never a network others can reach.
constexpr const char* ServerAddress = "127.0.0.1";
constexpr uint16_t SanePort = 6566;

// True when a TCP connect to the loopback port succeeds. It is used both to refuse to start when
// some other program holds the port and to wait until saned is ready. The probe socket is closed
// in both cases.
bool SomethingListens() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(SanePort);
  inet_pton(AF_INET, ServerAddress, &address.sin_addr);
  const bool listens = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(probe);
  return listens;
}

}  // namespace

// A setting's name is its first space-separated word. Every default line with that name is removed
// and the setting is appended at the end, so "mode Color" replaces a default "mode Gray" line. A
// name the defaults lack is just appended.
void WriteSaneConfig(const QString& Folder, const QByteArray& Backends,
                     const QStringList& Settings) {
  QFile defaults(QStringLiteral("/etc/sane.d/test.conf"));
  EXPECT_TRUE(defaults.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(defaults.readAll()).split(QLatin1Char('\n'));
  for (const QString& setting : Settings) {
    const QString name = setting.section(QLatin1Char(' '), 0, 0);
    lines.removeIf(
        [&](const QString& Line) { return Line.section(QLatin1Char(' '), 0, 0) == name; });
    lines << setting;
  }
  WriteFile(Folder + QStringLiteral("/test.conf"), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
  WriteFile(Folder + QStringLiteral("/dll.conf"), Backends);
}

// The files are written before the variables are set, and both must be in place before a TTwain
// starts SANE, which reads them only when it starts.
TSaneTestBackend::TSaneTestBackend(const QStringList& Settings, const QByteArray& Backends) {
  WriteSaneConfig(FFolder.path(), Backends, Settings);
  qputenv("SANE_CONFIG_DIR", FFolder.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", FFolder.filePath(QStringLiteral("config")).toLocal8Bit());
}

// Both variables are removed, not restored, so a later test reads the system configuration unless
// it sets its own.
TSaneTestBackend::~TSaneTestBackend() {
  qunsetenv("SANE_CONFIG_DIR");
  qunsetenv("XDG_CONFIG_HOME");
}

// Only dll.conf changes; test.conf keeps the settings given to the constructor.
void TSaneTestBackend::SetBackends(const QByteArray& Backends) {
  WriteFile(FFolder.filePath(QStringLiteral("dll.conf")), Backends);
}

// Lies under the folder the constructor gave XDG_CONFIG_HOME.
QString TSaneTestBackend::ManagerSettings() const {
  return FFolder.filePath(QStringLiteral("config/Levelora/scanner.ini"));
}

// FClient offers only the net backend and sets this process's SANE_CONFIG_DIR. saned gets
// FServerFolder through its own environment instead.
TSanedServer::TSanedServer() : FClient({}, "net\n") {
  WriteSaneConfig(FServerFolder.path(), "test\n", {QStringLiteral("test-picture \"Color pattern\"")});
  // saned.conf lists the hosts saned serves; here that is only the loopback address.
  WriteFile(FServerFolder.filePath(QStringLiteral("saned.conf")), QByteArray(ServerAddress) + '\n');
  // A server that does not answer fails the connection within seconds, not minutes.
  WriteFile(FClient.Path() + QStringLiteral("/net.conf"),
            QByteArray("connect_timeout = 5\n") + ServerAddress + '\n');
  // O_CLOEXEC keeps saned from inheriting the descriptor, so a saned that lingers does not hold
  // the lock. The flock lasts until the destructor closes it.
  FLock = open("/tmp/levelora-twain-tests-saned.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
  const QDeadlineTimer lockDeadline(60'000);
  // A non-blocking attempt every 50 ms, for up to 60 s. On timeout FFailure is set and saned is
  // never started, so Running() is false.
  while (flock(FLock, LOCK_EX | LOCK_NB) != 0) {
    if (lockDeadline.hasExpired()) {
      FFailure = QStringLiteral("another test program kept the saned lock for a minute");
      return;
    }
    QThread::msleep(50);
  }
  // A listener already on the port would take the net backend's connections in place of this
  // saned.
  if (SomethingListens()) {
    FFailure = QStringLiteral("another program already listens on 127.0.0.1:6566");
    return;
  }
  FProcess.setProgram(QStringLiteral("/usr/sbin/saned"));
  // Standalone in the foreground, bound to the loopback address.
  FProcess.setArguments({QStringLiteral("-l"), QStringLiteral("-b"),
                         QString::fromLatin1(ServerAddress), QStringLiteral("-e")});
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("SANE_CONFIG_DIR"), FServerFolder.path());
  FProcess.setProcessEnvironment(environment);
  FProcess.setStandardOutputFile(QProcess::nullDevice());
  FProcess.setStandardErrorFile(QProcess::nullDevice());
  // saned serves each connection from a child of its own: one process group ends them all.
  FProcess.setChildProcessModifier([] { setpgid(0, 0); });
  Start();
}

TSanedServer::~TSanedServer() {
  Stop();
  if (FLock >= 0) close(FLock);
}

// Can run again after Stop, as the network tests do. It waits up to 5 s for the process, then
// polls the port every 20 ms for up to 10 s, and stops early if saned exits.
void TSanedServer::Start() {
  FProcess.start();
  if (!FProcess.waitForStarted(5000)) {
    FFailure = QStringLiteral("saned did not start: ") + FProcess.errorString();
    return;
  }
  const QDeadlineTimer deadline(10'000);
  while (!SomethingListens()) {
    if (deadline.hasExpired() || FProcess.state() != QProcess::Running) {
      FFailure = QStringLiteral("saned did not listen on 127.0.0.1:6566 within 10 s");
      Stop();
      return;
    }
    QThread::msleep(20);
  }
}

void TSanedServer::Stop() {
  if (FProcess.state() == QProcess::NotRunning) return;
  // The pid is read before any wait, because QProcess reports 0 once the process has finished.
  const pid_t group = static_cast<pid_t>(FProcess.processId());
  kill(-group, SIGTERM);
  if (!FProcess.waitForFinished(5000)) {
    kill(-group, SIGKILL);
    FProcess.waitForFinished(5000);
  }
  // The child serving a connection may outlive its parent for a moment.
  kill(-group, SIGKILL);
}

// The timer has no parent and is deleted with deleteLater once the widget is found. It fires every
// 10 ms only while an event loop runs, and polls until the widget appears. It is stopped before
// Work, so Work runs once even if Work itself runs the event loop.
void WhenShown(const QString& Name, std::function<void(QWidget*)> Work) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, Name, Work] {
    QWidget* widget = FindTopLevel<QWidget>(Name);
    if (widget == nullptr) return;
    timer->stop();
    timer->deleteLater();
    Work(widget);
  });
  timer->start();
}

// Listed is captured by reference and must outlive the dialog. Row is an index into the dialog's
// list, taken after every entry has been copied.
void SelectRowWhenShown(QStringList& Listed, int Row) {
  WhenShown(QStringLiteral("SourceSelectDialog"), [&Listed, Row](QWidget* Dialog) {
    auto* list = Dialog->findChild<QListWidget*>(QStringLiteral("lstSources"));
    for (int i = 0; i < list->count(); ++i) Listed << list->item(i)->text();
    list->setCurrentRow(Row);
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("btnSelect")), Qt::LeftButton);
  });
}

// Before pressing OK, it also expects every accessible element of the box to have a name.
void ReadManagerMessage(QString& Text) {
  WhenShown(QStringLiteral("SourceManagerMessage"), [&Text](QWidget* Box) {
    Text = static_cast<QMessageBox*>(Box)->text();
    EXPECT_EQ(UnnamedAccessibles(Box), QStringList());
    static_cast<QMessageBox*>(Box)->accept();
  });
}
