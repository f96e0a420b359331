#pragma once
// Writing the files a command makes. "-" is the command's standard output. A symlink, a
// device or a FIFO is written through, never replaced. Any other path (a regular file, or a
// new name) appears whole or not at all: it is written under a temporary name beside it, then
// renamed over the target.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zsprite::cli {

struct Output {
  std::string path;
  const std::vector<uint8_t>* bytes;
};

// Writes every output, or none as far as the system allows: all temporary files are written
// first, and renamed only when every one of them, and every output written through, has
// succeeded. On failure *error is one line naming the file and the system's reason, and no
// temporary file is left; an output written through may hold part of its bytes.
bool write_outputs(const std::vector<Output>& outputs, std::ostream& standard_output,
                   std::string* error);

// One output that is never "-".
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace zsprite::cli
