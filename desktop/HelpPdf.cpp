// make-help-pdf SOURCE.html OUT.pdf: lays the help document out in the program's Japanese face and
// writes it as an A4 PDF with the fonts embedded. Pictures are looked up beside the source; a
// missing one fails the build rather than leaving a hole in the document.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

#include "Fonts.h"

namespace {

class THelpDocument : public QTextDocument {
 public:
  explicit THelpDocument(QString Folder) : FFolder(std::move(Folder)) {}
  QStringList Missing;

 protected:
  QVariant loadResource(int Type, const QUrl& Name) override {
    if (Type != QTextDocument::ImageResource) return QTextDocument::loadResource(Type, Name);
    const QImage image(FFolder + u'/' + Name.path());
    if (image.isNull()) Missing << Name.toString();
    return image;
  }

 private:
  QString FFolder;
};

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-help-pdf SOURCE.html OUT.pdf\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make-help-pdf: cannot read %s\n", argv[1]);
    return 1;
  }
  THelpDocument document(QFileInfo(source).absolutePath());
  // The program's Japanese faces, in points: the layout runs at the writer's resolution.
  QFont font = JapaneseFont({}, 14);
  font.setPointSizeF(10.5);
  document.setDefaultFont(font);
  // The source wraps its lines anywhere; HTML turns each break into a space, which Japanese does
  // not put between sentences, so a break after a Japanese character goes.
  static const QRegularExpression kJapaneseBreak(
      QStringLiteral("(?<=[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}])[ \\t]*\\n\\s*"));
  document.setHtml(QString::fromUtf8(file.readAll()).remove(kJapaneseBreak));

  QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
  writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
  writer.setCreator(QStringLiteral("Levelora"));
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
  document.print(&writer);
  if (!document.Missing.isEmpty()) {
    std::fprintf(stderr, "make-help-pdf: missing pictures: %s\n",
                 qPrintable(document.Missing.join(u", ")));
    QFile::remove(QString::fromLocal8Bit(argv[2]));
    return 1;
  }
  return 0;
}
