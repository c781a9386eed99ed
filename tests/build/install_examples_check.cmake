# Installs the build to a temporary prefix, moves the prefix elsewhere, and uses it as a new
# user would: builds examples/c_host (with find_package, then with pkg-config) and
# examples/engine against it and runs them, then runs the installed swath command.
#
# With TOOLCHAIN (a cross build's toolchain file) the examples are cross-built with it too, and
# every program runs through EMULATOR (the emulator's command line, words split by spaces).
#
# With PYTHON (the interpreter the Python package was built for) and PYTHON_DIR (where it is
# installed, relative to the prefix), it also imports the installed package and runs a kernel.
#
#   cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DWORK=<scratch dir> -DLIBDIR=<lib dir>
#         -DKERNEL_DIR=<kernel dir> [-DSANITIZE=<kinds>] [-DTOOLCHAIN=<file> -DEMULATOR=<command>]
#         [-DPYTHON=<python3> -DPYTHON_DIR=<dir>] -P install_examples_check.cmake
# (LIBDIR, KERNEL_DIR and PYTHON_DIR relative to the prefix).
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
set(cross "")
if(TOOLCHAIN)
  set(cross --toolchain ${TOOLCHAIN})
endif()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed)
if(PYTHON AND NOT output MATCHES "swath: the Python package is in ${WORK}/installed/${PYTHON_DIR}/swath")
  message(FATAL_ERROR "cmake --install did not say where the Python package went:\n${output}")
endif()
# Nothing in the tree may depend on where it was installed.
file(RENAME ${WORK}/installed ${WORK}/moved)
set(prefix ${WORK}/moved)

# The engine in a sanitizer build is instrumented, so the program that links it must be too.
set(flags "")
if(SANITIZE)
  set(flags -DCMAKE_CXX_FLAGS=-fsanitize=${SANITIZE} -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${SANITIZE})
endif()

foreach(example c_host engine)
  run(${CMAKE_COMMAND} -S ${SOURCE}/examples/${example} -B ${WORK}/${example}
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release ${flags} ${cross})
  run(${CMAKE_COMMAND} --build ${WORK}/${example})
endforeach()
run(${emulator} ${WORK}/c_host/c_host)
message(STATUS "c_host (find_package):\n${output}")
run(${emulator} ${WORK}/engine/engine_example)
message(STATUS "engine_example:\n${output}")

# The installed .pc files find their prefix from their own place.
file(READ ${prefix}/${LIBDIR}/pkgconfig/swath.pc pc)
if(NOT pc MATCHES "^prefix=\\\${pcfiledir}/")
  message(FATAL_ERROR "the installed swath.pc is not relocatable:\n${pc}")
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run(${CMAKE_COMMAND} -S ${SOURCE}/examples/c_host -B ${WORK}/c_host_pkg_config -DC_HOST_PKG_CONFIG=ON
    ${cross})
run(${CMAKE_COMMAND} --build ${WORK}/c_host_pkg_config)
run(${emulator} ${WORK}/c_host_pkg_config/c_host)
message(STATUS "c_host (pkg-config):\n${output}")

# The Debian packages (swath, the engine's library package and libswath-dev) hold the installed
# tree's files between them, each with Debian's copyright file and changelog, swath with the
# lintian override, in place of the licence; their .pc files name /usr plainly, their binaries
# are stripped, and unpacked anywhere they run as the installed tree does. Lintian finds no
# error in them.
find_program(CPACK cpack HINTS ${CMAKE_COMMAND}/..)
find_program(DPKG_DEB dpkg-deb)
if(CPACK AND DPKG_DEB)
  run(${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}/package)
  file(GLOB debs ${WORK}/package/*.deb)
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(REMOVE_ITEM installed share/doc/swath/LICENSE)
  list(APPEND installed share/lintian/overrides/swath)
  set(packaged "")
  foreach(deb ${debs})
    get_filename_component(name ${deb} NAME)
    string(REGEX REPLACE "_.*" "" name ${name})
    list(APPEND installed share/doc/${name}/copyright share/doc/${name}/changelog.gz)
    run(${DPKG_DEB} -c ${deb})
    string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]( -> [^\n]*)?\n" files "${output}")
    list(TRANSFORM files REPLACE "^\\./usr/([^ \n]*).*" "\\1")
    list(APPEND packaged ${files})
  endforeach()
  list(SORT packaged)
  list(SORT installed)
  if(NOT packaged OR NOT packaged STREQUAL installed)
    message(FATAL_ERROR "the packages hold\n  ${packaged}\nbut should hold\n  ${installed}")
  endif()

  set(unpacked ${WORK}/unpacked)
  foreach(deb ${debs})
    run(${DPKG_DEB} -x ${deb} ${unpacked})
  endforeach()
  foreach(pc swath swath-engine)
    file(STRINGS ${unpacked}/usr/${LIBDIR}/pkgconfig/${pc}.pc first LIMIT_COUNT 1)
    if(NOT first STREQUAL "prefix=/usr")
      message(FATAL_ERROR "the package's ${pc}.pc does not name its prefix plainly: ${first}")
    endif()
  endforeach()
  find_program(READELF readelf)
  file(GLOB_RECURSE binaries ${unpacked}/usr/bin/* ${unpacked}/usr/lib/*.so*)
  foreach(binary ${binaries})
    if(READELF AND NOT IS_SYMLINK ${binary})
      run(${READELF} -S ${binary})
      if(output MATCHES "\\.symtab|\\.debug_")
        message(FATAL_ERROR "the package's ${binary} is not stripped")
      endif()
    endif()
  endforeach()
  if(EXISTS ${unpacked}/usr/bin/swath)
    run(${emulator} ${unpacked}/usr/bin/swath list)
    if(NOT output MATCHES "PackFloatPairToUInt32Kernel")
      message(FATAL_ERROR "the packaged swath list shows no kernels:\n${output}")
    endif()
  endif()
  if(PYTHON)
    set(ENV{PYTHONPATH} ${unpacked}/usr/lib/python3/dist-packages)
    run(${PYTHON} -c "import swath\nprint(swath.default_engine().library)")
    if(NOT output STREQUAL "${unpacked}/usr/${KERNEL_DIR}/libswath.so\n")
      message(FATAL_ERROR "the packaged Python package did not find its library:\n${output}")
    endif()
  endif()

  find_program(LINTIAN lintian)
  if(LINTIAN)
    run(${LINTIAN} --fail-on error ${debs})
    message(STATUS "lintian:\n${output}")
  endif()
endif()

if(EXISTS ${prefix}/bin/swath)
  run(${emulator} ${prefix}/bin/swath --version)
  message(STATUS "${output}")
  # The installed command finds the kernel library in the lib directory beside its own.
  run(${emulator} ${prefix}/bin/swath run RangeKernel --n 8 --set start=1 --set delta=0.5
      --out ${WORK}/range.npy)
  run(${emulator} ${prefix}/bin/swath list)
  if(NOT output MATCHES "PackFloatPairToUInt32Kernel")
    message(FATAL_ERROR "the installed swath list shows no kernels:\n${output}")
  endif()
endif()
if(PYTHON)
  # The installed package finds the kernel library relative to itself.
  unset(ENV{SWATH_LIBRARY})
  set(ENV{PYTHONPATH} ${prefix}/${PYTHON_DIR})
  run(${PYTHON} -c "import swath\nprint(swath.default_engine().library)\nprint(swath.range_int(4, start=1).tolist())")
  if(NOT output STREQUAL "${prefix}/${KERNEL_DIR}/libswath.so\n[1, 4, 7, 10]\n")
    message(FATAL_ERROR "the installed Python package did not run from ${prefix}:\n${output}")
  endif()
  message(STATUS "installed Python package:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
