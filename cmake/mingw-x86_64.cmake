# 64-bit Windows; test programs run under wine64, which Debian installs
# beside the 32-bit loader rather than on PATH.
set(mingw_processor x86_64)
set(mingw_emulator /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
