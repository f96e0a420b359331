// Reading the container of a picture-set file (its layout is in zsprite/set_file.h), up to its
// first damage, without looking into the streams.
#include "zsprite/set_file.h"

#include "base/byte_order.h"

namespace zsprite {

// Walks the container front to back with one cursor, checking that bytes lie inside the file
// before reading them. Pictures read before the walk stops stay in the result, and their data
// pointers aim into `bytes`, so that buffer must outlive their use.
TSetContainer read_set_container(const uint8_t* bytes, size_t size) {
  using detail::read_le16;
  using detail::read_le32;
  TSetContainer set;
  const uint64_t file_size = size;
  auto problem = [&](uint32_t pic, const std::string& text) {
    // The first problem wins: later calls change neither its text nor its picture number.
    if (!set.problem.empty()) return;
    set.problem = text;
    set.problem_pic = pic;
  };

  if (file_size < 6) {
    problem(
        0, "file of " + std::to_string(file_size) + " bytes is too short for a picture-set header");
    return set;
  }
  const uint16_t header_length = read_le16(bytes + 4);
  if (9 + uint64_t{header_length} > file_size) {
    problem(0, "header block of " + std::to_string(header_length) +
                   " bytes runs past the end of the file (" + std::to_string(file_size) +
                   " bytes)");
    return set;
  }
  set.header_complete = true;
  set.pic_type = bytes[6 + header_length];
  set.pic_count = read_le16(bytes + 7 + header_length);

  // With a header block of 10 bytes, the type is at 16, the count at 17 and the first entry at 19.
  uint64_t cursor = 9 + uint64_t{header_length};
  for (uint32_t n = 1; n <= set.pic_count; ++n) {
    if (cursor + 2 > file_size) {
      problem(n, "entry begins past the end of the file");
      break;
    }
    const uint16_t info_length = read_le16(bytes + cursor);
    // Noted without stopping: the length still tells where the sizes begin, so the walk goes on
    // and ox and oy are not read.
    if (info_length >= 1 && info_length <= 3)
      // Appended, not "text" + to_string(...): GCC 12 warns falsely (-Wrestrict) about that
      // insert on 32-bit ARM.
      problem(n, std::string("info block of ").append(std::to_string(info_length)) +
                     " bytes cannot hold ox and oy");
    if (cursor + 2 + info_length + 8 > file_size) {
      problem(n, "entry header runs past the end of the file");
      break;
    }
    // Added before the stream check, so a picture whose stream is cut short stays listed with its
    // sizes, its data not set here.
    TPic& pic = set.pics.emplace_back();
    if (info_length >= 4) {
      pic.ox = static_cast<int16_t>(read_le16(bytes + cursor + 2));
      pic.oy = static_cast<int16_t>(read_le16(bytes + cursor + 4));
    }
    cursor += 2 + info_length;
    pic.dx = read_le16(bytes + cursor);
    pic.dy = read_le16(bytes + cursor + 2);
    pic.size = read_le32(bytes + cursor + 4);
    cursor += 8;
    if (cursor + pic.size > file_size) {
      problem(n, "stream of " + std::to_string(pic.size) + " bytes runs past the end of the file");
      break;
    }
    pic.data = bytes + cursor;
    cursor += pic.size;
  }
  return set;
}

}  // namespace zsprite
