// Every picture of the PNG conformance suite in tests/fixtures/pngsuite decodes with the
// transparency and the colours other decoders read from it, and an interlaced file gives the same
// pixels as its plain twin.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <cmath>
#include <vector>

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

// The colour reference (written by make-colour-reference with Pillow): for each 4 x 4 block, the
// mean red, green and blue times alpha and the mean alpha, on the 0 to 255 scale.
std::vector<double> ColourBlocks(const QImage& image) {
  std::vector<double> blocks;
  for (int by = 0; by < image.height(); by += 4)
    for (int bx = 0; bx < image.width(); bx += 4) {
      double sums[4] = {};
      for (int y = by; y < by + 4; ++y)
        for (int x = bx; x < bx + 4; ++x) {
          const QRgb pixel = image.pixel(x, y);
          const double weight = qAlpha(pixel) / 255.0;
          sums[0] += qRed(pixel) * weight;
          sums[1] += qGreen(pixel) * weight;
          sums[2] += qBlue(pixel) * weight;
          sums[3] += qAlpha(pixel);
        }
      for (const double sum : sums) blocks.push_back(sum / 16);
    }
  return blocks;
}

TEST(PngSuite, EveryPlainFileDecodesToTheReferenceColours) {
  QFile file(kSuite + "/colour-reference.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  int checked = 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (line.startsWith('#') || fields.size() < 2) continue;
    const QString name = QString::fromLatin1(fields[0]);
    SCOPED_TRACE(name.toStdString());
    const QImage image = Decoded(name);
    ASSERT_EQ(image.size(), QSize(32, 32));
    const std::vector<double> blocks = ColourBlocks(image);
    ASSERT_EQ(qsizetype(blocks.size()), fields.size() - 1);
    double worst = 0;
    qsizetype worstAt = 0;
    for (qsizetype i = 0; i < qsizetype(blocks.size()); ++i) {
      const double apart = std::abs(blocks[i] - fields[i + 1].toDouble());
      if (apart > worst) {
        worst = apart;
        worstAt = i;
      }
    }
    // Pillow takes the high byte of a 16-bit sample where the program rounds it: a block's mean
    // may be a fraction of a step apart.
    EXPECT_LE(worst, 1.0) << "block " << worstAt / 4 << " channel " << "RGBA"[worstAt % 4];
    ++checked;
  }
  // Every file that is not the interlaced twin of another.
  EXPECT_EQ(checked, QDir(kSuite).entryList({"*.png"}, QDir::Files).size() / 2);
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
