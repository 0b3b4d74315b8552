# VORNCRYPT_SANITIZE names the sanitizers the whole build is compiled and
# linked with, as -fsanitize= takes them: address,undefined (the sanitize
# preset), thread (tsan), memory (the constant-time test's MemorySanitizer
# build). The build's rules and tests ask VORNCRYPT_SANITIZERS, the same as
# a list, and never the compiler's flags. The compiler is tried first, so
# that a missing sanitizer runtime stops the configure step and not the
# link of the first test.
set(VORNCRYPT_SANITIZE "" CACHE STRING
    "Sanitizers to build with, as -fsanitize= takes them (address,undefined; thread; memory)")
string(REPLACE "," ";" VORNCRYPT_SANITIZERS "${VORNCRYPT_SANITIZE}")
if(VORNCRYPT_SANITIZE)
    set(sanitize_flags -fsanitize=${VORNCRYPT_SANITIZE} -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "${sanitize_flags}")
    list(JOIN CMAKE_REQUIRED_FLAGS " " CMAKE_REQUIRED_FLAGS)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=${VORNCRYPT_SANITIZE})
    string(MAKE_C_IDENTIFIER "VORNCRYPT_SANITIZE_${VORNCRYPT_SANITIZE}_LINKS" result)
    check_cxx_source_compiles("int main() { return 0; }" ${result})
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(NOT ${result})
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot build and link with "
            "-fsanitize=${VORNCRYPT_SANITIZE} (for clang, Debian's libclang-rt-14-dev has the runtimes)")
    endif()
    add_compile_options(${sanitize_flags})
    add_link_options(-fsanitize=${VORNCRYPT_SANITIZE})
    unset(sanitize_flags)
    unset(result)
endif()
