#pragma once
// The version both programs print: the project's version as the build was configured.

namespace zsprite {

const char* program_version();

}  // namespace zsprite
