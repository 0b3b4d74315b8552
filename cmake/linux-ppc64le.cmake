# 64-bit POWER, little-endian; tests run under qemu with Debian's ppc64el
# packages.
set(cross_processor ppc64le)
set(cross_triplet powerpc64le-linux-gnu)
set(cross_multiarch powerpc64le-linux-gnu)
set(cross_emulator qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
