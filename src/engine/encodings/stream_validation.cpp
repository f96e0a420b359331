// Reads a picture's stream once with the codes of its grammar (alpha_runs.h,
// palette_run_reader.h, mask_runs.h and raw_indices.h) and tells whether the bytes hold every
// pixel the picture claims. The grammars' readers have no bounds tests, so this check tests
// each code against the stream's end before it reads the code's bytes.
// The readers read a stream only up to the code holding the last visible pixel; a stream
// accepted here has all such codes inside its bytes, so the draws need no bounds tests.
#include "encodings/stream_validation.h"

#include "encodings/alpha_runs.h"
#include "encodings/mask_runs.h"
#include "encodings/palette_run_reader.h"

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
    const PaletteRunCode run = palette_run_of(pic.data[at++]);
    if (run.kind == PaletteRunKind::fill) {
      if (at >= pic.size) return short_of(covered, pixels, pic.size);
      ++at;
    } else if (run.kind == PaletteRunKind::literal) {
      const uint64_t count = uint64_t(run.count);
      uint64_t needed = count < pixels - covered ? count : pixels - covered;
      if (pic.size - at < needed) return short_of(covered + (pic.size - at), pixels, pic.size);
      at += needed;
    }
    covered += uint64_t(run.count);
  }
  return {};
}

std::string mask_runs_problem(const TPic& pic, uint64_t pixels) {
  uint64_t covered = 0;
  for (uint32_t at = 0; covered < pixels; ++at) {
    if (at >= pic.size) return short_of(covered, pixels, pic.size);
    covered += uint64_t(mask_run_count(pic.data[at]));
  }
  return {};
}

// 'A': the codes up to the one holding the last pixel must lie whole inside the stream; the
// readers read no further. Bytes after it are never drawn, and the load-time conversion
// leaves a colour word cut short by the end alone, so whatever they hold is accepted.
std::string alpha_runs_problem(const TPic& pic, uint64_t pixels) {
  uint64_t covered = 0;
  uint32_t at = 0;
  while (covered < pixels) {
    if (at >= pic.size) return short_of(covered, pixels, pic.size);
    const uint8_t b = pic.data[at];
    if (is_pixel_code(b)) {
      if (pic.size - at < uint32_t(pixel_code_bytes))
        return "stream ends inside the colour word of pixel " + std::to_string(covered + 1) +
               " at byte " + std::to_string(at) + " of " + std::to_string(pic.size);
      at += pixel_code_bytes;
      covered += 1;
    } else {
      at += 1;
      covered += uint64_t(transparent_run_length(b));
    }
  }
  return {};
}

// 'Q': a byte a pixel.
std::string raw_indices_problem(const TPic& pic, uint64_t pixels) {
  return pic.size < pixels ? short_of(pic.size, pixels, pic.size) : std::string();
}

}  // namespace zsprite::detail
