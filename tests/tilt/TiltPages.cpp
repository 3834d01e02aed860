/*
 * Draws synthetic scanner pages whose true tilt is known, plus pictures without lines, for tests
 * of tilt measurement. Scanned seeds one Mersenne Twister from scan.Seed and draws from it in a
 * fixed order: LevelPage lays out the content with the helper drawers, TurnedOnLid rotates the
 * page onto a lid-coloured frame, then Blur, AddNoise and ThroughJpeg run as asked. Because every
 * random choice comes from that one generator, a given TScan always yields the same image, but
 * adding, removing or reordering any draw changes every later page and its noise. The helper
 * drawers share one QPainter, so a pen, font or render hint one of them sets stays in force for
 * the next.
 */
#include "TiltPages.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>
#include <random>

#include "TGPBitmap.h"

namespace tiltpages {
namespace {

using Random = std::mt19937;

// Both bounds are inclusive, as with std::uniform_int_distribution, so Uniform(random, 0, 25) can
// return 25; low must not exceed high.
int Uniform(Random& random, int low, int high) {
  return std::uniform_int_distribution(low, high)(random);
}
// Real draws fall in the half-open range [low, high).
double Uniform(Random& random, double low, double high) {
  return std::uniform_real_distribution(low, high)(random);
}

// JapaneseRun indexes this string one UTF-16 unit at a time, so any character added here must lie
// in the Basic Multilingual Plane or it would be split into halves.
const QString kKana = QStringLiteral(
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "日本語文章傾補正画像読取書類縦横行列表写真説明会議資料報告年月日時間場所名前住所電話番号");
const char kLetters[] = "etaoinshrdlucmfwypvbgkqjxz";

QString LatinWord(Random& random) {
  QString word;
  // Words are 1 to 9 letters long.
  const int length = Uniform(random, 1, 9);
  // The first letter comes only from the first twelve entries (index modulo 12), later letters
  // from all 26; for example a first draw of 17 gives 17 % 12 = 5, which is 'n'.
  for (int i = 0; i < length; ++i) word += QChar(kLetters[Uniform(random, 0, 25) % (i ? 26 : 12)]);
  // About one word in seven starts with a capital.
  if (Uniform(random, 0, 6) == 0) word[0] = word[0].toUpper();
  return word;
}

QString JapaneseRun(Random& random, int length) {
  QString run;
  for (int i = 0; i < length; ++i) {
    // The upper bound of size minus one keeps the index inside kKana.
    run += kKana[Uniform(random, 0, int(kKana.size()) - 1)];
    // About one character in fifteen is followed by an ideographic comma, so the run is longer
    // than length by its commas and by the closing full stop.
    if (Uniform(random, 0, 14) == 0) run += QStringLiteral("、");
  }
  return run + QStringLiteral("。");
}

QFont FontOf(const QString& family, double points, int dpi, bool bold = false) {
  QFont font(family);
  // Points become pixels at 72 points per inch: 10 pt at 150 dpi is 1500 / 72 = 20.8, rounded to
  // 21 px. The 4 px floor keeps text drawable at very low resolutions.
  font.setPixelSize(std::max(4, int(std::lround(points * dpi / 72))));
  font.setBold(bold);
  return font;
}

// Lines of Latin text filling the box from its top; returns where the text ended.
int LatinParagraphs(QPainter& p, Random& random, const QRect& box, int dpi) {
  // LatinParagraphs draws the same number of random values on every call until its loop, which
  // matters because the caller's later drawing shares the generator.
  const QString family =
      Uniform(random, 0, 1) ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans");
  const double points = Uniform(random, 8.0, 12.0);
  p.setFont(FontOf(family, points, dpi));
  // Line height is 1.2 to 1.6 times the font's pixel size, computed from the point size rather
  // than from the font's metrics.
  const int lineHeight = int(std::lround(points * dpi / 72 * Uniform(random, 1.2, 1.6)));
  // drawText puts the baseline at y, so the first baseline sits one line below the top of the box.
  int y = box.top() + lineHeight;
  while (y < box.bottom()) {
    // A paragraph: full lines, then a shorter last line.
    const int lines = Uniform(random, 2, 8);
    for (int line = 0; line < lines && y < box.bottom(); ++line) {
      // Each paragraph's last line ends between 20% and 90% of the width: with a 600 px box and a
      // draw of 4, it stops at left + 240.
      const int right =
          line + 1 == lines ? box.left() + box.width() * Uniform(random, 2, 9) / 10 : box.right();
      QString text;
      // Words are appended until the text reaches the target width, so the string overshoots by up
      // to one word plus its space.
      while (p.fontMetrics().horizontalAdvance(text) < right - box.left())
        text += LatinWord(random) + ' ';
      // The last eight characters are dropped, keeping at least one, so lines end at ragged points
      // short of the overshoot.
      p.drawText(box.left(), y, text.left(std::max<qsizetype>(1, text.size() - 8)));
      y += lineHeight;
    }
    // Paragraphs are separated by half a line of extra space.
    y += lineHeight / 2;
  }
  // The returned y may lie past the box bottom, since the loop only stops once a baseline has
  // crossed it.
  return y;
}

void JapaneseLines(QPainter& p, Random& random, const QRect& box, int dpi) {
  const double points = Uniform(random, 8.0, 12.0);
  p.setFont(FontOf(QStringLiteral("IPAGothic"), points, dpi));
  const int size = p.font().pixelSize();
  const int lineHeight = int(size * Uniform(random, 1.4, 1.8));
  // perLine assumes each character is about one pixel size wide; the floor of 1 keeps narrow boxes
  // from giving zero.
  const int perLine = std::max(1, box.width() / size);
  for (int y = box.top() + size; y < box.bottom(); y += lineHeight) {
    // Three lines in four hold perLine - 1 characters and the rest are shorter, 3 to perLine - 1;
    // that second branch needs perLine of at least 4, or its bounds cross.
    const int length = Uniform(random, 0, 3) ? perLine - 1 : Uniform(random, 3, perLine - 1);
    // One line in six is indented by one character.
    p.drawText(box.left() + (Uniform(random, 0, 5) ? 0 : size), y, JapaneseRun(random, length));
  }
}

// Columns read from the right, each character under the one before.
void VerticalColumns(QPainter& p, Random& random, const QRect& box, int dpi) {
  const double points = Uniform(random, 8.0, 12.0);
  p.setFont(FontOf(QStringLiteral("IPAGothic"), points, dpi));
  const int size = p.font().pixelSize();
  // Columns are 1.5 to 1.9 character sizes apart.
  const int columnWidth = int(size * Uniform(random, 1.5, 1.9));
  // One character cell is held back at the foot of each column; the floor of 1 covers very short
  // boxes.
  const int perColumn = std::max(1, box.height() / size - 1);
  // The first column sits one character in from the right edge, and later columns step left until
  // they reach the left edge.
  for (int x = box.right() - size; x > box.left(); x -= columnWidth) {
    // The run also gains commas and a full stop, so it can be longer than perColumn; the y check
    // on the inner loop clips it at the box bottom.
    const int length = Uniform(random, 0, 3) ? perColumn : Uniform(random, 2, perColumn);
    const QString text = JapaneseRun(random, length);
    // One column in six starts one character lower.
    int y = box.top() + size + (Uniform(random, 0, 5) ? 0 : size);
    // Each character is drawn alone, one pixel size below the one before, and a comma or full stop
    // takes a cell like any other character.
    for (qsizetype i = 0; i < text.size() && y < box.bottom(); ++i, y += size)
      p.drawText(x, y, QString(text[i]));
  }
}

// box is taken by reference: after the heading, its top moves down so the caller's next drawer
// starts below it.
void Heading(QPainter& p, Random& random, QRect& box, int dpi, bool japanese) {
  // Headings are bold and 16 to 28 points.
  const double points = Uniform(random, 16.0, 28.0);
  p.setFont(FontOf(japanese ? QStringLiteral("IPAGothic") : QStringLiteral("DejaVu Sans"), points,
                   dpi, true));
  const int size = p.font().pixelSize();
  p.drawText(box.left(), box.top() + size,
             japanese ? JapaneseRun(random, Uniform(random, 4, 10))
                      : LatinWord(random) + ' ' + LatinWord(random) + ' ' + LatinWord(random));
  // The box loses twice the heading's pixel size: 20 pt at 150 dpi is 42 px, so the top moves down
  // 84 px.
  box.setTop(box.top() + size * 2);
}

void Table(QPainter& p, Random& random, const QRect& box, int dpi) {
  // Rows 6 to 20, columns 3 to 7.
  const int rows = Uniform(random, 6, 20), columns = Uniform(random, 3, 7);
  // Row height is capped at 0.3 inch, which is 45 px at 150 dpi, so short tables do not stretch to
  // fill the box.
  const int rowHeight = std::min(box.height() / rows, int(dpi * 0.3));
  // Integer division can leave a strip at the right of the box with no cell; the rules stop at
  // columns * columnWidth.
  const int columnWidth = box.width() / columns;
  // The pen is 1 px wide at 150 dpi and 2 px at 300 dpi. It stays set on the shared painter, so
  // text drawn after the table on the same page is black rather than the page's ink colour.
  p.setPen(QPen(Qt::black, std::max(1, dpi / 150)));
  p.setFont(FontOf(QStringLiteral("DejaVu Sans"), 9, dpi));
  for (int r = 0; r <= rows; ++r)
    p.drawLine(box.left(), box.top() + r * rowHeight, box.left() + columns * columnWidth,
               box.top() + r * rowHeight);
  for (int c = 0; c <= columns; ++c)
    p.drawLine(box.left() + c * columnWidth, box.top(), box.left() + c * columnWidth,
               box.top() + rows * rowHeight);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      p.drawText(box.left() + c * columnWidth + rowHeight / 4,
                 box.top() + r * rowHeight + rowHeight * 3 / 4,
                 QString::number(Uniform(random, 1, 99999)));
}

void RuledForm(QPainter& p, Random& random, const QRect& box, int dpi) {
  p.setFont(FontOf(QStringLiteral("IPAGothic"), 10, dpi));
  // Rules are 0.3 to 0.45 inch apart.
  const int spacing = int(dpi * Uniform(random, 0.3, 0.45));
  // This grey pen also colours the labels and anything drawn after the form.
  p.setPen(QPen(QColor(90, 90, 90), std::max(1, dpi / 200)));
  // Rules stop three spacings above the bottom, which leaves room for the box drawn at the end.
  for (int y = box.top() + spacing; y < box.bottom() - spacing * 3; y += spacing) {
    // Three rules in four get a label.
    if (Uniform(random, 0, 3))
      p.drawText(box.left(), y - spacing / 5, JapaneseRun(random, Uniform(random, 2, 5)));
    // Rules start a quarter of the way across so the labels to their left stay clear of them.
    p.drawLine(box.left() + box.width() / 4, y, box.right(), y);
  }
  // The closing box is two spacings tall and ends one spacing above the bottom of the box.
  p.drawRect(box.left(), box.bottom() - spacing * 3, box.width(), spacing * 2);
}

// A smooth random picture with a few shapes at random angles, like a photograph; a pale one keeps
// to light colours of little contrast.
QImage Photo(Random& random, QSize size, bool pale = false) {
  // A pale photo keeps every channel between 200 and 250; a normal one ranges from 30 to 230.
  const int darkest = pale ? 200 : 30, lightest = pale ? 250 : 230;
  // A tiny field of 4 to 9 by 3 to 7 random pixels, scaled up smoothly, gives soft colour
  // gradients with no sharp lines.
  QImage field(Uniform(random, 4, 9), Uniform(random, 3, 7), QImage::Format_RGB32);
  for (int y = 0; y < field.height(); ++y)
    for (int x = 0; x < field.width(); ++x)
      field.setPixel(x, y,
                     qRgb(Uniform(random, darkest, lightest), Uniform(random, darkest, lightest),
                          Uniform(random, darkest, lightest)));
  QImage photo = field.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter p(&photo);
  p.setRenderHint(QPainter::Antialiasing);
  // Twelve shapes: i % 3 is zero for i = 0, 3, 6 and 9, so four are bars and eight are ellipses.
  for (int i = 0; i < 12; ++i) {
    p.save();
    // Translating and then rotating lets each shape be drawn centred on the origin and still land
    // at a random point and angle.
    p.translate(Uniform(random, 0, size.width()), Uniform(random, 0, size.height()));
    p.rotate(Uniform(random, 0.0, 180.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Uniform(random, 0, 255), Uniform(random, 0, 255), Uniform(random, 0, 255),
                      pale ? 40 : 200));
    // Shape widths run from a twentieth to a third of the photo width.
    const int w = Uniform(random, size.width() / 20, size.width() / 3);
    if (i % 3)
      p.drawEllipse(QRect(-w / 2, -w / 4, w, w / 2));
    else
      p.drawRect(QRect(-w / 2, -w / 8, w, w / 4));
    p.restore();
  }
  return photo;
}

void Figure(QPainter& p, Random& random, const QRect& box, int dpi) {
  p.setPen(QPen(Qt::black, std::max(1, dpi / 150)));
  // The axes run up the left edge and along the bottom edge.
  p.drawLine(box.bottomLeft(), box.topLeft());
  p.drawLine(box.bottomLeft(), box.bottomRight());
  const int bars = Uniform(random, 4, 9);
  // Bars and gaps are equally wide and bar i fills slot 2i + 1: 5 bars in 500 px are 50 px wide,
  // starting at 50, 150, 250, 350 and 450.
  const int barWidth = box.width() / (bars * 2);
  for (int i = 0; i < bars; ++i) {
    // Bars reach 20% to 90% of the box height.
    const int height = Uniform(random, box.height() / 5, box.height() * 9 / 10);
    p.fillRect(box.left() + barWidth * (2 * i + 1), box.bottom() - height, barWidth, height,
               QColor(120, 120, 160));
  }
  QPainterPath curve;
  curve.moveTo(box.bottomLeft());
  // The step of a sixtieth of the width gives about 60 segments; the floor of 1 keeps narrow boxes
  // from looping forever.
  for (int x = 0; x <= box.width(); x += std::max(1, box.width() / 60))
    curve.lineTo(box.left() + x,
                 box.bottom() - box.height() * (0.5 + 0.4 * std::sin(x * 6.0 / box.width())));
  // Antialiasing and the empty brush stay set on the painter for anything drawn after the figure.
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
}

QImage LevelPage(const TScan& scan, Random& random) {
  // Millimetres become pixels through 25.4 mm per inch: A5 at 150 dpi is 874 by 1240 px.
  const QSize size(int(scan.PageMm[0] / 25.4 * scan.Dpi), int(scan.PageMm[1] / 25.4 * scan.Dpi));
  QImage page(size, QImage::Format_RGB32);
  // Paper is off-white, with red and green lowered by up to 12 each and blue fixed at 245.
  page.fill(qRgb(250 - Uniform(random, 0, 12), 250 - Uniform(random, 0, 12), 245));
  QPainter p(&page);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Ink is near black, each channel 0 to 40.
  p.setPen(QColor(Uniform(random, 0, 40), Uniform(random, 0, 40), Uniform(random, 0, 40)));
  // The margin is a tenth of the page width on all four sides, 87 px on a 150 dpi A5 page.
  const int margin = size.width() / 10;
  QRect box(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
  // split cuts the given share off the top of box and returns it, moving box's top below it with a
  // gap of a third of a margin.
  auto split = [&](double share) {
    QRect top = box;
    top.setHeight(int(box.height() * share));
    box.setTop(top.bottom() + margin / 3);
    return top;
  };
  // The cases draw different numbers of random values, so pages with the same seed but different
  // content diverge in everything drawn afterwards, noise included.
  switch (scan.Content) {
    case TContent::LatinText:
      Heading(p, random, box, scan.Dpi, false);
      LatinParagraphs(p, random, box, scan.Dpi);
      break;
    case TContent::JapaneseText:
      Heading(p, random, box, scan.Dpi, true);
      JapaneseLines(p, random, box, scan.Dpi);
      break;
    case TContent::VerticalJapanese:
      VerticalColumns(p, random, box, scan.Dpi);
      break;
    case TContent::Table:
      Heading(p, random, box, scan.Dpi, false);
      Table(p, random, split(0.6), scan.Dpi);
      LatinParagraphs(p, random, box, scan.Dpi);
      break;
    case TContent::RuledForm:
      Heading(p, random, box, scan.Dpi, true);
      RuledForm(p, random, box, scan.Dpi);
      break;
    case TContent::PhotoWithCaption: {
      // After the split, box.top() lies just below the photo, so the caption's baseline is there.
      const QRect frame = split(0.55);
      p.drawImage(frame, Photo(random, frame.size()));
      p.setFont(FontOf(QStringLiteral("IPAGothic"), 9, scan.Dpi));
      p.drawText(frame.left(), box.top(), JapaneseRun(random, Uniform(random, 6, 20)));
      // Lines start half a margin below the caption's baseline so they do not run into it.
      box.setTop(box.top() + margin / 2);
      JapaneseLines(p, random, box, scan.Dpi);
      break;
    }
    case TContent::Figure:
      Heading(p, random, box, scan.Dpi, false);
      Figure(p, random, split(0.45), scan.Dpi);
      LatinParagraphs(p, random, box, scan.Dpi);
      break;
    case TContent::PhotoAlone: {
      // The photo fills the box except for one margin at the bottom, where the caption goes.
      QRect frame = box.adjusted(0, 0, 0, -margin);
      p.drawImage(frame, Photo(random, frame.size()));
      p.setFont(FontOf(QStringLiteral("IPAGothic"), 10, scan.Dpi));
      p.drawText(frame.left(), frame.bottom() + margin / 2,
                 JapaneseRun(random, Uniform(random, 5, 15)));
      break;
    }
    case TContent::OneLine: {
      p.setFont(FontOf(QStringLiteral("DejaVu Sans"), 10, scan.Dpi));
      QString text;
      // Two to four words, joined by spaces; trimmed removes the last one.
      for (int words = Uniform(random, 2, 4); words > 0; --words) text += LatinWord(random) + ' ';
      // The line starts anywhere in the left half of the box and anywhere down its height, so a
      // baseline at the very top lets the text rise into the margin.
      p.drawText(box.left() + Uniform(random, 0, box.width() / 2),
                 box.top() + Uniform(random, 0, box.height()), text.trimmed());
      break;
    }
    case TContent::FaintPhoto: {
      // The pale photo is inset a sixth of the box height from the top and a third from the
      // bottom.
      const QRect frame = box.adjusted(0, box.height() / 6, 0, -box.height() / 3);
      p.drawImage(frame, Photo(random, frame.size(), true));
      break;
    }
  }
  return page;
}

}  // namespace

QImage TurnedOnLid(const QImage& page, double degrees, QRgb lid) {
  // The frame grows by a twenty-fifth of the page width on each side: an 874 px wide page gets 34
  // px, giving a frame of 942 by 1308.
  const int margin = page.width() / 25;
  const int width = page.width() + 2 * margin, height = page.height() + 2 * margin;
  const double r = degrees * std::numbers::pi / 180;
  const double s = std::sin(r), c = std::cos(r);
  // turned rotates a page point about the page centre and puts that centre on the frame centre;
  // with y pointing down, positive degrees turn clockwise on screen.
  auto turned = [&](double x, double y) {
    x -= page.width() / 2.0;
    y -= page.height() / 2.0;
    return QPointF(width / 2.0 + c * x - s * y, height / 2.0 + s * x + c * y);
  };
  // The destinations of the page's top-left, top-right and bottom-left corners fix where the whole
  // page lands.
  const QPointF points[3] = {turned(0, 0), turned(page.width(), 0), turned(0, page.height())};
  auto frame = imaging::TGPBitmap::FromScan0(width, height);
  {
    imaging::TGPGraphics graphics(*frame);
    // The lid colour fills the whole frame first, so it shows in the corners the turned page
    // leaves uncovered.
    graphics.FillRectangle(lid, QRectF(0, 0, width, height));
    graphics.DrawImagePoints(imaging::TGPBitmap(page), points);
  }
  // RGB32 matters downstream: Blur and AddNoise read every pixel as a 32-bit QRgb word.
  return frame->Image().convertToFormat(QImage::Format_RGB32);
}

namespace {

// Separable Gaussian blur, one horizontal and one vertical pass. The image must already hold
// 32-bit pixels, and sigma must be positive.
void Blur(QImage& image, double sigma) {
  // The kernel reaches three sigma: sigma 1.2 gives radius ceil(3.6) = 4 and 9 weights.
  const int radius = int(std::ceil(sigma * 3));
  std::vector<double> weights(std::size_t(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i)
    sum += weights[std::size_t(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
  // Normalising the weights to sum to 1 keeps the mean brightness unchanged.
  for (double& w : weights) w /= sum;
  auto pass = [&](bool horizontal) {
    // Each pass reads from a copy, so pixels already blurred in this pass do not feed into their
    // neighbours.
    const QImage source = image.copy();
    for (int y = 0; y < image.height(); ++y) {
      QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        double rgb[3] = {0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
          // Coordinates are clamped, which repeats the edge pixels beyond the border instead of
          // darkening it.
          const int sx = horizontal ? std::clamp(x + i, 0, image.width() - 1) : x;
          const int sy = horizontal ? y : std::clamp(y + i, 0, image.height() - 1);
          const QRgb pixel = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
          const double w = weights[std::size_t(i + radius)];
          rgb[0] += w * qRed(pixel);
          rgb[1] += w * qGreen(pixel);
          rgb[2] += w * qBlue(pixel);
        }
        // Sums are rounded to the nearest level, and qRgb sets alpha to opaque.
        out[x] = qRgb(int(rgb[0] + 0.5), int(rgb[1] + 0.5), int(rgb[2] + 0.5));
      }
    }
  };
  pass(true);
  pass(false);
}

// Adds independent Gaussian noise to each channel of each pixel, clamped to 0..255; the image must
// hold 32-bit pixels. The draws come from the shared generator.
void AddNoise(QImage& image, double sigma, Random& random) {
  std::normal_distribution<double> noise(0, sigma);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      auto add = [&](int v) { return std::clamp(int(std::lround(v + noise(random))), 0, 255); };
      row[x] = qRgb(add(qRed(row[x])), add(qGreen(row[x])), add(qBlue(row[x])));
    }
  }
}

// Round trip through an in-memory JPEG file at the given quality, so the tests see real
// compression artefacts.
QImage ThroughJpeg(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", quality);
  return QImage::fromData(bytes, "JPEG");
}

// Short names for Describe; "?" covers any value outside the listed enumerators.
const char* NameOf(TContent content) {
  switch (content) {
    case TContent::LatinText:
      return "latin";
    case TContent::JapaneseText:
      return "japanese";
    case TContent::VerticalJapanese:
      return "vertical";
    case TContent::Table:
      return "table";
    case TContent::RuledForm:
      return "form";
    case TContent::PhotoWithCaption:
      return "photo+caption";
    case TContent::Figure:
      return "figure";
    case TContent::PhotoAlone:
      return "photo";
    case TContent::OneLine:
      return "one-line";
    case TContent::FaintPhoto:
      return "faint-photo";
  }
  return "?";
}

}  // namespace

// The lid is reported as its grey level, and the seed is included so a failing case can be rebuilt
// exactly.
QString Describe(const TScan& scan) {
  return QStringLiteral("%1 %2dpi tilt %3 lid %4 blur %5 noise %6 jpeg %7 seed %8")
      .arg(NameOf(scan.Content))
      .arg(scan.Dpi)
      .arg(scan.Tilt)
      .arg(qGray(scan.Lid))
      .arg(scan.Blur)
      .arg(scan.Noise)
      .arg(scan.JpegQuality)
      .arg(scan.Seed);
}

// The order is fixed: noise comes after blur so the noise stays sharp, and JPEG comes last as in a
// scanner's output. Any step whose setting is zero or negative is skipped, and noise draws from
// the generator only after every page draw.
QImage Scanned(const TScan& scan) {
  Random random(scan.Seed);
  QImage image = TurnedOnLid(LevelPage(scan, random), scan.Tilt, scan.Lid);
  if (scan.Blur > 0) Blur(image, scan.Blur);
  if (scan.Noise > 0) AddNoise(image, scan.Noise, random);
  if (scan.JpegQuality > 0) image = ThroughJpeg(image, scan.JpegQuality);
  return image;
}

// The image starts white before each kind paints over it.
QImage Structureless(TStructureless kind, int width, int height, std::uint32_t seed) {
  Random random(seed);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  // Clouds start as a sky blue, then layers of white with random alpha are added at doubling
  // scales (2, 4, ..., 64, stopping below the width), each at 60% opacity: a 100 px wide image
  // gets six layers, a 50 px one five.
  auto clouds = [&] {
    QPainter p(&image);
    image.fill(qRgb(90, 140, 220));
    for (int octave = 2; octave <= 64 && octave < width; octave *= 2) {
      // Each layer keeps the image's aspect ratio, with at least one row.
      QImage field(octave, std::max(1, octave * height / width), QImage::Format_ARGB32);
      for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
          field.setPixel(x, y, qRgba(255, 255, 255, Uniform(random, 0, 255)));
      p.setOpacity(0.6);
      p.drawImage(image.rect(),
                  field.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
  };
  switch (kind) {
    case TStructureless::Clouds:
      clouds();
      break;
    case TStructureless::CloudsJpeg:
      clouds();
      // Quality 60 adds visible JPEG blocks to the clouds.
      image = ThroughJpeg(image, 60);
      break;
    case TStructureless::WhiteNoise:
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          image.setPixel(
              x, y,
              qRgb(Uniform(random, 0, 255), Uniform(random, 0, 255), Uniform(random, 0, 255)));
      break;
    case TStructureless::GreyNoise:
      image.fill(qRgb(128, 128, 128));
      // Mid grey with noise of sigma 20.
      AddNoise(image, 20, random);
      break;
    case TStructureless::Blank:
      image.fill(qRgb(252, 252, 250));
      // Near-white paper with very faint noise of sigma 2.
      AddNoise(image, 2, random);
      break;
    case TStructureless::Gradient: {
      QPainter p(&image);
      // The gradient runs diagonally to (width, 0.7 * height), so the bottom-right corner is past
      // its end colour.
      QLinearGradient gradient(0, 0, width, height * 0.7);
      gradient.setColorAt(0, QColor(20, 40, 80));
      gradient.setColorAt(1, QColor(250, 200, 120));
      p.fillRect(image.rect(), gradient);
      break;
    }
    case TStructureless::Blobs: {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      // 60 translucent discs with radii from a thirtieth to a sixth of the width.
      for (int i = 0; i < 60; ++i) {
        p.setBrush(
            QColor(Uniform(random, 0, 255), Uniform(random, 0, 255), Uniform(random, 0, 255), 160));
        const int r = Uniform(random, width / 30, width / 6);
        p.drawEllipse(QPoint(Uniform(random, 0, width), Uniform(random, 0, height)), r, r);
      }
      break;
    }
    case TStructureless::Dust: {
      image.fill(qRgb(250, 250, 248));
      // One dark speck for every 2000 pixels (500 on a 1000 by 1000 image), never in the last
      // column or row.
      for (int i = 0; i < width * height / 2000; ++i) {
        const int x = Uniform(random, 0, width - 2), y = Uniform(random, 0, height - 2);
        image.setPixel(x, y, qRgb(40, 40, 40));
      }
      AddNoise(image, 3, random);
      break;
    }
  }
  return image;
}

}  // namespace tiltpages
