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

}  // namespace zsprite::detail
