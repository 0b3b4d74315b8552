# Installing the library and packing what a vendor ships: the header, the
# library (on Windows the DLL, both import libraries and the module-definition
# file), the vorncrypt program (its install rule is in tools/), the Python,
# C# and Pascal bindings, a CMake package giving VornCrypt::VornCrypt, a
# pkg-config file, and the licence and change log. `cpack` packs the same tree, stripped of debug
# sections: a ZIP for Windows, a tarball for Linux.
include(CMakePackageConfigHelpers)

set(package_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VornCrypt)
set(package_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/VornCrypt)

install(TARGETS VornCrypt EXPORT VornCryptTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vorncrypt.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
    install(FILES ${CMAKE_BINARY_DIR}/bin/VornCrypt.lib
        ${PROJECT_SOURCE_DIR}/src/frame/VornCrypt.def
        DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# The bindings are sources. The Python module finds the library from its
# place in the tree, share/vorncrypt/python, so that folder is fixed.
set(package_bindings_dir share/vorncrypt)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/python/vorncrypt.py
    DESTINATION ${package_bindings_dir}/python)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/csharp/VornCrypt.cs
    ${PROJECT_SOURCE_DIR}/bindings/csharp/VornCryptOnline.cs
    DESTINATION ${package_bindings_dir}/csharp)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/pascal/VornCrypt.pas
    DESTINATION ${package_bindings_dir}/pascal)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/c/vorncrypt_license.h
    ${PROJECT_SOURCE_DIR}/bindings/c/vorncrypt_license.c
    DESTINATION ${package_bindings_dir}/c)

install(EXPORT VornCryptTargets NAMESPACE VornCrypt:: DESTINATION ${package_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VornCryptConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/VornCryptConfig.cmake INSTALL_DESTINATION ${package_cmake_dir})
# A 64-bit consumer does not accept the 32-bit package, nor the other way.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VornCryptConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VornCryptConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/VornCryptConfigVersion.cmake
    DESTINATION ${package_cmake_dir})

# The pkg-config file finds its prefix from where it lies, so an unpacked
# archive serves as well as an installation.
file(RELATIVE_PATH pc_prefix_from_pcfiledir
    /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vorncrypt.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/vorncrypt.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vorncrypt.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${package_doc_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${package_doc_dir}/docs
    FILES_MATCHING PATTERN "*.md")

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(package_system win64)
    else()
        set(package_system win32)
    endif()
else()
    set(CPACK_GENERATOR TGZ)
    set(package_system Linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_NAME VornCrypt)
set(CPACK_PACKAGE_VENDOR "The VornCrypt developers")
set(CPACK_PACKAGE_FILE_NAME VornCrypt-${PROJECT_VERSION}-${package_system})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
