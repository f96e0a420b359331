#include "zsprite/global.h"

namespace zsprite {

bool rgb565 = false;
std::string data_path = "sound";

}  // namespace zsprite
