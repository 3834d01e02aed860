#include <sys/stat.h>

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "MainHarness.h"

namespace {

class DropTest : public MainTest {
 protected:
  // Drags Urls over the middle of the frame's client area and drops them there, as the window
  // system delivers a drop: an enter that must be accepted, then the drop to the widget that took
  // the enter. Returns whether the drag was accepted.
  bool Drop(const QList<QUrl>& Urls) {
    QWidget* target = Main->MdiArea()->viewport();
    const QPoint at = target->rect().center();
    QMimeData data;
    data.setUrls(Urls);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    Idle();
    return drop.isAccepted();
  }
  static QList<QUrl> Urls(const QStringList& Files) {
    QList<QUrl> urls;
    for (const QString& f : Files) urls << QUrl::fromLocalFile(f);
    return urls;
  }
};

TEST_F(DropTest, DroppedPicturesOpenInOrderAndTheRestIsPassedOverSilently) {
  const QString a = WriteImage("a.png");
  const QString b = WriteImage("b.JPEG", QSize(30, 20), "JPEG");
  const QString notes = File("notes.txt");
  QFile(notes).open(QIODevice::WriteOnly);
  const QString text = File("text.png");
  QFile fake(text);
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("plain text, not a picture");
  fake.close();
  QDir(Dir.path()).mkdir("folder.png");
  ASSERT_EQ(mkfifo(QFile::encodeName(File("pipe.png")).constData(), 0600), 0);
  Start();

  EXPECT_TRUE(Drop(Urls({a, File("folder.png"), File("pipe.png"), notes, text,
                         File("missing.gif"), b})));
  ExpectOpenedLastInFront({"a.png", "b.JPEG"}, b);
}

TEST_F(DropTest, ADropOverAnEditorOpensBesideIt) {
  const QString a = WriteImage("a.png");
  const QString b = WriteImage("b.bmp", QSize(20, 20), "BMP");
  TfrmMain& main = Start({a});
  ASSERT_EQ(EditorCount(), 1);
  // Over the picture itself: the editor's widgets take no drops, so the frame does.
  QWidget* picture = Active()->widget();
  QMimeData data;
  data.setUrls(Urls({b}));
  const QPoint at = picture->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picture, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picture, &drop);
  Idle();
  EXPECT_EQ(EditorCount(), 2);
  EXPECT_EQ(Active()->windowTitle(), "b.bmp");
  EXPECT_EQ(main.MdiArea()->subWindowList().size(), 2);
}

TEST_F(DropTest, ADragWithoutLocalFilesIsRefused) {
  Start();
  EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://levelora.example.org/a.png"))}));
  EXPECT_FALSE(Drop({}));
  EXPECT_EQ(EditorCount(), 0);
  EXPECT_TRUE(Errors.isEmpty());
}

}  // namespace
