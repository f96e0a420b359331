// The two settings every part of the engine reads (zsprite/global.h), and their defaults.
#include "zsprite/global.h"

namespace zsprite {

bool rgb565 = false;
std::string data_path = "sound";

}  // namespace zsprite
