# 64-bit ARM; tests run under qemu on its most capable processor, with
# Debian's arm64 packages.
set(cross_processor aarch64)
set(cross_triplet aarch64-linux-gnu)
set(cross_multiarch aarch64-linux-gnu)
set(cross_emulator qemu-aarch64 -cpu max)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
