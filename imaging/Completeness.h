#pragma once

#include <QByteArray>
#include <QIODevice>

namespace imaging {

// Whether an image file holds all the data its header promises. Qt's BMP, GIF and JPEG readers
// return a partly filled image for a cut-off file; such a file must fail to open instead. A BMP
// holds all its rows (an RLE one runs to its end code), a GIF the whole first image, a JPEG its
// scans up to the end marker. Formats whose readers notice a cut themselves count as complete.
// Leaves the device at its start.
bool HoldsAllItsData(QIODevice& file, const QByteArray& format);

// What a JPEG's frame header says about the work of decoding it.
struct JpegLayout {
  bool progressive = false;
  int components = 0;
};
// Leaves the device at its start.
JpegLayout ReadJpegLayout(QIODevice& file);

}  // namespace imaging
