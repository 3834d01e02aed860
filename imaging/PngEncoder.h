#pragma once

#include <QIODevice>
#include <QImage>

#include "WorkProgress.h"

namespace imaging {

// Writes the image as a PNG: palette, grey, RGB or RGBA at 1, 8 or 16 bits as its format calls
// for, its resolution in pHYs and its texts. Each row gets the filter that suits it best; the rows
// are deflated by ISA-L in segments on every core, joined into one zlib stream, so memory beyond
// the image stays a few megabytes. Adds finished rows to progress when given. Throws Exception
// when memory lacks or the device refuses a write.
void WritePng(const QImage& image, QIODevice& device, TWorkProgress* progress = nullptr);

}  // namespace imaging
