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
#   cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DWORK=<scratch dir> [-DSANITIZE=<kinds>]
#         [-DTOOLCHAIN=<file> -DEMULATOR=<command>] [-DPYTHON=<python3> -DPYTHON_DIR=<dir>]
#         -P install_examples_check.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
set(cross "")
if(TOOLCHAIN)
  set(cross --toolchain ${TOOLCHAIN})
endif()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed)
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

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${CMAKE_COMMAND} -S ${SOURCE}/examples/c_host -B ${WORK}/c_host_pkg_config -DC_HOST_PKG_CONFIG=ON
    ${cross})
run(${CMAKE_COMMAND} --build ${WORK}/c_host_pkg_config)
run(${emulator} ${WORK}/c_host_pkg_config/c_host)
message(STATUS "c_host (pkg-config):\n${output}")

# The Debian package holds the same files as the installed tree.
find_program(CPACK cpack HINTS ${CMAKE_COMMAND}/..)
find_program(DPKG_DEB dpkg-deb)
if(CPACK AND DPKG_DEB)
  run(${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}/package)
  file(GLOB deb ${WORK}/package/*.deb)
  run(${DPKG_DEB} -c ${deb})
  string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]( -> [^\n]*)?\n" packaged "${output}")
  list(TRANSFORM packaged REPLACE "^\\./usr/([^ \n]*).*" "\\1")
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT packaged)
  list(SORT installed)
  if(NOT packaged OR NOT packaged STREQUAL installed)
    message(FATAL_ERROR "the package holds\n  ${packaged}\nbut the install puts\n  ${installed}")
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
  if(NOT output STREQUAL "${prefix}/lib/libswath.so\n[1, 4, 7, 10]\n")
    message(FATAL_ERROR "the installed Python package did not run from ${prefix}:\n${output}")
  endif()
  message(STATUS "installed Python package:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
