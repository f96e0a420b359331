// `zsprite --version`: the text it prints.
#include "zsprite/version.h"
#include "command.h"

namespace zsprite::cli {

// The library's own version: the one project() states, which the package and zsprite.pc carry.
std::string version_text() { return std::string("zsprite ") + zsprite::version(); }

}  // namespace zsprite::cli
