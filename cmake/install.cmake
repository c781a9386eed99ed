# What `cmake --install` puts under the prefix, the CMake package and pkg-config files that find
# it there, and the Debian package cpack makes of the same tree. Every path the installed files
# hold is relative to where they are, so the tree works wherever it is moved.
include(CMakePackageConfigHelpers)

set(SWATH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/swath)

# The kernel libraries are opened by path with dlopen, so they keep plain names (no SONAME
# version), in their own directory (cmake/install_dirs.cmake); the capped variants sit beside
# the full one.
install(TARGETS swath ${SWATH_VARIANTS} LIBRARY DESTINATION ${SWATH_KERNEL_DIR})
install(TARGETS swath-abi swath-table swath-engine EXPORT swathTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT engine NAMELINK_COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/include/swath/abi.h ${PROJECT_SOURCE_DIR}/include/swath/kernels.def
              ${PROJECT_SOURCE_DIR}/include/swath/element_types.def
              ${PROJECT_SOURCE_DIR}/include/swath/kernel_table.h
              ${PROJECT_BINARY_DIR}/include/swath/version.h
              ${PROJECT_SOURCE_DIR}/engine/include/swath/engine.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/swath COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET swath-cli)
  # The installed command finds the engine in the lib directory beside its own, and the
  # kernel libraries in their directory there.
  set_target_properties(swath-cli PROPERTIES INSTALL_RPATH "$ORIGIN/${SWATH_BIN_TO_LIB}")
  install(TARGETS swath-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Its manual page, written from its --help texts whenever the command is built.
  find_program(SWATH_GZIP gzip)
  if(SWATH_GZIP)
    set(man_page ${PROJECT_BINARY_DIR}/man/swath.1.gz)
    # A cross build runs the command through its emulator.
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    add_custom_command(OUTPUT ${man_page}
                       COMMAND ${CMAKE_COMMAND} -DSWATH=$<TARGET_FILE:swath-cli> "-DEMULATOR=${emulator}"
                               -DVERSION=${PROJECT_VERSION} -DGZIP=${SWATH_GZIP} -DOUT=${man_page}
                               -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
                       DEPENDS swath-cli ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake VERBATIM)
    add_custom_target(swath-man-page ALL DEPENDS ${man_page})
    install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

install(EXPORT swathTargets NAMESPACE swath:: DESTINATION ${SWATH_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/swathConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/swathConfig.cmake
                              INSTALL_DESTINATION ${SWATH_CMAKE_DIR}
                              PATH_VARS SWATH_KERNEL_DIR)
# Before 1.0 a minor version may change the ABI, so 0.2 accepts 0.2.x only.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(SWATH_COMPATIBILITY SameMinorVersion)
else()
  set(SWATH_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/swathConfigVersion.cmake
                                 COMPATIBILITY ${SWATH_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/swathConfig.cmake ${PROJECT_BINARY_DIR}/swathConfigVersion.cmake
        DESTINATION ${SWATH_CMAKE_DIR} COMPONENT dev)

# pkg-config: swath (the headers, for a C host that dlopens the kernel library) and
# swath-engine. Their prefix is found from the .pc file's own place (the Debian package names
# it plainly: cmake/debian_package.cmake).
file(RELATIVE_PATH SWATH_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" SWATH_PC_TO_PREFIX "${SWATH_PC_TO_PREFIX}")
foreach(pc swath swath-engine)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT dev)
endforeach()
