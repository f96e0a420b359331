#pragma once
// Little-endian reads and writes for the file formats, whose fields are not aligned.
// static inline: instruction-set files include this header too (see level_kernels.h).
#include <cstdint>
#include <vector>

namespace zsprite::detail {

static inline uint16_t read_le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

static inline uint32_t read_le32(const uint8_t* p) {
  return uint32_t{read_le16(p)} | uint32_t{read_le16(p + 2)} << 16;
}

static inline void put_le16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

static inline void put_le32(std::vector<uint8_t>& out, uint32_t v) {
  put_le16(out, static_cast<uint16_t>(v));
  put_le16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace zsprite::detail
