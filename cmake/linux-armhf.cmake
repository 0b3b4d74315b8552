# 32-bit ARM, hard float; tests run under qemu with Debian's armhf packages.
set(cross_processor armv7l)
set(cross_triplet arm-linux-gnueabihf)
set(cross_multiarch arm-linux-gnueabihf)
set(cross_emulator qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
