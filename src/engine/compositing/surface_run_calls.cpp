// The entry points of the surface kernels (surfaces/surface_runs.h), which call the level in
// force, and the library copy the vector levels share.
#include "surfaces/surface_runs.h"

#include <cstring>

#include "levels/level_kernels.h"

namespace zsprite {
namespace detail {

void copy_dwords_library(const void* src, void* dest, std::size_t count) {
  std::memcpy(dest, src, 4 * count);
}

}  // namespace detail

void fill_dwords(void* dest, uint32_t value, std::size_t count) {
  detail::level_kernels().rows.fill_dwords(dest, value, count);
}
void copy_dwords(const void* src, void* dest, std::size_t count) {
  detail::level_kernels().rows.copy_dwords(src, dest, count);
}
void row_layer2zlayer(const uint16_t* src, uint32_t* dst, std::size_t count, uint16_t z) {
  detail::level_kernels().rows.row_layer2zlayer(src, dst, count, z);
}
void row_zlayer2zlayer(const uint32_t* src, uint32_t* dst, std::size_t count) {
  detail::level_kernels().rows.row_zlayer2zlayer(src, dst, count);
}
void row_zlayer2layer(const uint32_t* src, uint16_t* dst, std::size_t count) {
  detail::level_kernels().rows.row_zlayer2layer(src, dst, count);
}

}  // namespace zsprite
