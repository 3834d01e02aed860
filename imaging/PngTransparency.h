#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

#include "PixelMemory.h"

namespace imaging {

// A 16-bit truecolour PNG with one transparent colour (a tRNS chunk) is one Qt's reader decodes
// wrongly, colours and all. Read without the chunk it gives the right colours, and the
// transparency is applied afterwards.
struct PngTransparentColour {
  std::uint16_t red, green, blue;
};
struct PlainTruecolour16 {
  PngTransparentColour transparent;
  QByteArray bytes;  // the file with its tRNS chunk renamed to one every reader skips
  // The copy is counted against the memory budget for as long as it lives.
  std::unique_ptr<PixelMemory::TReservation> counted;
};
// Nothing for every other PNG; only a file that has the chunk is copied. Throws Exception when
// the copy does not fit in the memory budget. Leaves the device at its start.
std::optional<PlainTruecolour16> WithoutTransparentColour(QIODevice& device);

// Every pixel of that exact colour transparent, every other opaque, in a decoded 16-bit image.
void ApplyTransparentColour(QImage& image, PngTransparentColour colour);

}  // namespace imaging
