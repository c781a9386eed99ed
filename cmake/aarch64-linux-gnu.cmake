# Cross-builds Swath for 64-bit Arm Linux with Debian's aarch64-linux-gnu toolchain
# (g++-aarch64-linux-gnu) against the :arm64 development packages, and runs what the build runs
# (tests, test discovery, the command) through qemu user-mode emulation:
#
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
#
# SWATH_AARCH64_SYSROOT names the root the emulator takes the target's dynamic loader and
# libraries from (qemu's -L).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Debian's multiarch layout: the arm64 packages' headers sit in /usr/include beside the host's,
# their libraries in /usr/lib/aarch64-linux-gnu, and the cross compiler searches both. Packages
# are found anywhere (a prefix Swath was installed to, say); their libraries only there.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH /usr/lib/aarch64-linux-gnu /usr)

#
# With the :arm64 packages installed (libsleef-dev:arm64 and the others bring libc6:arm64) the
# root is /: its loader and C library are one version. Under /usr/aarch64-linux-gnu the cross
# toolchain's loader would load that newer libc.so.6 all the same (the system's loader cache
# names it), and the pair hangs in the first thread a program starts.
if(NOT SWATH_AARCH64_SYSROOT)
  if(EXISTS /lib/ld-linux-aarch64.so.1)
    set(SWATH_AARCH64_SYSROOT /)
  else()
    set(SWATH_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
  endif()
endif()
find_program(SWATH_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(SWATH_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SWATH_QEMU_AARCH64} -L ${SWATH_AARCH64_SYSROOT})
endif()
