# The install directories, relative to the prefix.
#
# On Debian and its derivatives the libraries go to the multiarch directory, lib/<tuple>, under
# any prefix (GNUInstallDirs chooses it only for /usr): so the Debian package, made from the same
# build for /usr, has them where Debian's loader and policy look, and a tree under /usr/local
# is on the loader's path too. -DCMAKE_INSTALL_LIBDIR=lib chooses plain lib.
if(CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)
# Install components, one per Debian package (cmake/debian_package.cmake): engine (the engine's
# shared library), dev (headers, the engine's link, CMake and pkg-config files) and swath,
# everything else, the default.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME swath)

# The kernel libraries are opened by path with dlopen and carry no SONAME version, so they sit
# in a directory of their own (lib/<tuple>/swath), not among the shared libraries the loader
# links by name.
set(SWATH_KERNEL_DIR ${CMAKE_INSTALL_LIBDIR}/swath)

# As seen from the bin directory, for the installed command: the engine's directory (its
# RPATH) and the kernel libraries'.
file(RELATIVE_PATH SWATH_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH SWATH_BIN_TO_KERNELS ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${SWATH_KERNEL_DIR})
