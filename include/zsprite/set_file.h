#pragma once
// The container of a picture-set file (.gmx), read without the streams. Little-endian,
// nothing aligned:
//   offset     size  field
//   0          4     not examined
//   4          2     L, length of the header block
//   6          L     header block, skipped
//   6 + L      1     pic_type: 'A', 'C', 'M', 'Q', 'S' or 'X'
//   7 + L      2     pic_count
//   9 + L            pic_count entries, back to back
// Entry:
//   0          2     I, length of the info block: 0, or at least 4 (ox, oy: signed 16-bit)
//   2          I     info block; bytes after ox and oy are not interpreted
//   2 + I      2     dx
//   4 + I      2     dy
//   6 + I      4     size of the stream
//   10 + I     size  stream, in the set's encoding
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zsprite/pictures.h"

namespace zsprite {

/// What a set file's container declares, as far as it lies inside the file.
struct TSetContainer {
  bool header_complete = false;  ///< header block, pic_type and pic_count lie inside the file
  uint8_t pic_type = 0;
  uint16_t pic_count = 0;
  /// The entries whose fields lie inside the file, in order. The last one's stream may run
  /// past the end; its data is then nullptr. Otherwise data points into the bytes read.
  std::vector<TPic> pics;
  /// The first problem, in a few words; empty when the container is sound (the streams are
  /// not looked at). problem_pic is the picture it concerns, counted from 1, or 0 for the file.
  std::string problem;
  uint32_t problem_pic = 0;
};

/// Reads the container of a set file held in bytes[0, size). Never throws for bad data: an
/// entry with an info block of 1 to 3 bytes is a problem but the walk goes on (ox and oy stay
/// 0); anything that runs past the end stops it.
TSetContainer read_set_container(const uint8_t* bytes, size_t size);

}  // namespace zsprite
