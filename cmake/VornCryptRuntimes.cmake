# The tests' runtimes (GMP, valgrind, the bindings' languages, node and
# Chromium, a second compiler, ...) are found here and not required: a test
# whose runtime is missing is left out, so that a compiler, CMake, Ninja and
# GoogleTest alone configure, build and test the library. With
# VORNCRYPT_REQUIRE_ALL_TESTS a missing runtime stops the configure step
# instead, as tests/run wants it, so that nothing is left out unseen. What is
# left out is named in one message when the configure step ends.

# vorncrypt_left_out(TESTS WHY): TESTS cannot run here, because of WHY.
function(vorncrypt_left_out tests why)
    if(VORNCRYPT_REQUIRE_ALL_TESTS)
        message(FATAL_ERROR "${tests} cannot run: ${why} (VORNCRYPT_REQUIRE_ALL_TESTS is ON)")
    endif()
    set_property(GLOBAL APPEND PROPERTY VORNCRYPT_LEFT_OUT "${tests}: ${why}")
endfunction()

# vorncrypt_find_runtime(VAR NAMES names... PACKAGE package FOR tests): finds
# the program VAR; without it the tests named by FOR are left out.
function(vorncrypt_find_runtime var)
    cmake_parse_arguments(RUNTIME "" "PACKAGE;FOR" "NAMES" ${ARGN})
    find_program(${var} NAMES ${RUNTIME_NAMES})
    if(NOT ${var})
        list(JOIN RUNTIME_NAMES " or " names)
        vorncrypt_left_out("${RUNTIME_FOR}" "no ${names} (Debian: ${RUNTIME_PACKAGE})")
    endif()
endfunction()

function(vorncrypt_name_left_out)
    get_property(left_out GLOBAL PROPERTY VORNCRYPT_LEFT_OUT)
    if(left_out)
        list(JOIN left_out "\n  " lines)
        message(NOTICE "Tests left out, their runtimes missing "
            "(VORNCRYPT_REQUIRE_ALL_TESTS=ON makes this an error):\n  ${lines}")
    endif()
endfunction()
cmake_language(DEFER CALL vorncrypt_name_left_out)
