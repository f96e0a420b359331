// Writing a command's output files (output_file.h): through a temporary name and a rename, so a
// file appears whole or not at all; symlinks, devices and FIFOs written where they are.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace zsprite::cli {
namespace {

enum class Route { standard_output, through, renamed };

struct Pending {
  const Output* output;
  Route route;
  // Empty until the file is complete and again after its rename, so a non-empty name is one that
  // discard must remove.
  std::string temporary;  // Route::renamed, once written
};

std::string reason(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

// Replacing a symlink would cut the link, and a device or a FIFO cannot be renamed over, so
// those are opened and written where they are.
Route route_of(const std::string& path) {
  if (path == "-") return Route::standard_output;
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. A path it cannot examine, such as
  // a new name, takes the rename route.
  if (::lstat(path.c_str(), &st) != 0) return Route::renamed;
  if (S_ISLNK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) ||
      S_ISSOCK(st.st_mode))
    return Route::through;
  return Route::renamed;
}

// Writes all bytes to fd; false with errno set.
bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Opens path with flags and writes the bytes; false with *error naming `named`.
bool write_file(const std::string& path, int flags, const std::vector<uint8_t>& bytes,
                const std::string& named, std::string* error) {
  int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = reason(named, errno);
    return false;
  }
  bool written = write_all(fd, bytes);
  // close may overwrite errno, so the reason for a failed write is saved first.
  int saved = errno;
  // a full disk may show only when the last blocks are written back at close
  if (::close(fd) != 0 && written) written = false, saved = errno;
  if (!written) *error = reason(named, saved);
  return written;
}

bool write_standard_output(std::ostream& out, const std::vector<uint8_t>& bytes,
                           std::string* error) {
  // Cleared so that a stale value from an earlier call is not reported as the reason; if it is
  // still 0 after a failure, the message says "cannot write".
  errno = 0;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (out) return true;
  *error = std::string("standard output: ") + (errno ? std::strerror(errno) : "cannot write");
  return false;
}

}  // namespace

bool write_outputs(const std::vector<Output>& outputs, std::ostream& standard_output,
                   std::string* error) {
  std::vector<Pending> pending;
  for (const Output& output : outputs) pending.push_back({&output, route_of(output.path), {}});
  auto discard = [&] {
    for (Pending& p : pending)
      if (!p.temporary.empty()) ::unlink(p.temporary.c_str());
  };

  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& p = pending[i];
    if (p.route != Route::renamed) continue;
    std::string temporary =
        p.output->path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(i);
    // O_EXCL refuses a name already in use, and the index in the name keeps two outputs with the
    // same path apart. Errors name the real target, not the temporary file.
    if (!write_file(temporary, O_CREAT | O_EXCL, *p.output->bytes, p.output->path, error)) {
      ::unlink(temporary.c_str());
      discard();
      return false;
    }
    p.temporary = temporary;
  }
  // What is written here cannot be taken back, but the targets to be renamed are still untouched
  // if it fails.
  for (Pending& p : pending) {
    bool written = true;
    if (p.route == Route::standard_output)
      written = write_standard_output(standard_output, *p.output->bytes, error);
    else if (p.route == Route::through)
      written =
          write_file(p.output->path, O_CREAT | O_TRUNC, *p.output->bytes, p.output->path, error);
    if (!written) {
      discard();
      return false;
    }
  }
  // Renames go one at a time: if a later one fails, discard removes the files not yet renamed, but
  // targets already replaced stay replaced.
  for (Pending& p : pending) {
    if (p.route != Route::renamed) continue;
    if (::rename(p.temporary.c_str(), p.output->path.c_str()) != 0) {
      *error = reason(p.output->path, errno);
      discard();
      return false;
    }
    p.temporary.clear();
  }
  return true;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  Output output{path, &bytes};
  return write_outputs({output}, std::cout, error);
}

}  // namespace zsprite::cli
