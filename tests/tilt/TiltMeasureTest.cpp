#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

#include "TiltMeasure.h"
#include "TiltPages.h"

using namespace tiltpages;

namespace {

// Every kind of page under every kind of scan: 100 to 300 dpi, white to dark lids, blur, sensor
// noise, JPEG down to quality 60, tilts spread over ±15°.
std::vector<TScan> GeneratedSet() {
  const TContent contents[] = {TContent::LatinText,        TContent::JapaneseText,
                               TContent::VerticalJapanese, TContent::Table,
                               TContent::RuledForm,        TContent::PhotoWithCaption,
                               TContent::Figure,           TContent::PhotoAlone};
  const QRgb lids[] = {0xFFFFFFFF, 0xFF202020, 0xFF808080, 0xFF505860};
  std::mt19937 random(16);
  std::vector<TScan> set;
  for (int i = 0; i < 32; ++i) {
    TScan scan;
    scan.Content = contents[i % 8];
    scan.Dpi = (i / 8) % 2 ? 100 + 50 * (i % 3) : 150 + 75 * (i % 3);
    scan.Tilt = std::uniform_real_distribution(-15.0, 15.0)(random);
    scan.Lid = lids[(i / 3) % 4];
    scan.Blur = i % 5 == 1 ? 1.2 : (i % 5 == 3 ? 0.6 : 0);
    scan.Noise = (i % 4) * 2.5;
    scan.JpegQuality = i % 3 == 0 ? 60 : (i % 3 == 1 ? 85 : 0);
    scan.Seed = 100 + i;
    // The finest scans are of smaller paper, to keep the run short.
    if (scan.Dpi >= 300) scan.PageMm[0] = 105, scan.PageMm[1] = 148;
    set.push_back(scan);
  }
  // Above, a kind of page always gets the same noise; here each gets the noise it lacked there,
  // at the full ±15°, on the darkest and a mid lid.
  for (int k = 0; k < 8; ++k) {
    TScan scan;
    scan.Content = contents[k];
    scan.Dpi = (const int[]){100, 150, 200, 300}[k % 4];
    scan.Tilt = k % 2 ? -15 : 15;
    scan.Lid = k % 2 ? 0xFF808080 : 0xFF202020;
    scan.Blur = k % 3 == 0 ? 1.2 : 0;
    scan.Noise = 7.5 - (k % 4) * 2.5;
    scan.JpegQuality = k % 2 ? 60 : 0;
    scan.Seed = 200 + k;
    if (scan.Dpi >= 300) scan.PageMm[0] = 105, scan.PageMm[1] = 148;
    set.push_back(scan);
  }
  return set;
}

// Pages that tell their tilt only weakly: one short line of words, or a pale photo whose edge is
// barely darker than the paper, on white and light lids (a dark lid would show the paper's edges).
std::vector<TScan> SparseSet() {
  std::mt19937 random(17);
  std::vector<TScan> set;
  for (int i = 0; i < 16; ++i) {
    TScan scan;
    scan.Content = i % 2 ? TContent::OneLine : TContent::FaintPhoto;
    scan.Dpi = (const int[]){100, 150, 200, 300}[i / 2 % 4];
    scan.Tilt = std::uniform_real_distribution(-15.0, 15.0)(random);
    scan.Lid = i / 8 ? 0xFFE0E0E0 : 0xFFFFFFFF;
    scan.Blur = i % 3 == 1 ? 1.2 : 0;
    scan.Noise = (i % 3) * 2.5;
    scan.JpegQuality = i % 4 == 1 ? 60 : 0;
    scan.Seed = 300 + i;
    if (scan.Dpi >= 300) scan.PageMm[0] = 105, scan.PageMm[1] = 148;
    set.push_back(scan);
  }
  return set;
}

struct Measured {
  TScan Scan;
  std::optional<tilt::TTilt> Tilt;
};

std::vector<Measured> MeasuredPages(const std::vector<TScan>& set) {
  std::vector<Measured> pages;
  for (const TScan& scan : set) pages.push_back({scan, tilt::MeasureTilt(Scanned(scan))});
  return pages;
}

// Each set is measured once for all the tests that look at it.
const std::vector<Measured>& GeneratedPages() {
  static const std::vector<Measured> pages = MeasuredPages(GeneratedSet());
  return pages;
}
const std::vector<Measured>& SparsePages() {
  static const std::vector<Measured> pages = MeasuredPages(SparseSet());
  return pages;
}

// The median, 95th percentile and largest of the errors, sorted in place.
struct Figures {
  double Median, Percentile95, Largest;
};

Figures FiguresOf(std::vector<double>& errors) {
  std::sort(errors.begin(), errors.end());
  return {errors[errors.size() / 2], errors[(errors.size() * 95 + 99) / 100 - 1], errors.back()};
}

double Error(const std::optional<tilt::TTilt>& tilt, double truth) {
  return tilt ? std::abs(tilt->Angle - truth) : HUGE_VAL;
}

TEST(TiltMeasure, GeneratedPagesAreMeasuredWellBelowATenthOfADegree) {
  std::vector<double> errors;
  std::map<QString, std::vector<double>> byKind;
  for (const auto& [scan, tilt] : GeneratedPages()) {
    const double error = Error(tilt, scan.Tilt);
    EXPECT_LE(error, 0.15) << qPrintable(Describe(scan));
    errors.push_back(error);
    byKind[Describe(scan).section(' ', 0, 0)].push_back(error);
  }
  for (auto& [kind, kindErrors] : byKind) {
    const Figures figures = FiguresOf(kindErrors);
    std::printf("%-14s %zu pages: median %.4f°, largest %.4f°\n", qPrintable(kind),
                kindErrors.size(), figures.Median, figures.Largest);
  }
  const Figures figures = FiguresOf(errors);
  std::printf("errors over %zu pages: median %.4f°, 95th percentile %.4f°, largest %.4f°\n",
              errors.size(), figures.Median, figures.Percentile95, figures.Largest);
  EXPECT_LE(figures.Median, 0.02) << "median";
  EXPECT_LE(figures.Percentile95, 0.05) << "95th percentile";
}

// The confidence a --min-confidence would be set to, to turn the pages full of lines and leave
// the ones with a single short line or a faint edge as they are.
constexpr double kSure = 0.8;

TEST(TiltMeasure, ConfidenceRanksPagesFullOfLinesAboveSparseAndFaintOnes) {
  std::vector<double> rich, sparse;
  for (const auto& [scan, tilt] : GeneratedPages()) {
    ASSERT_TRUE(tilt) << qPrintable(Describe(scan));
    EXPECT_GE(tilt->Confidence, kSure) << qPrintable(Describe(scan));
    rich.push_back(tilt->Confidence);
  }
  for (const auto& [scan, tilt] : SparsePages()) {
    // A page that tells no tilt at all is the least sure of all.
    const double confidence = tilt ? tilt->Confidence : 0;
    EXPECT_LT(confidence, kSure) << qPrintable(Describe(scan));
    EXPECT_GE(confidence, 0);
    sparse.push_back(confidence);
  }
  std::sort(rich.begin(), rich.end());
  std::sort(sparse.begin(), sparse.end());
  std::printf(
      "confidence: %zu full pages %.3f to %.3f (median %.3f), %zu sparse pages %.3f to "
      "%.3f (median %.3f)\n",
      rich.size(), rich.front(), rich.back(), rich[rich.size() / 2], sparse.size(), sparse.front(),
      sparse.back(), sparse[sparse.size() / 2]);
  EXPECT_GE(rich[rich.size() / 2], 0.95) << "a page full of lines is told surely";
  EXPECT_LE(sparse[sparse.size() / 2], 0.5) << "a single line or a faint edge is not";
}

TEST(TiltMeasure, PicturesWithoutLinesTellNoTilt) {
  const TStructureless kinds[] = {TStructureless::Clouds,     TStructureless::WhiteNoise,
                                  TStructureless::Blank,      TStructureless::Gradient,
                                  TStructureless::CloudsJpeg, TStructureless::GreyNoise,
                                  TStructureless::Blobs,      TStructureless::Dust};
  for (auto kind : kinds) {
    const auto tilt = tilt::MeasureTilt(Structureless(kind, 1200, 900, 7));
    EXPECT_FALSE(tilt) << "kind " << int(kind) << " gave " << tilt->Angle;
  }
}

// A level page of horizontal text, small enough to measure quickly.
QImage LevelText() {
  TScan scan;
  scan.Content = TContent::LatinText;
  scan.Dpi = 100;
  scan.Seed = 3;
  return Scanned(scan);
}

// Quarter turns exactly, then the rest by the kernel.
QImage Turned(const QImage& image, double degrees) {
  const double quarters = std::round(degrees / 90);
  return TurnedOnLid(image.transformed(QTransform().rotate(quarters * 90)), degrees - quarters * 90,
                     0xFFFFFFFF);
}

TEST(TiltMeasure, ClockwiseIsPositiveAndAQuarterTurnChangesNothing) {
  const QImage level = LevelText();
  const struct {
    double turn, expected;
  } cases[] = {{0, 0}, {4, 4}, {-4, -4}, {90, 0}, {-90, 0}, {94, 4}, {44, 44}, {46, -44}};
  for (const auto& c : cases) {
    const auto tilt = tilt::MeasureTilt(Turned(level, c.turn));
    EXPECT_LE(Error(tilt, c.expected), 0.05) << "turned by " << c.turn;
  }
}

TEST(TiltMeasure, EveryPixelFormatGivesTheSameAngle) {
  const QImage picture = Turned(LevelText(), -7);
  const auto reference = tilt::MeasureTilt(picture);
  ASSERT_TRUE(reference);
  const QImage::Format formats[] = {
      QImage::Format_RGB32,  QImage::Format_Grayscale8,           QImage::Format_Indexed8,
      QImage::Format_RGB888, QImage::Format_ARGB32_Premultiplied, QImage::Format_Grayscale16};
  for (auto format : formats) {
    const auto tilt = tilt::MeasureTilt(picture.convertToFormat(format));
    EXPECT_LE(Error(tilt, reference->Angle), 0.01) << "format " << int(format);
  }
  // Transparent paper reads as white: the text shows through as on the opaque picture.
  QImage clear(picture.size(), QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      clear.setPixel(x, y, qRgba(0, 0, 0, 255 - qGray(picture.pixel(x, y))));
  EXPECT_LE(Error(tilt::MeasureTilt(clear), reference->Angle), 0.01);
}

TEST(TiltMeasure, TinyAndEmptyPicturesTellNoTilt) {
  EXPECT_FALSE(tilt::MeasureTilt(QImage()));
  for (QSize size : {QSize(1, 1), QSize(4, 3), QSize(3, 400), QSize(30, 20)}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, size.width(), size.height() / 2, Qt::black);
    EXPECT_FALSE(tilt::MeasureTilt(image)) << size.width() << "x" << size.height();
  }
}

}  // namespace
