#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

// Scanned-like pages drawn with the installed fonts and turned with the program's own kernel,
// for measuring the tilt measurement: every page knows its true tilt.
namespace tiltpages {

enum class TContent {
  LatinText,         // paragraphs under a heading, 8 to 12 points
  JapaneseText,      // horizontal lines of kana and kanji
  VerticalJapanese,  // columns set from right to left
  Table,             // ruled cells with short entries
  RuledForm,         // labels on evenly ruled lines and boxes
  PhotoWithCaption,  // one large photo, a caption, a few lines
  Figure,            // a chart with axes, bars and a curve beside text
  PhotoAlone,        // a photo filling most of the page, a one-line caption
  // Pages that tell their tilt only weakly:
  OneLine,     // a single short line of text on an empty page
  FaintPhoto,  // a pale photo without a caption, its edge barely darker than the paper
};

struct TScan {
  TContent Content = TContent::LatinText;
  int Dpi = 150;
  double Tilt = 0;                // degrees, clockwise on the screen
  double PageMm[2] = {148, 210};  // paper size, A5 unless told
  QRgb Lid = 0xFFFFFFFF;          // the scanner lid around the paper
  double Blur = 0;                // Gaussian sigma in pixels
  double Noise = 0;               // sensor noise, standard deviation in grey levels
  int JpegQuality = 0;            // 0: no JPEG round trip
  std::uint32_t Seed = 1;
};

// A name for the case, for failure messages.
QString Describe(const TScan& scan);

// The page drawn level, then turned by scan.Tilt around the middle of a frame a little larger
// than the paper, on the lid; then blurred, noised and passed through JPEG as asked.
QImage Scanned(const TScan& scan);

// The picture turned clockwise by degrees around the middle of a frame larger by a twenty-fifth
// of its width on every side, on the lid, by the program's own drawing kernel.
QImage TurnedOnLid(const QImage& page, double degrees, QRgb lid);

enum class TStructureless {
  Clouds,
  WhiteNoise,
  Blank,
  Gradient,
  CloudsJpeg,
  GreyNoise,
  Blobs,
  Dust
};

// A picture without lines to tell a tilt by.
QImage Structureless(TStructureless kind, int width, int height, std::uint32_t seed);

}  // namespace tiltpages
