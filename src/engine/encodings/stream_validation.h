#pragma once
// Whether a picture's stream can be drawn without reading outside its size bytes.
#include <cstdint>
#include <string>

#include "zsprite/pictures.h"

namespace zsprite::detail {

// Empty when the stream of each grammar covers a picture of `pixels` pixels within its size
// bytes, every code up to the last pixel whole; otherwise the problem, in a few words. Bytes
// after the code of the last pixel are not looked at. The encoding table names each
// encoding's check (stream_problem in draw/encoding_table.h).
std::string alpha_runs_problem(const TPic& pic, uint64_t pixels);
std::string palette_runs_problem(const TPic& pic, uint64_t pixels);
std::string mask_runs_problem(const TPic& pic, uint64_t pixels);
std::string raw_indices_problem(const TPic& pic, uint64_t pixels);

}  // namespace zsprite::detail
