# Debian's emscripten. Its toolchain calls every target x86; the module is
# wasm32, and nothing that reads the processor's name should think else.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
