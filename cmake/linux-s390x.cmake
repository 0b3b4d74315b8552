# 64-bit IBM Z, big-endian. The tests run under qemu on the cross compiler's own
# C and C++ runtimes alone, since no s390x packages are installed beside
# them (a second C library in the same run breaks threads); so without GMP.
set(cross_processor s390x)
set(cross_triplet s390x-linux-gnu)
set(cross_multiarch "")
set(cross_emulator qemu-s390x -L /usr/s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
