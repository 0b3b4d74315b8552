# Cross-compiling to Linux on another processor with Debian's cross
# compilers, shared by the linux-*.cmake toolchain files. They set first:
#   cross_processor    CMAKE_SYSTEM_PROCESSOR's value;
#   cross_triplet      the compiler's prefix (aarch64-linux-gnu, ...);
#   cross_multiarch    Debian's multiarch directory for the processor, where
#                      its packages (GMP, its C and C++ runtimes) install,
#                      or empty where Debian has no such architecture;
#   cross_emulator     the program that runs the target's binaries here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_processor})

set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)

# Libraries and headers come from the compiler's own tree and, for GMP, from
# the processor's multiarch directories under /, never from the build
# machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
if(cross_multiarch)
    set(CMAKE_LIBRARY_ARCHITECTURE ${cross_multiarch})
    list(APPEND CMAKE_FIND_ROOT_PATH /)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_emulator})
