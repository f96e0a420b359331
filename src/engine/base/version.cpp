// The version of the library as it was built, which version() reports at run time.
#include "zsprite/version.h"

namespace zsprite {

const char* version() { return ZSPRITE_VERSION_STRING; }

}  // namespace zsprite
