#include "command.h"

namespace zsprite::cli {

// The project's version as CMake's project() states it.
std::string version_text() { return std::string("zsprite ") + ZSPRITE_CLI_VERSION; }

}  // namespace zsprite::cli
