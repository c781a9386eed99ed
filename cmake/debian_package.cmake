# `cpack -G DEB` in the build directory: Debian packages of the installed tree, under /usr.
# Included last, once the Python module's interpreter is known. The packages add what Debian
# asks of a package and a plain install has no use for (packaging/debian/: the copyright file,
# the changelog, the lintian override) and name their prefix plainly in the .pc files, in
# cmake/debian_package_files.cmake, which cpack runs on the staged trees.
set(SWATH_PACKAGE_CONTACT "Swath developers <swath@example.org>" CACHE STRING
    "The Debian package's maintainer")
set(CPACK_PACKAGE_NAME swath)
set(CPACK_PACKAGE_VENDOR "Swath")
set(CPACK_PACKAGE_CONTACT ${SWATH_PACKAGE_CONTACT})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build's packages are for its target (dpkg-shlibdeps then reads the :arm64 packages).
if(SWATH_TARGET_AARCH64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
# Three packages, as Debian splits a library: libswath-engine<SONAME version> (the engine's
# shared library), libswath-dev (headers, the engine's link, the CMake and pkg-config files)
# and swath (the kernel libraries, the command, its manual page and the Python package): the
# install components of cmake/install.cmake (swath is the default one).
get_target_property(engine_soversion swath-engine SOVERSION)
set(engine_package libswath-engine${engine_soversion})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL swath engine dev)
set(CPACK_DEBIAN_SWATH_PACKAGE_NAME swath)
set(CPACK_DEBIAN_ENGINE_PACKAGE_NAME ${engine_package})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libswath-dev)
set(CPACK_DEBIAN_SWATH_PACKAGE_SECTION science)
set(CPACK_DEBIAN_ENGINE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# cpack indents each line of the extended descriptions by one space itself.
set(about "Swath is a library of 71 data-parallel element-wise kernels over flat numeric
arrays (float arithmetic and rounding, exponentials and logarithms,
trigonometric and hyperbolic functions, activations, integer operations,
conversions with saturation, 8-bit quantization, predicates, sequences and
checked 16-bit packing), which a host engine loads and runs as parallel-for
jobs on its worker threads.
.")
set(CPACK_DEBIAN_SWATH_DESCRIPTION "element-wise numeric kernels, their command and Python package
${about}
This package holds the kernel library and its variants capped at the scalar
and AVX2 paths, the swath command, which runs, verifies and measures the
kernels, and the Python package swath, the kernels as functions over NumPy
arrays.")
set(CPACK_DEBIAN_ENGINE_DESCRIPTION "host engine for Swath's element-wise kernels
${about}
This package holds the engine, a C++20 shared library that loads the kernel
library and runs its kernels on a pool of worker threads.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "headers and build files for Swath's kernels and engine
${about}
This package holds the C ABI (abi.h, the kernel table kernels.def), the
engine's C++ header, and the CMake package and pkg-config files that find the
engine and the kernel libraries.")
# Dependencies: dpkg-shlibdeps finds the binaries' (the engine, staged beside them, belongs to
# no installed package yet: it is named here); the Python module's are its interpreter's
# version (its extension is built for that one) and NumPy.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ../engine${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(engine_depends "${engine_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_SWATH_PACKAGE_DEPENDS ${engine_depends})
if(SWATH_PYTHON_VERSION)
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+).*" "\\1" major ${SWATH_PYTHON_VERSION})
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+).*" "\\2" minor ${SWATH_PYTHON_VERSION})
  math(EXPR next_minor "${minor} + 1")
  # The module calls NumPy's C API: it needs NumPy's ABI (Debian's python3-numpy-abiN) and a
  # NumPy as new as the API it was built against, as Debian's dh_numpy3 writes them.
  set(numpy_depends python3-numpy)
  if(EXISTS /usr/share/numpy3/versions)
    file(STRINGS /usr/share/numpy3/versions numpy_versions REGEX "^(abi|api-min-version) ")
    string(REGEX REPLACE ".*abi ([0-9]+).*" "\\1" numpy_abi "${numpy_versions}")
    string(REGEX REPLACE ".*api-min-version ([^;]+).*" "\\1" numpy_min "${numpy_versions}")
    set(numpy_depends "python3-numpy (>= ${numpy_min}), python3-numpy-abi${numpy_abi}")
  endif()
  string(APPEND CPACK_DEBIAN_SWATH_PACKAGE_DEPENDS
         ", python3 (>= ${major}.${minor}~), python3 (<< ${major}.${next_minor}), ${numpy_depends}")
endif()
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${engine_depends}, swath (= ${PROJECT_VERSION})")
# The engine's shlibs file and the ldconfig trigger (written here: cpack's own shlibs option
# would add maintainer scripts that call ldconfig instead of the trigger), and stripped binaries.
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
     "libswath-engine ${engine_soversion} ${engine_package} (>= ${PROJECT_VERSION})\n")
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_ENGINE_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/shlibs
                                              ${PROJECT_BINARY_DIR}/debian/triggers)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# For cmake/debian_package_files.cmake (cpack passes on CPACK_ variables).
find_program(SWATH_GZIP gzip)  # also found by cmake/install.cmake, for the manual page
set(CPACK_SWATH_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_SWATH_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_SWATH_GZIP ${SWATH_GZIP})
set(CPACK_SWATH_VERSION ${PROJECT_VERSION})
set(CPACK_SWATH_PACKAGES "swath=swath;engine=${engine_package};dev=libswath-dev")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_package_files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_package_finish.cmake)
include(CPack)
