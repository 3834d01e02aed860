#pragma once

#include <QImage>
#include <QString>

#include "WorkProgress.h"

namespace imaging {

// Writes the image with the encoder of that class identifier through WriteFileSafely, so a failed
// or incomplete write leaves an existing file as it was. Encoders that know how far they are add
// to progress when given. Throws Exception naming the file.
void SaveImage(const QImage& image, const QString& path, const QString& encoderClsid,
               TWorkProgress* progress = nullptr);

}  // namespace imaging
