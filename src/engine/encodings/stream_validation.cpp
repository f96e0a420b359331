// Walks a picture's stream once with the grammar of its encoding (the tables are at the top
// of alpha_runs.h, palette_runs.h, mask_runs.h and raw_indices.h) and tells whether the bytes
// hold every pixel the picture claims.
// The blitters read a stream only up to the code holding the last visible pixel; a stream
// accepted here has all such codes inside its bytes, so the blitters need no bounds tests.
#include "encodings/stream_validation.h"

#include "encodings/stream_codes.h"

namespace zsprite::detail {
namespace {

std::string short_of(uint64_t covered, uint64_t pixels, uint32_t size) {
  return "stream covers " + std::to_string(covered) + " of " + std::to_string(pixels) +
         " pixels in " + std::to_string(size) + " bytes";
}

}  // namespace

// 'C' and 'X': a fill run needs its index byte, a literal run one byte per pixel it
// contributes (the bytes of pixels past the last are never read).
std::string palette_runs_problem(const TPic& pic, uint64_t pixels) {
  uint64_t covered = 0, at = 0;
  while (covered < pixels) {
    if (at >= pic.size) return short_of(covered, pixels, pic.size);
    uint8_t b = pic.data[at++];
    const bool opaque = b >= palette_code::opaque, literal = opaque && (b & palette_code::literal);
    uint64_t count = opaque ? b & palette_code::count_bits : b;
    if (opaque && !literal) {
      if (at >= pic.size) return short_of(covered, pixels, pic.size);
      ++at;
    } else if (literal) {
      uint64_t needed = count < pixels - covered ? count : pixels - covered;
      if (pic.size - at < needed) return short_of(covered + (pic.size - at), pixels, pic.size);
      at += needed;
    }
    covered += count;
  }
  return {};
}

std::string mask_runs_problem(const TPic& pic, uint64_t pixels) {
  uint64_t covered = 0;
  for (uint32_t at = 0; covered < pixels; ++at) {
    if (at >= pic.size) return short_of(covered, pixels, pic.size);
    covered += pic.data[at] & mask_code::count_bits;
  }
  return {};
}

// 'A': the codes up to the one holding the last pixel must lie whole inside the stream; the
// blitters read no further. Bytes after it are never drawn, and the load-time conversion
// leaves a colour word cut short by the end alone, so whatever they hold is accepted.
std::string alpha_runs_problem(const TPic& pic, uint64_t pixels) {
  uint64_t covered = 0;
  uint32_t at = 0;
  while (covered < pixels) {
    if (at >= pic.size) return short_of(covered, pixels, pic.size);
    uint8_t b = pic.data[at];
    if (b & alpha_code::pixel) {
      if (pic.size - at < 3)
        return "stream ends inside the colour word of pixel " + std::to_string(covered + 1) +
               " at byte " + std::to_string(at) + " of " + std::to_string(pic.size);
      at += 3;
      covered += 1;
    } else {
      at += 1;
      covered += b ? b : alpha_code::zero_run_length;
    }
  }
  return {};
}

// 'Q': a byte a pixel.
std::string raw_indices_problem(const TPic& pic, uint64_t pixels) {
  return pic.size < pixels ? short_of(pic.size, pixels, pic.size) : std::string();
}

}  // namespace zsprite::detail
