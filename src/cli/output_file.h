#pragma once
// Output files appear whole or not at all: written under a temporary name in the same
// directory, then renamed over the target.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zsprite::cli {

// write(temporary_path, error) creates the file; false leaves *error set and no file behind.
bool replace_file(const std::string& path,
                  const std::function<bool(const std::string& temporary_path, std::string* error)>& write,
                  std::string* error);

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace zsprite::cli
