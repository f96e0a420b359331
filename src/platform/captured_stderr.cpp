// Catching what libraries print on standard error during some work (captured_stderr.h): fd 2
// pointed at a temporary file for the work's length.
#include "captured_stderr.h"

#include <unistd.h>

#include <cstdio>

namespace zsprite {

std::string capture_stderr(const std::function<void()>& work) {
  std::fflush(stderr);
  std::FILE* sink = std::tmpfile();
  int saved = sink ? ::dup(2) : -1;
  // Without a working redirection the work still runs, uncaptured, and the result is empty.
  if (saved < 0 || ::dup2(::fileno(sink), 2) < 0) {
    if (saved >= 0) ::close(saved);
    if (sink) std::fclose(sink);
    work();
    return {};
  }
  struct Restore {
    int saved;
    // Runs even if work throws; flushing first sends buffered text to the file, not the restored
    // stream.
    ~Restore() {
      std::fflush(stderr);
      ::dup2(saved, 2);
      ::close(saved);
    }
  };
  {
    Restore restore{saved};
    work();
  }
  std::string text;
  std::rewind(sink);
  char chunk[512];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, sink)) > 0 && text.size() < 65536)
    text.append(chunk, got);
  std::fclose(sink);
  return text;
}

std::string first_complaint(const std::string& captured) {
  std::string line = captured.substr(0, captured.find('\n'));
  for (const char* prefix : {"libpng error: ", "libpng warning: "})
    if (line.rfind(prefix, 0) == 0) return line.substr(std::string(prefix).size());
  return line;
}

}  // namespace zsprite
