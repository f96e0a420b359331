#pragma once
// The two settings every part of the engine reads.
#include <string>

namespace zsprite {

// false: 5-5-5 pixels (the default); true: 5-6-5. Set once, before anything is loaded:
// sets and palettes are converted for the mode in force when they are loaded.
extern bool rgb565;

// Put in front of every data-file name by the loaders, with no separator. Initially "sound".
extern std::string data_path;

}  // namespace zsprite
