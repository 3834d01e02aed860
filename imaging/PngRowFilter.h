#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// Bytes that must be readable before each row handed to FilterPngRow (zeros there stand for the
// pixels left of the first one) and after it (read but never used).
inline constexpr std::size_t kPngRowLead = 16;
inline constexpr std::size_t kPngRowTail = 64;

// Writes one PNG row to out: its filter type byte, then the rowBytes filtered bytes. With adaptive
// set, the filter is the one of the five whose output has the smallest sum of magnitudes taken as
// signed bytes (the earlier on a tie); otherwise None. row and prior (the previous row, zeros for
// the first) hold rowBytes bytes each, with kPngRowLead zero bytes before and kPngRowTail bytes of
// room after them. bytesPerPixel is 1 to 8. The vector and portable paths write the same bytes.
void FilterPngRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t rowBytes,
                  int bytesPerPixel, bool adaptive, std::uint8_t* out);

}  // namespace imaging
