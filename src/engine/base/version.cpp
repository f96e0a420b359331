#include "zsprite/version.h"

namespace zsprite {

const char* version() { return ZSPRITE_VERSION_STRING; }

}  // namespace zsprite
