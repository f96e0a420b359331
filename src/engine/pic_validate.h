#pragma once
// Whether a picture's stream can be drawn without reading outside its size bytes.
#include <cstdint>
#include <string>

#include "zsprite/pictures.h"

namespace zsprite::detail {

// Empty when the stream of encoding pic_type covers the picture's dx * dy pixels within its
// size bytes (and, for 'A', does not end inside a colour word); otherwise the problem, in a
// few words. Encodings other than the six are not looked at.
std::string stream_problem(uint8_t pic_type, const TPic& pic);

}  // namespace zsprite::detail
