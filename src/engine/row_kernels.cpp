// The scalar row kernels, the reference of the vector ones, and the choice between them.
#include "scalar_reference.h"

#include "row_kernels.h"

#include <cstring>

namespace zsprite {
namespace detail {
namespace {

void copy_dwords_scalar(const void* src, void* dest, std::size_t count) {
  const auto* in = static_cast<const unsigned char*>(src);
  auto* out = static_cast<unsigned char*>(dest);
  for (std::size_t i = 0; i < count; ++i) {
    // Going through a local word with memcpy lets 16-bit pixel rows be copied as 32-bit words
    // without breaking alignment or aliasing rules.
    uint32_t word;
    std::memcpy(&word, in + 4 * i, 4);
    std::memcpy(out + 4 * i, &word, 4);
  }
}

void rows_layer2zlayer_scalar(const uint16_t* src, int64_t src_pitch, uint32_t* dst,
                              int64_t dst_pitch, std::size_t count, int64_t rows, uint16_t z) {
  // The lambda carries z into the row callback, so all the rows of one call are stamped at the
  // same depth.
  for_each_row(src, src_pitch, dst, dst_pitch, count, rows,
               [z](const uint16_t* s, uint32_t* d, std::size_t n) { stamp_pixels(s, d, n, z); });
}

}  // namespace

RowKernels scalar_row_kernels() {
  return {fill_words,    copy_dwords_scalar, stamp_pixels,
          merge_entries, flatten_pairs,      rows_layer2zlayer_scalar};
}

namespace {
KernelTable<RowKernels> table(scalar_row_kernels,
                              ZSPRITE_X86_KERNELS(sse2_row_kernels, avx2_row_kernels));
}  // namespace

const RowKernels& row_kernels() { return table.get(); }

// The count is in words, so 3 copies 12 bytes; as memcpy requires, the two ranges must not
// overlap.
void copy_dwords_library(const void* src, void* dest, std::size_t count) {
  std::memcpy(dest, src, 4 * count);
}

}  // namespace detail

void fill_dwords(void* dest, uint32_t value, std::size_t count) {
  detail::row_kernels().fill_dwords(dest, value, count);
}
void copy_dwords(const void* src, void* dest, std::size_t count) {
  detail::row_kernels().copy_dwords(src, dest, count);
}
// With z 2, pixel 5 over entry 0x00010009 gives 0x00020005, while pixel 0 leaves the entry alone.
void row_layer2zlayer(const uint16_t* src, uint32_t* dst, std::size_t count, uint16_t z) {
  detail::row_kernels().row_layer2zlayer(src, dst, count, z);
}
// Depth sits in the high half, so it decides first and the larger colour wins a tie.
void row_zlayer2zlayer(const uint32_t* src, uint32_t* dst, std::size_t count) {
  detail::row_kernels().row_zlayer2zlayer(src, dst, count);
}
// A count of 5 writes four pixels and leaves dst[4] alone; a count of 1 writes nothing.
void row_zlayer2layer(const uint32_t* src, uint16_t* dst, std::size_t count) {
  detail::row_kernels().row_zlayer2layer(src, dst, count);
}

}  // namespace zsprite
