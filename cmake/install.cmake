# What `cmake --install` puts under the prefix, the CMake package and pkg-config files that find
# it there, and the Debian package cpack makes of the same tree. Every path the installed files
# hold is relative to where they are, so the tree works wherever it is moved.
include(CMakePackageConfigHelpers)

set(SWATH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/swath)

# The kernel libraries are opened by path with dlopen, so they keep plain names (no SONAME
# version); the capped variants sit beside the full one.
install(TARGETS swath ${SWATH_VARIANTS} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS swath-abi swath-table swath-engine EXPORT swathTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/swath/abi.h ${PROJECT_SOURCE_DIR}/include/swath/kernels.def
              ${PROJECT_SOURCE_DIR}/include/swath/element_types.def
              ${PROJECT_SOURCE_DIR}/include/swath/kernel_table.h
              ${PROJECT_BINARY_DIR}/include/swath/version.h
              ${PROJECT_SOURCE_DIR}/engine/include/swath/engine.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/swath)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET swath-cli)
  # The installed command finds the engine, and the kernel libraries, in the lib directory
  # beside its own.
  set_target_properties(swath-cli PROPERTIES INSTALL_RPATH "$ORIGIN/${SWATH_BIN_TO_LIB}")
  install(TARGETS swath-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT swathTargets NAMESPACE swath:: DESTINATION ${SWATH_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/swathConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/swathConfig.cmake
                              INSTALL_DESTINATION ${SWATH_CMAKE_DIR}
                              PATH_VARS CMAKE_INSTALL_LIBDIR)
# Before 1.0 a minor version may change the ABI, so 0.2 accepts 0.2.x only.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(SWATH_COMPATIBILITY SameMinorVersion)
else()
  set(SWATH_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/swathConfigVersion.cmake
                                 COMPATIBILITY ${SWATH_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/swathConfig.cmake ${PROJECT_BINARY_DIR}/swathConfigVersion.cmake
        DESTINATION ${SWATH_CMAKE_DIR})

# pkg-config: swath (the headers, for a C host that dlopens the kernel library) and
# swath-engine. Their prefix is found from the .pc file's own place.
file(RELATIVE_PATH SWATH_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" SWATH_PC_TO_PREFIX "${SWATH_PC_TO_PREFIX}")
foreach(pc swath swath-engine)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# `cpack -G DEB` in the build directory: a Debian package of the same tree, under /usr.
set(CPACK_PACKAGE_NAME swath)
set(CPACK_PACKAGE_VENDOR "Swath")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Element-wise numeric kernels, their host engine and the swath command")
set(CPACK_PACKAGE_CONTACT "Swath developers <swath@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is for its target (dpkg-shlibdeps then reads the :arm64 packages).
if(SWATH_TARGET_AARCH64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
include(CPack)
