#pragma once

#include <QImage>
#include <cstddef>

// Pixel buffers for images: large ones are 2 MB-aligned anonymous mappings advised to use huge
// pages (page faults, not arithmetic, are the first cost of a fresh canvas), small ones come from
// the heap. Every buffer is counted against the cap set by SetPixelMemoryLimit.
namespace imaging::PixelMemory {

// Bytes of pixel memory in use now.
std::size_t InUse();
// Bytes that one more image may still take: what the process can still get (its memory limits and
// the system's available memory) less a reserve for the rest of the program, within the cap.
std::size_t Available();

// A zeroed (fully transparent) image of that size and format whose pixels are freed when the last
// QImage sharing them goes. Throws Exception when the size is impossible or over the cap.
QImage Allocate(int width, int height, QImage::Format format);

// Memory a decoder takes for itself beside the picture it fills (coefficient buffers, frames),
// counted as in use while the object lives. Throws Exception naming the picture's size when the
// budget does not allow it.
class TReservation {
 public:
  TReservation(std::size_t bytes, int width, int height);
  ~TReservation();
  TReservation(const TReservation&) = delete;
  TReservation& operator=(const TReservation&) = delete;

 private:
  std::size_t FBytes;
};

// A cap on the pixel memory taken on this thread while the object lives, within the program's
// own budget: everything allocated or reserved meanwhile counts, freed or not, so that a
// look-ahead (the open dialog's preview) can never take what an opened picture might. Scopes
// nest; the innermost one counts.
class TThreadAllowance {
 public:
  explicit TThreadAllowance(std::size_t bytes);
  ~TThreadAllowance();
  TThreadAllowance(const TThreadAllowance&) = delete;
  TThreadAllowance& operator=(const TThreadAllowance&) = delete;

  // Takes bytes from what is left; false, taking nothing, when they do not fit.
  bool Take(std::size_t bytes);

 private:
  std::size_t FLeft;
  TThreadAllowance* FOuter;
};

// Bytes a width x height image of that format takes, or 0 when the size cannot be represented.
std::size_t BytesFor(int width, int height, QImage::Format format);

}  // namespace imaging::PixelMemory
