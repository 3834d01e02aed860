#pragma once

#include <QIODevice>
#include <cstddef>

namespace imaging {

// The bytes of the largest piece (strip or tile) of a TIFF's first image decoded at once, as the
// directory declares it: the TIFF library and Qt's reader hold one such piece beside the picture.
// A tile may be declared far larger than the picture it belongs to. 0 when the directory cannot
// be read (the reader then refuses the file itself). Leaves the device at its start.
std::size_t TiffPieceBytes(QIODevice& file);

}  // namespace imaging
