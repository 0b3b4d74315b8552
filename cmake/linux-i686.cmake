# 32-bit x86 Linux, with Debian's i686 cross compiler (gcc-multilib would
# conflict with the other cross compilers). The build machine runs its
# programs itself, on its i386 packages.
set(cross_processor i686)
set(cross_triplet i686-linux-gnu)
set(cross_multiarch i386-linux-gnu)
set(cross_emulator "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
