# 64-bit ARM (aarch64) with Debian's cross compiler: cmake --preset aarch64.
set(zsprite_cross_processor aarch64)
set(zsprite_cross_triplet aarch64-linux-gnu)
set(zsprite_cross_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
