# What both cross toolchains share: Debian's cross compiler for TRIPLET, the target's libraries
# from Debian's multiarch packages (/usr/lib/TRIPLET, installed by scripts/deps-cross.sh), and
# the programs run under qemu-user with Debian's multiarch C library (no -L: the target's
# dynamic loader is installed where the program looks for it).
# Set zsprite_cross_processor, zsprite_cross_triplet and zsprite_cross_qemu before including it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${zsprite_cross_processor})
set(CMAKE_C_COMPILER ${zsprite_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${zsprite_cross_triplet}-g++)
# find_package and find_library look in lib/TRIPLET and the shared folders, never in the
# host's lib/x86_64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE ${zsprite_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${zsprite_cross_triplet}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# ctest, gtest_discover_tests and the build's own runs of the programs go through this.
find_program(zsprite_qemu ${zsprite_cross_qemu})
if(zsprite_qemu)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${zsprite_qemu})
endif()
