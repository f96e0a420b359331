// Loading picture sets (.gmx; the container is described in zsprite/set_file.h) and palettes
// (.p16: 256 colours, 5-6-5, little-endian, entry n at offset 2n; bytes after 512 are ignored).
//
// Colours are stored 5-6-5; in 5-5-5 mode the palette and the colour words of 'A' streams are
// converted once, here. A set is refused when anything it declares lies outside the file or a
// stream does not hold the pixels its picture claims: the blitters rely on that.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "draw/encoding_table.h"
#include "encodings/alpha_runs.h"
#include "zsprite/global.h"
#include "zsprite/pictures.h"
#include "zsprite/set_file.h"

namespace zsprite {
namespace {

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

uint16_t rgb565to555(uint16_t c) {
  return static_cast<uint16_t>((c & 0x001F) | ((c & 0xFFC0) >> 1));
}

// Every code of the stream, to its end (the codes of alpha_runs.h, each checked against the
// end before its bytes are read).
void convert_pic_a(uint8_t* data, uint32_t size) {
  using namespace detail;
  for (uint32_t at = 0; at < size; at += uint32_t(alpha_code_bytes(data[at]))) {
    if (!is_pixel_code(data[at])) continue;
    if (size - at < pixel_code_bytes) return;  // a colour word cut short by the end is left alone
    const uint16_t c = rgb565to555(colour_word(data + at));
    data[at + colour_word_offset] = static_cast<uint8_t>(c);
    data[at + colour_word_offset + 1] = static_cast<uint8_t>(c >> 8);
  }
}

std::unique_ptr<TPicSet> load_pics_from_memory(std::vector<uint8_t> image,
                                               const std::string& file_name, std::string* error) {
  auto set = std::make_unique<TPicSet>();
  set->image = std::move(image);
  const uint8_t* bytes = set->image.data();
  TSetContainer container = read_set_container(bytes, set->image.size());
  auto says = [&](uint32_t n, const std::string& problem) {
    return n == 0 ? file_name + ": " + problem
                  : file_name + ": picture " + std::to_string(n) + ": " + problem;
  };
  // Problems in file order: a stream that does not hold its pixels is named before a later
  // entry that runs past the end.
  for (uint32_t n = 1; n <= container.pics.size() && n != container.problem_pic; ++n) {
    std::string problem = detail::stream_problem(container.pic_type, container.pics[n - 1]);
    if (!problem.empty()) return refuse(error, says(n, problem));
  }
  if (!container.problem.empty())
    return refuse(error, says(container.problem_pic, container.problem));

  set->pic_type = container.pic_type;
  set->pic_count = container.pic_count;
  set->pics = std::move(container.pics);
  const detail::EncodingKernels* encoding = detail::find_encoding_kernels(set->pic_type);
  if (!rgb565 && encoding && encoding->to_555)
    for (TPic& pic : set->pics) encoding->to_555(set->image.data() + (pic.data - bytes), pic.size);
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
  for (size_t n = 0; n < palette->size() && 2 * n + 1 < size; ++n)
    (*palette)[n] = detail::read_le16(bytes + 2 * n);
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
