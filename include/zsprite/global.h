#pragma once
// The two settings every part of the engine reads.
#include <string>

#include "zsprite/export.h"

namespace zsprite {

/// false: 5-5-5 pixels (the default); true: 5-6-5. Set once, before anything is loaded:
/// sets and palettes are converted for the mode in force when they are loaded.
ZSPRITE_API extern bool rgb565;

/// Put in front of every data-file name by the loaders, with no separator. Initially "sound".
ZSPRITE_API extern std::string data_path;

/// Sets rgb565 for the lifetime of the object, then restores it: for a command or a test that
/// works in one mode without changing the program's.
class ScopedColourMode {
 public:
  explicit ScopedColourMode(bool mode) : saved_(rgb565) { rgb565 = mode; }
  ~ScopedColourMode() { rgb565 = saved_; }
  ScopedColourMode(const ScopedColourMode&) = delete;
  ScopedColourMode& operator=(const ScopedColourMode&) = delete;

 private:
  bool saved_;
};

}  // namespace zsprite
