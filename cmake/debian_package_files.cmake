# Run by cpack on the staged trees before it makes the Debian packages: adds to each package the
# copyright file and the changelog from packaging/debian/ (to swath the lintian override too),
# and gives the .pc files the plain prefix (-I/usr/include), since a package's files never move.
#   CPACK_SWATH_PACKAGES  component=package for each package
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(debian ${CPACK_SWATH_DEBIAN_DIR})
file(STRINGS ${debian}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^swath \\(${CPACK_SWATH_VERSION}\\) ")
  message(FATAL_ERROR "${debian}/changelog: its newest entry is not version "
                      "${CPACK_SWATH_VERSION}: add one for it")
endif()

foreach(entry ${CPACK_SWATH_PACKAGES})
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 component)
  list(GET entry 1 package)
  set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  set(doc ${root}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY ${debian}/copyright DESTINATION ${doc})
  # The license text is in /usr/share/common-licenses, which the copyright file names.
  file(REMOVE ${doc}/LICENSE)
  execute_process(COMMAND ${CPACK_SWATH_GZIP} -9nc ${debian}/changelog
                  OUTPUT_FILE ${doc}/changelog.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${debian}/changelog failed")
  endif()
  if(package STREQUAL "swath")
    file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
    file(COPY_FILE ${debian}/lintian-overrides ${root}/share/lintian/overrides/swath)
  endif()
  file(GLOB pc_files ${root}/${CPACK_SWATH_LIBDIR}/pkgconfig/*.pc)
  foreach(pc ${pc_files})
    file(READ ${pc} text)
    string(REGEX REPLACE "^prefix=[^\n]*" "prefix=${CPACK_PACKAGING_INSTALL_PREFIX}" text
           "${text}")
    file(WRITE ${pc} "${text}")
  endforeach()
endforeach()
