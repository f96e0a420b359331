#include "input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/byte_order.h"

namespace zsprite::cli {

bool read_whole_file(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  bytes->clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
  bool failed = std::ferror(file) != 0;
  int read_errno = errno;
  std::fclose(file);
  if (failed) {
    *error = path + ": cannot read: " + std::strerror(read_errno);
    return false;
  }
  return true;
}

bool read_palette_file(const std::string& path, std::array<uint16_t, 256>* colours565,
                       std::string* error) {
  std::vector<uint8_t> bytes;
  if (!read_whole_file(path, &bytes, error)) return false;
  if (bytes.size() < 512) {
    *error = path + ": " + std::to_string(bytes.size()) +
             " bytes is too short for a palette (256 colours, 512 bytes)";
    return false;
  }
  for (size_t n = 0; n < 256; ++n)
    (*colours565)[n] = detail::read_le16(bytes.data() + 2 * n);
  return true;
}

}  // namespace zsprite::cli
