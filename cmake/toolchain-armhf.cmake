# 32-bit ARM (ARMv7, hard float; Debian's armhf) with Debian's cross compiler:
# cmake --preset armhf.
set(zsprite_cross_processor armv7l)
set(zsprite_cross_triplet arm-linux-gnueabihf)
set(zsprite_cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
