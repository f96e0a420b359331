#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zsprite::cli {

bool replace_file(const std::string& path,
                  const std::function<bool(const std::string&, std::string*)>& write,
                  std::string* error) {
  std::string temporary = path + ".tmp" + std::to_string(::getpid());
  if (!write(temporary, error)) {
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  return replace_file(
      path,
      [&](const std::string& temporary, std::string* why) {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file) {
          *why = path + ": " + std::strerror(errno);
          return false;
        }
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        int saved_errno = errno;
        bool closed = std::fclose(file) == 0;
        if (!written || !closed) {
          *why = path + ": " + std::strerror(written ? errno : saved_errno);
          return false;
        }
        return true;
      },
      error);
}

}  // namespace zsprite::cli
