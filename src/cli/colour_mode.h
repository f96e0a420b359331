#pragma once
// The colour mode is a global of the engine: set for one command, restored after it.
#include "zsprite/global.h"

namespace zsprite::cli {

class ColourModeScope {
 public:
  explicit ColourModeScope(bool mode) : saved_(rgb565) { rgb565 = mode; }
  ~ColourModeScope() { rgb565 = saved_; }
  ColourModeScope(const ColourModeScope&) = delete;
  ColourModeScope& operator=(const ColourModeScope&) = delete;

 private:
  bool saved_;
};

}  // namespace zsprite::cli
