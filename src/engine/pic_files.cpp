// Loading picture sets (.gmx) and palettes (.p16). Little-endian, nothing aligned.
//
// Set file:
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
// Palette file: 256 colours, 5-6-5, entry n at offset 2n; bytes after 512 are ignored.
//
// Colours are stored 5-6-5; in 5-5-5 mode the palette and the colour words of 'A' streams are
// converted once, here. A set is refused when anything it declares lies outside the file or a
// stream does not hold the pixels its picture claims: the blitters rely on that.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pic_validate.h"
#include "stream_codes.h"
#include "zsprite/global.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t read32(const uint8_t* p) { return uint32_t{read16(p)} | uint32_t{read16(p + 2)} << 16; }

// False with a reason (for the error line) when the file cannot be opened or read. Reads at
// most `limit` bytes.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason,
               size_t limit = SIZE_MAX) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    reason = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while (bytes.size() < limit &&
         (got = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  bool failed = std::ferror(file) != 0;
  int read_errno = errno;
  std::fclose(file);
  if (failed) {
    reason = std::string("cannot read: ") + std::strerror(read_errno);
    return false;
  }
  return true;
}

std::unique_ptr<TPicSet> refuse(std::string* error, const std::string& line) {
  if (error) *error = line;
  return nullptr;
}

}  // namespace

uint16_t rgb565to555(uint16_t c) { return static_cast<uint16_t>((c & 0x001F) | ((c & 0xFFC0) >> 1)); }

void convert_pic_a(uint8_t* data, uint32_t size) {
  uint32_t at = 0;
  while (at < size) {
    if (data[at] & detail::alpha_code::pixel) {
      if (size - at < 3) return;  // a colour word cut short by the end is left alone
      uint16_t c = rgb565to555(read16(data + at + 1));
      data[at + 1] = static_cast<uint8_t>(c);
      data[at + 2] = static_cast<uint8_t>(c >> 8);
      at += 3;
    } else {
      at += 1;
    }
  }
}

std::unique_ptr<TPicSet> load_pics_from_memory(std::vector<uint8_t> image,
                                               const std::string& file_name, std::string* error) {
  const uint64_t file_size = image.size();
  auto file_says = [&](const std::string& problem) { return file_name + ": " + problem; };
  auto picture_says = [&](uint32_t n, const std::string& problem) {
    return file_name + ": picture " + std::to_string(n) + ": " + problem;
  };

  if (file_size < 6)
    return refuse(error, file_says("file of " + std::to_string(file_size) +
                                   " bytes is too short for a picture-set header"));
  const uint16_t header_length = read16(image.data() + 4);
  if (9 + uint64_t{header_length} > file_size)
    return refuse(error, file_says("header block of " + std::to_string(header_length) +
                                   " bytes runs past the end of the file (" +
                                   std::to_string(file_size) + " bytes)"));

  auto set = std::make_unique<TPicSet>();
  set->image = std::move(image);
  const uint8_t* bytes = set->image.data();
  set->pic_type = bytes[6 + header_length];
  set->pic_count = read16(bytes + 7 + header_length);

  uint64_t cursor = 9 + uint64_t{header_length};
  for (uint32_t n = 1; n <= set->pic_count; ++n) {
    TPic& pic = set->pics.emplace_back();
    if (cursor + 2 > file_size)
      return refuse(error, picture_says(n, "entry begins past the end of the file"));
    const uint16_t info_length = read16(bytes + cursor);
    if (info_length >= 1 && info_length <= 3)
      return refuse(error, picture_says(n, "info block of " + std::to_string(info_length) +
                                               " bytes cannot hold ox and oy"));
    if (cursor + 2 + info_length + 8 > file_size)
      return refuse(error, picture_says(n, "entry header runs past the end of the file"));
    if (info_length != 0) {
      pic.ox = static_cast<int16_t>(read16(bytes + cursor + 2));
      pic.oy = static_cast<int16_t>(read16(bytes + cursor + 4));
    }
    cursor += 2 + info_length;
    pic.dx = read16(bytes + cursor);
    pic.dy = read16(bytes + cursor + 2);
    pic.size = read32(bytes + cursor + 4);
    cursor += 8;
    if (cursor + pic.size > file_size)
      return refuse(error, picture_says(n, "stream of " + std::to_string(pic.size) +
                                               " bytes runs past the end of the file"));
    pic.data = bytes + cursor;
    cursor += pic.size;
    std::string problem = detail::stream_problem(set->pic_type, pic);
    if (!problem.empty()) return refuse(error, picture_says(n, problem));
  }

  if (!rgb565 && set->pic_type == 'A')
    for (TPic& pic : set->pics) convert_pic_a(set->image.data() + (pic.data - bytes), pic.size);
  return set;
}

std::unique_ptr<TPicSet> load_pics(const std::string& name, std::string* error) {
  const std::string path = data_path + name;
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!read_file(path, bytes, reason)) return refuse(error, path + ": " + reason);
  return load_pics_from_memory(std::move(bytes), path, error);
}

std::unique_ptr<TPicSet> load_pics(const std::string& name) { return load_pics(name, nullptr); }

std::unique_ptr<TPalette16> load_palette_from_memory(const uint8_t* bytes, size_t size) {
  auto palette = std::make_unique<TPalette16>();
  palette->fill(0);  // entries a short file does not hold in full
  for (size_t n = 0; n < palette->size() && 2 * n + 1 < size; ++n) (*palette)[n] = read16(bytes + 2 * n);
  if (!rgb565)
    for (uint16_t& c : *palette) c = rgb565to555(c);
  return palette;
}

std::unique_ptr<TPalette16> load_palette(const std::string& name) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!read_file(data_path + name, bytes, reason, 512)) return nullptr;
  return load_palette_from_memory(bytes.data(), bytes.size());
}

}  // namespace zsprite
