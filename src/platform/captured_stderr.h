#pragma once
// Some libraries under QImage's readers and writers print their own complaints on the
// process's standard error (libpng: "libpng error: IHDR: CRC error"). Our programs report a
// failure as one line of their own, so those complaints are caught and used as the reason.
#include <functional>
#include <string>

namespace zsprite {

// Runs work with file descriptor 2 sent to a temporary file; returns what was written there.
std::string capture_stderr(const std::function<void()>& work);

// The first complaint in captured text without its "libpng error: " kind of prefix, or "".
std::string first_complaint(const std::string& captured);

}  // namespace zsprite
