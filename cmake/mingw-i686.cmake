# 32-bit Windows; test programs run under wine.
set(mingw_processor i686)
set(mingw_emulator wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
