// Reading a command's input files and palettes (input_file.h): whole files or standard input,
// with one-line errors naming the input.
#include "input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <iterator>

namespace zsprite::cli {

bool read_input(const std::string& path, std::istream& standard_input, std::vector<uint8_t>* bytes,
                std::string* error) {
  if (path == "-") {
    // Stream buffer iterators pass every byte through, whitespace included, which formatted
    // reading with >> would skip.
    bytes->assign(std::istreambuf_iterator<char>(standard_input), std::istreambuf_iterator<char>());
    // Only bad() means a failed read. Reaching the end is normal, so empty input succeeds with no
    // bytes.
    if (standard_input.bad()) {
      *error = "standard input: cannot read";
      return false;
    }
    return true;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  bytes->clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
  bool failed = std::ferror(file) != 0;
  // errno is saved before fclose, which may overwrite it.
  int read_errno = errno;
  std::fclose(file);
  if (failed) {
    *error = path + ": cannot read: " + std::strerror(read_errno);
    return false;
  }
  return true;
}

std::string input_name(const std::string& path) { return path == "-" ? "standard input" : path; }

bool read_palette_file(const std::string& path, std::istream& standard_input,
                       std::array<uint16_t, 256>* colours565, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!read_input(path, standard_input, &bytes, error)) return false;
  // Only a short file is refused; bytes past the first 512 are ignored.
  if (bytes.size() < 512) {
    *error = input_name(path) + ": " + std::to_string(bytes.size()) +
             " bytes is too short for a palette (256 colours, 512 bytes)";
    return false;
  }
  // The low byte comes first: bytes 1F F8 make 0xF81F.
  for (size_t n = 0; n < 256; ++n)
    (*colours565)[n] = static_cast<uint16_t>(bytes[2 * n] | bytes[2 * n + 1] << 8);
  return true;
}

bool palette_file_for(const std::string& set_path, const std::string& given, uint8_t pic_type,
                      std::string* path, std::string* problem) {
  // A given path is taken without checking that it exists, so a wrong one shows up only when the
  // palette is read.
  if (!given.empty()) {
    *path = given;
    return true;
  }
  const std::string letter(1, static_cast<char>(pic_type));
  if (set_path == "-") {
    *problem = "encoding '" + letter +
               "' needs a palette: -p PALETTE.p16 (a set on standard input has none beside it)";
    return false;
  }
  *path = std::filesystem::path(set_path).replace_extension(".p16").string();
  // For a set "a/b.gmx" this looks for "a/b.p16". On failure *path still holds that name, so
  // callers must go by the return value.
  if (std::filesystem::exists(*path)) return true;
  *problem = set_path + ": encoding '" + letter +
             "' needs a palette: -p PALETTE.p16 (there is no " + *path + ")";
  return false;
}

}  // namespace zsprite::cli
