#pragma once

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>

// Writes a SANE configuration folder: dll.conf naming Backends, and the "test" backend's
// test.conf with the settings asked for. Setting lines such as "mode Color" replace the copied
// defaults of the same name.
void WriteSaneConfig(const QString& Folder, const QByteArray& Backends,
                     const QStringList& Settings = {});

// A SANE configuration folder offering only the "test" backend, with the settings a test asks
// for; SANE reads it from SANE_CONFIG_DIR when it starts. The manager's own settings file goes
// to a configuration folder of this object's too.
class TSaneTestBackend {
 public:
  explicit TSaneTestBackend(const QStringList& Settings = {}, const QByteArray& Backends = "test\n");
  ~TSaneTestBackend();

  QString Path() const { return FFolder.path(); }
  // Rewrites dll.conf, as installing a driver or plugging a scanner in changes what SANE finds.
  void SetBackends(const QByteArray& Backends);
  // The manager's settings file, where it keeps the chosen scanner.
  QString ManagerSettings() const;

 private:
  QTemporaryDir FFolder;
};

// saned on the loopback address serving the "test" backend from a configuration folder of its
// own, and the client's SANE configuration (through SANE_CONFIG_DIR) offering its devices
// through the "net" backend. saned listens on 127.0.0.1 at the standard port, which the net
// backend always uses; a lock file keeps two test programs from running one at the same time.
class TSanedServer {
 public:
  TSanedServer();
  ~TSanedServer();

  // False, with the reason in Failure, when the server could not be started.
  bool Running() const { return FFailure.isEmpty(); }
  const QString& Failure() const { return FFailure; }
  void Start();
  // Ends saned and the connection it serves, as a network failure or a switched-off host does.
  void Stop();

 private:
  QTemporaryDir FServerFolder;
  TSaneTestBackend FClient;
  int FLock = -1;
  QProcess FProcess;
  QString FFailure;
};

// The visible top-level widget of that object name, or null.
template <typename T>
T* FindTopLevel(const QString& Name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->objectName() == Name) return qobject_cast<T*>(widget);
  return nullptr;
}

// Runs Work once a visible top-level widget of that name appears (the manager's and the
// source's dialogs come up inside the call under test).
void WhenShown(const QString& Name, std::function<void(QWidget*)> Work);

// When the source-selection dialog comes up, its entries go to Listed, then the row is chosen
// and 選択 clicked, as a user does.
void SelectRowWhenShown(QStringList& Listed, int Row);

// When the manager's own message comes up, its text goes to Text and OK is pressed.
void ReadManagerMessage(QString& Text);
