# Debian's emscripten. Its toolchain calls every target x86, which would
# let the x86 engines' flags and intrinsics in; the module is wasm32.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
