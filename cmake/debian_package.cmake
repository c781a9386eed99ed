# `cpack -G DEB` in the build directory: a Debian package of the installed tree, under /usr.
# Included last, once the Python module's interpreter is known. The package adds what Debian
# asks of a package and a plain install has no use for (packaging/debian/: the copyright file,
# the changelog, the lintian override) and names its prefix plainly in the .pc files, in
# cmake/debian_package_files.cmake, which cpack runs on the staged tree.
set(SWATH_PACKAGE_CONTACT "Swath developers <swath@example.org>" CACHE STRING
    "The Debian package's maintainer")
set(CPACK_PACKAGE_NAME swath)
set(CPACK_PACKAGE_VENDOR "Swath")
set(CPACK_PACKAGE_CONTACT ${SWATH_PACKAGE_CONTACT})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# cpack indents each line of the extended description by one space itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "element-wise numeric kernels, their engine and command
Swath is a library of 71 data-parallel element-wise kernels over flat numeric
arrays (float arithmetic and rounding, exponentials and logarithms,
trigonometric and hyperbolic functions, activations, integer operations,
conversions with saturation, 8-bit quantization, predicates, sequences and
checked 16-bit packing), which a host engine loads and runs as parallel-for
jobs on its worker threads.
.
This package holds the kernel library and its variants capped at the scalar
and AVX2 paths, the C++ host engine with its headers, CMake and pkg-config
files, the swath command, which runs, verifies and measures the kernels, and
the Python package swath, the kernels as functions over NumPy arrays.")
# Dependencies: dpkg-shlibdeps finds the libraries'; the Python module's are its interpreter's
# version (its extension is built for that one) and NumPy.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(SWATH_PYTHON_VERSION)
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+).*" "\\1" major ${SWATH_PYTHON_VERSION})
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+).*" "\\2" minor ${SWATH_PYTHON_VERSION})
  math(EXPR next_minor "${minor} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${major}.${minor}~), python3 (<< ${major}.${next_minor}), python3-numpy")
endif()
# The engine's shlibs file and the ldconfig trigger (written here: cpack's own shlibs option
# would add maintainer scripts that call ldconfig instead of the trigger), and stripped binaries.
get_target_property(engine_soversion swath-engine SOVERSION)
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
     "libswath-engine ${engine_soversion} swath (>= ${PROJECT_VERSION})\n")
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/shlibs
                                       ${PROJECT_BINARY_DIR}/debian/triggers)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# For cmake/debian_package_files.cmake (cpack passes on CPACK_ variables).
find_program(SWATH_GZIP gzip)  # also found by cmake/install.cmake, for the manual page
set(CPACK_SWATH_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_SWATH_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_SWATH_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_SWATH_GZIP ${SWATH_GZIP})
set(CPACK_SWATH_VERSION ${PROJECT_VERSION})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_package_files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_package_finish.cmake)
include(CPack)
