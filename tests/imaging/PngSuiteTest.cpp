// Every picture of the PNG conformance suite in tests/fixtures/pngsuite decodes with the
// transparency a reference decoder reads from it, and an interlaced file gives the same pixels as
// its plain twin.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>

#include "TGPBitmap.h"

namespace imaging {
namespace {

const QString kSuite = QStringLiteral(LEVELORA_FIXTURES "/pngsuite");

struct Reference {
  int transparent;
  double meanAlpha;
};

QHash<QString, Reference> References() {
  QFile file(kSuite + "/alpha-reference.txt");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QHash<QString, Reference> references;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (line.startsWith('#') || fields.size() != 3) continue;
    references.insert(QString::fromLatin1(fields[0]), {fields[1].toInt(), fields[2].toDouble()});
  }
  return references;
}

QImage Decoded(const QString& name) {
  const auto bitmap = TGPBitmap::FromFile(kSuite + "/" + name);
  return bitmap ? bitmap->Image().convertToFormat(QImage::Format_ARGB32) : QImage();
}

TEST(PngSuite, EveryFileDecodesWithTheReferenceTransparency) {
  const QHash<QString, Reference> references = References();
  const QStringList files = QDir(kSuite).entryList({"*.png"}, QDir::Files);
  ASSERT_EQ(files.size(), 60);
  ASSERT_EQ(references.size(), files.size());
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const QImage image = Decoded(name);
    ASSERT_EQ(image.size(), QSize(32, 32));
    int transparent = 0;
    double alpha = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int a = qAlpha(image.pixel(x, y));
        transparent += a == 0;
        alpha += a / 255.0;
      }
    // 16-bit alpha may round to eight bits one step apart from the reference.
    EXPECT_NEAR(transparent, references[name].transparent, 8);
    EXPECT_NEAR(alpha / 1024, references[name].meanAlpha, 0.002);
  }
}

TEST(PngSuite, InterlacedFilesMatchTheirPlainTwins) {
  for (const QString& name : QDir(kSuite).entryList({"i*.png"}, QDir::Files)) {
    const QImage interlaced = Decoded(name), plain = Decoded(name.mid(1));
    ASSERT_FALSE(plain.isNull()) << name.toStdString();
    EXPECT_EQ(interlaced, plain) << name.toStdString();
  }
}

}  // namespace
}  // namespace imaging
