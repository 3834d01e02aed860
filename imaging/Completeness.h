#pragma once

#include <QByteArray>
#include <QIODevice>

namespace imaging {

// What a JPEG's frame header says about the work of decoding it.
struct JpegLayout {
  bool progressive = false;
  int components = 0;
};

// Whether an image file holds all the data its header promises. Qt's BMP, GIF and JPEG readers
// return a partly filled image for a cut-off file; such a file must fail to open instead. A BMP
// holds all its rows (an RLE one runs to its end code and draws nothing outside the picture), a
// GIF the whole first image, a JPEG its scans up to the end marker. Formats whose readers notice
// a cut themselves count as complete.
// The file is read in small pieces, never copied whole; a JPEG's frame layout is taken on the
// way into `jpeg` when given. Leaves the device at its start.
bool HoldsAllItsData(QIODevice& file, const QByteArray& format, JpegLayout* jpeg = nullptr);

}  // namespace imaging
