# 64-bit Windows; test programs run under wine64, which Debian installs
# beside the 32-bit loader rather than on PATH. About one wine64 process in
# three thousand dies at its start ("failed to map the shared user data")
# when address randomisation has put something on the page Windows keeps
# for it; with randomisation off (setarch -R) the layout is the same every
# time. A container whose system-call filter refuses that runs wine64 as
# it is.
set(mingw_processor x86_64)
set(mingw_emulator /usr/lib/wine/wine64)
execute_process(COMMAND setarch -R true RESULT_VARIABLE setarch_status OUTPUT_QUIET ERROR_QUIET)
if(setarch_status EQUAL 0)
    list(PREPEND mingw_emulator setarch -R)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
