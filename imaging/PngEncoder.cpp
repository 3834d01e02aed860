#include "PngEncoder.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <QtEndian>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Exception.h"
#include "PngRowFilter.h"

namespace imaging {
namespace {

// On a 24-megapixel photo ISA-L's level 3 wrote files 0.7 % larger than zlib's default level
// (levels 2, 1 and 0: 3.4 %, 5.6 % and 21 %) and took about the time of its faster levels.
constexpr int kDeflateLevel = 3;
// Rows are filtered and deflated in segments of about this many bytes: enough that each starts its
// history afresh at no measurable cost in size, few enough in flight that memory stays small.
constexpr std::size_t kSegmentBytes = std::size_t(2) << 20;

enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kRgba = 6 };

// How the image's rows become PNG rows.
enum class Packing {
  Copy,          // the bytes as they are: palette indices, grey levels, MSB-first bits
  ReverseBits,   // LSB-first bits
  Swap16,        // 16-bit samples, big-endian in the file
  Argb32ToRgb,   // 0xAARRGGBB words to R, G, B
  Argb32ToRgba,  // 0xAARRGGBB words to R, G, B, A
  Rgba64ToRgb,   // 16-bit R, G, B, A to big-endian R, G, B
};

struct Layout {
  ColourType colour;
  std::uint8_t depth;
  Packing packing;
  // The format rows are read in: the image's own, or one they are converted to first.
  QImage::Format readAs;
  int bytesPerPixel;  // the filters' pixel step: at least 1
  std::size_t rowBytes;
  // Palette and sub-byte rows keep filter None, which suits them better than any other.
  bool adaptive;
};

// The colour types follow the image's format as Qt's own PNG writer chose them, so a picture
// saves as the same kind of PNG as before.
Layout LayoutOf(const QImage& image) {
  const QImage::Format format = image.format();
  const std::size_t width = std::size_t(image.width());
  const bool palette = !image.colorTable().isEmpty();
  auto bytes = [&](ColourType colour, int depth, Packing packing, QImage::Format readAs,
                   int channels) {
    const int bpp = channels * depth / 8;
    return Layout{.colour = colour,
                  .depth = std::uint8_t(depth),
                  .packing = packing,
                  .readAs = readAs,
                  .bytesPerPixel = bpp,
                  .rowBytes = width * bpp,
                  .adaptive = colour != kPalette};
  };
  switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      if (!palette) break;
      return {.colour = kPalette,
              .depth = 1,
              .packing = format == QImage::Format_Mono ? Packing::Copy : Packing::ReverseBits,
              .readAs = format,
              .bytesPerPixel = 1,
              .rowBytes = (width + 7) / 8,
              .adaptive = false};
    case QImage::Format_Indexed8:
      if (!palette) break;
      // A table that maps each index to its own grey level is written as grey.
      return bytes(image.isGrayscale() ? kGrey : kPalette, 8, Packing::Copy, format, 1);
    case QImage::Format_Grayscale8:
      return bytes(kGrey, 8, Packing::Copy, format, 1);
    case QImage::Format_Grayscale16:
      return bytes(kGrey, 16, Packing::Swap16, format, 1);
    case QImage::Format_RGBX64:
      return bytes(kRgb, 16, Packing::Rgba64ToRgb, format, 3);
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
      return bytes(kRgba, 16, Packing::Swap16, QImage::Format_RGBA64, 4);
    case QImage::Format_RGB32:
      return bytes(kRgb, 8, Packing::Argb32ToRgb, format, 3);
    default:
      break;
  }
  if (image.hasAlphaChannel())
    return bytes(kRgba, 8, Packing::Argb32ToRgba, QImage::Format_ARGB32, 4);
  return bytes(kRgb, 8, Packing::Argb32ToRgb, QImage::Format_ARGB32, 3);
}

// Reads the image's rows as PNG bytes. One per thread.
class RowPacker {
 public:
  RowPacker(const QImage& image, const Layout& layout) : FImage(image), FLayout(layout) {}

  void Pack(int y, std::uint8_t* out) {
    const uchar* in = Source(y);
    const std::size_t width = std::size_t(FImage.width());
    switch (FLayout.packing) {
      case Packing::Copy:
        std::memcpy(out, in, FLayout.rowBytes);
        break;
      case Packing::ReverseBits:
        for (std::size_t i = 0; i < FLayout.rowBytes; ++i) out[i] = Reversed(in[i]);
        break;
      case Packing::Swap16: {
        const auto* samples = reinterpret_cast<const std::uint16_t*>(in);
        for (std::size_t i = 0; i < FLayout.rowBytes / 2; ++i)
          qToBigEndian(samples[i], out + 2 * i);
        break;
      }
      case Packing::Argb32ToRgb: {
        const auto* p = reinterpret_cast<const QRgb*>(in);
        for (std::size_t x = 0; x < width; ++x, out += 3) {
          out[0] = std::uint8_t(p[x] >> 16);
          out[1] = std::uint8_t(p[x] >> 8);
          out[2] = std::uint8_t(p[x]);
        }
        break;
      }
      case Packing::Argb32ToRgba: {
        const auto* p = reinterpret_cast<const QRgb*>(in);
        for (std::size_t x = 0; x < width; ++x, out += 4) {
          out[0] = std::uint8_t(p[x] >> 16);
          out[1] = std::uint8_t(p[x] >> 8);
          out[2] = std::uint8_t(p[x]);
          out[3] = std::uint8_t(p[x] >> 24);
        }
        break;
      }
      case Packing::Rgba64ToRgb: {
        const auto* samples = reinterpret_cast<const std::uint16_t*>(in);
        for (std::size_t x = 0; x < width; ++x, out += 6)
          for (int c = 0; c < 3; ++c) qToBigEndian(samples[4 * x + c], out + 2 * c);
        break;
      }
    }
    // Bits past the last pixel are undefined in the image; keep the file deterministic.
    if (FLayout.depth == 1 && FImage.width() % 8 != 0)
      out[FLayout.rowBytes - 1] &= std::uint8_t(0xFF00 >> (FImage.width() % 8));
  }

 private:
  static std::uint8_t Reversed(std::uint8_t b) {
    b = std::uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = std::uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return std::uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
  }

  const uchar* Source(int y) {
    if (FLayout.readAs == FImage.format()) return FImage.constScanLine(y);
    // A one-row view converted as Qt converts.
    QImage row(FImage.constScanLine(y), FImage.width(), 1, FImage.bytesPerLine(), FImage.format());
    if (!FImage.colorTable().isEmpty()) row.setColorTable(FImage.colorTable());
    FConverted = row.convertToFormat(FLayout.readAs);
    if (FConverted.isNull())
      throw Exception(QStringLiteral("メモリが足りません"), TFailure::OutOfMemory);
    return FConverted.constScanLine(0);
  }

  const QImage& FImage;
  const Layout& FLayout;
  QImage FConverted;
};

// A row buffer with the zero lead and the spare tail the row filter reads.
class RowBuffer {
 public:
  explicit RowBuffer(std::size_t rowBytes) : FBytes(kPngRowLead + rowBytes + kPngRowTail, 0) {}
  std::uint8_t* Row() { return FBytes.data() + kPngRowLead; }

 private:
  std::vector<std::uint8_t> FBytes;
};

// One segment of rows, filtered and deflated on its own.
struct Segment {
  std::vector<std::uint8_t> deflated;
  std::uint32_t adler = 1;  // of the filtered bytes
  std::size_t filteredBytes = 0;
  int rows = 0;
  bool ready = false;
};

// The Adler-32 of two byte runs joined, from the checksum of each and the length of the second.
std::uint32_t CombinedAdler(std::uint32_t first, std::uint32_t second, std::size_t secondLength) {
  constexpr std::uint64_t kBase = 65521;
  const std::uint64_t length = secondLength % kBase;
  const std::uint64_t a1 = first & 0xFFFF, b1 = first >> 16;
  const std::uint64_t a2 = second & 0xFFFF, b2 = second >> 16;
  const std::uint64_t a = (a1 + a2 + kBase - 1) % kBase;
  const std::uint64_t b = (b1 + b2 + length * a1 + kBase - length) % kBase;
  return std::uint32_t(b << 16 | a);
}

// Filters and deflates segments of rows. One per thread.
class SegmentCoder {
 public:
  SegmentCoder(const QImage& image, const Layout& layout)
      : FPacker(image, layout),
        FLayout(layout),
        FPrior(layout.rowBytes),
        FCurrent(layout.rowBytes),
        FLevelBuffer(ISAL_DEF_LVL3_DEFAULT) {}

  Segment Code(int firstRow, int rows, bool last) {
    const std::size_t filteredRow = FLayout.rowBytes + 1;
    FFiltered.resize(std::size_t(rows) * filteredRow);
    std::uint8_t* prior = FPrior.Row();
    std::uint8_t* current = FCurrent.Row();
    if (firstRow > 0)
      FPacker.Pack(firstRow - 1, prior);
    else
      std::memset(prior, 0, FLayout.rowBytes);
    for (int r = 0; r < rows; ++r) {
      FPacker.Pack(firstRow + r, current);
      FilterPngRow(current, prior, FLayout.rowBytes, FLayout.bytesPerPixel, FLayout.adaptive,
                   FFiltered.data() + std::size_t(r) * filteredRow);
      std::swap(prior, current);
    }
    Segment segment;
    segment.rows = rows;
    segment.filteredBytes = FFiltered.size();
    segment.adler = isal_adler32(1, FFiltered.data(), FFiltered.size());
    segment.deflated = Deflated(last);
    return segment;
  }

 private:
  // A raw deflate run; all but the last end byte-aligned without the final bit, so the runs
  // joined are one stream.
  std::vector<std::uint8_t> Deflated(bool last) {
    std::vector<std::uint8_t> out(FFiltered.size() + FFiltered.size() / 16 + 1024);
    for (;;) {
      isal_zstream stream;
      isal_deflate_stateless_init(&stream);
      stream.level = kDeflateLevel;
      stream.level_buf = FLevelBuffer.data();
      stream.level_buf_size = std::uint32_t(FLevelBuffer.size());
      stream.gzip_flag = IGZIP_DEFLATE;
      stream.end_of_stream = last ? 1 : 0;
      stream.flush = last ? NO_FLUSH : FULL_FLUSH;
      stream.next_in = FFiltered.data();
      stream.avail_in = std::uint32_t(FFiltered.size());
      stream.next_out = out.data();
      stream.avail_out = std::uint32_t(out.size());
      const int status = isal_deflate_stateless(&stream);
      if (status == COMP_OK) {
        out.resize(stream.total_out);
        return out;
      }
      if (status != STATELESS_OVERFLOW)
        throw Exception(QStringLiteral("画像を圧縮できませんでした（%1）").arg(status),
                        TFailure::CannotWrite);
      out.resize(out.size() * 2);
    }
  }

  RowPacker FPacker;
  const Layout& FLayout;
  RowBuffer FPrior, FCurrent;
  std::vector<std::uint8_t> FFiltered;
  std::vector<std::uint8_t> FLevelBuffer;
};

// Writes chunks to the device, each with its length and CRC.
class ChunkWriter {
 public:
  explicit ChunkWriter(QIODevice& device) : FDevice(device) {}

  void Signature() { Write("\x89PNG\r\n\x1a\n", 8); }

  void Chunk(const char (&type)[5], const QByteArray& data) {
    Begin(type, std::size_t(data.size()));
    Data(data.constData(), std::size_t(data.size()));
    End();
  }

  void Begin(const char (&type)[5], std::size_t length) {
    std::uint8_t head[8];
    qToBigEndian(std::uint32_t(length), head);
    std::memcpy(head + 4, type, 4);
    Write(head, 8);
    FCrc = crc32_gzip_refl(0, head + 4, 4);
  }
  void Data(const void* bytes, std::size_t length) {
    FCrc = crc32_gzip_refl(FCrc, static_cast<const unsigned char*>(bytes), length);
    Write(bytes, length);
  }
  void End() {
    std::uint8_t crc[4];
    qToBigEndian(FCrc, crc);
    Write(crc, 4);
  }

 private:
  void Write(const void* bytes, std::size_t length) {
    if (FDevice.write(static_cast<const char*>(bytes), qint64(length)) != qint64(length))
      throw Exception(QStringLiteral("書き込みに失敗しました"), TFailure::CannotWrite);
  }

  QIODevice& FDevice;
  std::uint32_t FCrc = 0;
};

QByteArray BigEndian32(std::uint32_t value) {
  QByteArray bytes(4, Qt::Uninitialized);
  qToBigEndian(value, bytes.data());
  return bytes;
}

void WriteHeader(ChunkWriter& chunks, const QImage& image, const Layout& layout) {
  QByteArray header =
      BigEndian32(std::uint32_t(image.width())) + BigEndian32(std::uint32_t(image.height()));
  header += char(layout.depth);
  header += char(layout.colour);
  header += QByteArray(3, '\0');  // deflate, adaptive filtering, no interlace
  chunks.Chunk("IHDR", header);
  if (layout.colour == kPalette) {
    const QList<QRgb> table = image.colorTable().mid(0, 256);
    QByteArray colours, alphas;
    qsizetype lastTranslucent = -1;
    for (qsizetype i = 0; i < table.size(); ++i) {
      colours += char(qRed(table[i]));
      colours += char(qGreen(table[i]));
      colours += char(qBlue(table[i]));
      alphas += char(qAlpha(table[i]));
      if (qAlpha(table[i]) != 255) lastTranslucent = i;
    }
    chunks.Chunk("PLTE", colours);
    if (lastTranslucent >= 0) chunks.Chunk("tRNS", alphas.left(lastTranslucent + 1));
  }
  if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0)
    chunks.Chunk("pHYs", BigEndian32(std::uint32_t(std::max(0, image.dotsPerMeterX()))) +
                             BigEndian32(std::uint32_t(std::max(0, image.dotsPerMeterY()))) +
                             QByteArray(1, '\1'));  // per metre
  for (const QString& key : image.textKeys()) {
    const QString text = image.text(key);
    const QByteArray keyword = key.toLatin1();
    if (keyword.isEmpty() || keyword.size() > 79 || QString::fromLatin1(keyword) != key) continue;
    const QByteArray latin1 = text.toLatin1();
    if (QString::fromLatin1(latin1) == text)
      chunks.Chunk("tEXt", keyword + '\0' + latin1);
    else  // uncompressed, no language tag, no translated keyword
      chunks.Chunk("iTXt", keyword + QByteArray("\0\0\0\0\0", 5) + text.toUtf8());
  }
}

// The rows as one zlib stream in IDAT chunks, one chunk per segment. Segments are coded on every
// core and written in order as they come; only a few are held at once.
void WriteImageData(ChunkWriter& chunks, const QImage& image, const Layout& layout,
                    TWorkProgress* progress) {
  const int height = image.height();
  const int rowsPerSegment =
      int(std::clamp<std::size_t>(kSegmentBytes / (layout.rowBytes + 1), 1, std::size_t(height)));
  const int segments = (height + rowsPerSegment - 1) / rowsPerSegment;
  const int workers = std::min(segments, int(std::max(1u, std::thread::hardware_concurrency())));
  const int window = 2 * workers;
  std::vector<Segment> held(static_cast<std::size_t>(window));
  auto slot = [&](int k) -> Segment& { return held[static_cast<std::size_t>(k % window)]; };
  std::mutex lock;
  std::condition_variable changed;
  int next = 0, written = 0;
  bool stop = false;
  std::exception_ptr failure;
  auto fail = [&](std::exception_ptr error) {
    std::lock_guard guard(lock);
    if (!failure) failure = error;
    stop = true;
    changed.notify_all();
  };

  auto work = [&] {
    try {
      SegmentCoder coder(image, layout);
      for (;;) {
        int k;
        {
          std::unique_lock guard(lock);
          changed.wait(guard, [&] { return stop || next >= segments || next < written + window; });
          if (stop || next >= segments) return;
          k = next++;
        }
        const int first = k * rowsPerSegment;
        Segment segment =
            coder.Code(first, std::min(rowsPerSegment, height - first), k == segments - 1);
        std::lock_guard guard(lock);
        slot(k) = std::move(segment);
        slot(k).ready = true;
        changed.notify_all();
      }
    } catch (...) {
      fail(std::current_exception());
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < workers; ++i) threads.emplace_back(work);

  try {
    std::uint32_t adler = 1;
    for (int k = 0; k < segments; ++k) {
      Segment segment;
      {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return stop || slot(k).ready; });
        if (stop) break;
        segment = std::exchange(slot(k), {});
      }
      adler = CombinedAdler(adler, segment.adler, segment.filteredBytes);
      static const std::uint8_t kZlibHeader[2] = {0x78, 0x01};  // deflate, 32 KB window, fast
      const bool first = k == 0, last = k == segments - 1;
      chunks.Begin("IDAT", segment.deflated.size() + (first ? 2 : 0) + (last ? 4 : 0));
      if (first) chunks.Data(kZlibHeader, 2);
      chunks.Data(segment.deflated.data(), segment.deflated.size());
      if (last) {
        std::uint8_t trailer[4];
        qToBigEndian(adler, trailer);
        chunks.Data(trailer, 4);
      }
      chunks.End();
      if (progress) progress->Advance(segment.rows);
      std::lock_guard guard(lock);
      written = k + 1;
      changed.notify_all();
    }
  } catch (...) {
    fail(std::current_exception());
  }
  for (auto& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void WritePng(const QImage& image, QIODevice& device, TWorkProgress* progress) {
  if (progress) progress->SetTotal(image.height());
  try {
    const Layout layout = LayoutOf(image);
    ChunkWriter chunks(device);
    chunks.Signature();
    WriteHeader(chunks, image, layout);
    WriteImageData(chunks, image, layout, progress);
    chunks.Chunk("IEND", QByteArray());
  } catch (const std::bad_alloc&) {
    throw Exception(QStringLiteral("メモリが足りません"), TFailure::OutOfMemory);
  }
}

}  // namespace imaging
