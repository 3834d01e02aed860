#pragma once

#include <QMimeData>
#include <memory>

#include "TGPBitmap.h"

// The picture on the clipboard, decoded as a picture file is: the bytes another program offers
// (PNG, BMP, …) go through the program's own decoder, with its memory budget and its limits; a
// picture this program put there is taken as it is. nullptr when the clipboard holds no picture
// or only damaged data. Throws Exception when the picture is too large for the memory.
std::unique_ptr<imaging::TGPBitmap> ClipboardPicture(const QMimeData& Data);
