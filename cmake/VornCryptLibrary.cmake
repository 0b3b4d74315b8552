# vorncrypt_layer(NAME SOURCES... [DEPENDS layers...]) declares one layer of
# the library, vorncrypt_FOLDER for src/FOLDER, as a static library. A layer
# sees the public header, its own headers and those of the layers it names
# (and theirs), and nothing else, so the link graph is the layer graph: its
# headers are included as "FOLDER/name.h" from a folder of the build that
# holds a link to src/FOLDER alone, not from src/, where every layer is.
function(vorncrypt_layer name)
    cmake_parse_arguments(LAYER "" "" "SOURCES;DEPENDS" ${ARGN})
    string(REGEX REPLACE "^vorncrypt_" "" folder ${name})
    set(headers ${PROJECT_BINARY_DIR}/layers/${folder})
    file(MAKE_DIRECTORY ${headers})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${headers}/${folder} SYMBOLIC)
    add_library(${name} STATIC ${LAYER_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${headers})
    target_compile_options(${name} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
    target_link_libraries(${name} PUBLIC ${LAYER_DEPENDS})
endfunction()

# Whether the compiler targets x86, 32- or 64-bit: there alone the
# processor may have the carry-less multiply the faster engines use. The
# compiler is asked, not the toolchain's processor name, so the answer is
# the one the code's own preprocessor tests will give.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#if !defined(__x86_64__) && !defined(__i386__)
#error not x86
#endif
int main() { return 0; }]] VORNCRYPT_X86)
# The code reads the answer from here (src/cpu/platform.h), never from the
# compiler's own macros, so the build and the code decide alike.
if(VORNCRYPT_X86)
    add_compile_definitions(VORNCRYPT_X86)
endif()

# vorncrypt_x86_sources(TARGET SOURCES...) adds units built for SSE2 and
# PCLMULQDQ to TARGET, on x86 only; they must run only after a CPU check.
function(vorncrypt_x86_sources target)
    if(VORNCRYPT_X86)
        target_sources(${target} PRIVATE ${ARGN})
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-msse2;-mpclmul")
    endif()
endfunction()

# Whether the compiler targets 64-bit x86 outside Windows: there alone the
# AVX-512 engine is built. MinGW's compiler does not align the stack for
# the 64-byte registers it spills, so a Windows build keeps the others.
check_cxx_source_compiles([[
#if !defined(__x86_64__) || defined(_WIN32)
#error not 64-bit x86 outside Windows
#endif
int main() { return 0; }]] VORNCRYPT_X86_64)
if(VORNCRYPT_X86_64)
    add_compile_definitions(VORNCRYPT_X86_64)
endif()

# vorncrypt_avx512_sources(TARGET SOURCES...) adds units built for
# AVX-512F, VL, BW and VBMI2 and VPCLMULQDQ to TARGET, on such builds only; they
# must run only after a CPU check.
function(vorncrypt_avx512_sources target)
    if(VORNCRYPT_X86_64)
        target_sources(${target} PRIVATE ${ARGN})
        set_source_files_properties(${ARGN} PROPERTIES
            COMPILE_OPTIONS "-mavx512f;-mavx512vl;-mavx512bw;-mavx512vbmi2;-mvpclmulqdq;-mpclmul")
    endif()
endfunction()

# Whether the compiler targets Linux on little-endian 64-bit ARM: there the
# processor may have the crypto extension's polynomial multiply (PMULL),
# which the kernel reports to each process, and which the ARMv8 engines use.
check_cxx_source_compiles([[
#if !defined(__aarch64__) || !defined(__AARCH64EL__) || !defined(__linux__)
#error not Linux on little-endian aarch64
#endif
int main() { return 0; }]] VORNCRYPT_AARCH64)
if(VORNCRYPT_AARCH64)
    add_compile_definitions(VORNCRYPT_AARCH64)
endif()

# vorncrypt_pmull_sources(TARGET SOURCES...) adds units built for the crypto
# extension to TARGET, on that target only; they must run only after a CPU
# check.
function(vorncrypt_pmull_sources target)
    if(VORNCRYPT_AARCH64)
        target_sources(${target} PRIVATE ${ARGN})
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-march=armv8-a+crypto")
    endif()
endfunction()
