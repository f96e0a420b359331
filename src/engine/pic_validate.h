#pragma once
// Whether a picture's stream can be drawn without reading outside its size bytes.
#include <cstdint>
#include <string>

#include "zsprite/pictures.h"

namespace zsprite::detail {

// Empty when the stream of encoding pic_type covers the picture's dx * dy pixels within its
// size bytes, every code up to the last pixel whole; otherwise the problem, in a few words.
// Bytes after the code of the last pixel are not looked at, nor are encodings other than
// the six.
std::string stream_problem(uint8_t pic_type, const TPic& pic);

// The same for each grammar, for a picture of `pixels` pixels (the encoding table's rows).
std::string alpha_runs_problem(const TPic& pic, uint64_t pixels);
std::string palette_runs_problem(const TPic& pic, uint64_t pixels);
std::string mask_runs_problem(const TPic& pic, uint64_t pixels);
std::string raw_indices_problem(const TPic& pic, uint64_t pixels);

}  // namespace zsprite::detail
