/*
 * Returns the version string fixed by a macro at compile time.
 */
#include "program_version.h"

namespace zsprite {

const char* program_version() { return ZSPRITE_VERSION; }

}  // namespace zsprite
