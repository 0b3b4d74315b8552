# 64-bit RISC-V. The tests run under qemu on the cross compiler's own
# C and C++ runtimes alone, since no riscv64 packages are installed beside
# them (a second C library in the same run breaks threads); so without GMP.
set(cross_processor riscv64)
set(cross_triplet riscv64-linux-gnu)
set(cross_multiarch "")
set(cross_emulator qemu-riscv64 -L /usr/riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
